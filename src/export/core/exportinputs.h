#pragma once

#include "export/core/embedmode.h"
#include "platform/base/folderitem.h"

#include <QColor>
#include <QImage>
#include <QString>

// What an export takes from the document and the inspector, read in one go when the run starts:
// every step works from this one value, so no two steps can see the composition differently, and
// none of them has to know which window holds what.
namespace exporter {

// The page layouts of the inspector's layout pop-up.
enum class PageLayout { Table, StyleSheet };

// Index 0 is the table; any other index, no selection (-1) included, is the style sheet.
inline PageLayout pageLayoutOf(int popupIndex) {
  return popupIndex == 0 ? PageLayout::Table : PageLayout::StyleSheet;
}

struct ExportInputs {
  // The movie, whose name the export names derive from and which is copied into "media", and the
  // file of the imported background (none for the application's own background).
  platform::FolderItem movie;
  platform::FolderItem pictureFile;

  PageLayout layout = PageLayout::Table;
  EmbedMode embedMode = InternalList;

  // The movie's top-left corner on the picture and its display size (the controller bar
  // included when it is on), in picture pixels.
  int x = 0;
  int y = 0;
  int movieWidth = 0;
  int movieHeight = 0;
  // The background the composer shows, sliced as it is.
  QImage picture;

  bool fade = false;
  bool frame = false;
  bool message = false; // draw the message on the movie cell
  bool controller = false;
  bool protect = false;

  QColor backgroundColor;
  QColor textColor;
  // The message and its font as the document holds them; empty stands for the default, which the
  // movie cell's drawing stores back into the document.
  QString messageText;
  QString font;
};

} // namespace exporter
