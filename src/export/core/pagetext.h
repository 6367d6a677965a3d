#pragma once

#include "export/core/embedmode.h"
#include "export/core/slicegeometry.h"

#include <QString>

// The texts an export writes: the page in either layout, the script that embeds the movie, and
// the movie list. Lines end in CR (the last line of the page has none); the writer adds the
// file's own line delimiter once, after the whole text. Names are passed in raw and encoded and
// escaped here.
namespace exporter {

struct EmbedInputs {
  EmbedMode embedMode = InternalList;
  bool controller = false;
  bool protect = false;
  QString movieFileName;  // the movie's own file name, extension included
  QString imageMovieName; // export name + "_"
  QString quelmMovieName; // export name + "_KVR.mov"
  int cellWidth = 0;
  int cellHeight = 0;
};

struct PageInputs {
  QString title;           // CheckName of the movie's file name, not shortened
  QString backgroundColor; // RRGGBB without "#"
  int pictureWidth = 0;
  int pictureHeight = 0;
  QString imageMovieName;
  SliceTable cells;
  QString movieCellScript; // buildEmbedText for the movie cell, inserted as it is
};

// The movie cell's script; empty for an embed mode outside the three.
QString buildEmbedText(const EmbedInputs &in);

QString buildTablePageText(const PageInputs &in);
QString buildStyleSheetPageText(const PageInputs &in);

// "Quelm.xml": five lines, each ending in CR.
QString buildMovieListText(const QString &movieFileName, bool controller, bool protect);

} // namespace exporter
