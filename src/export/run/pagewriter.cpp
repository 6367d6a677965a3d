// The page in either layout, the movie cell's script and the movie list, written beside and into
// the folder "media".
#include "composer/mainwin.h"
#include "export/core/exportnames.h"
#include "export/core/mediafolder.h"
#include "export/core/pagetext.h"
#include "export/core/slicegeometry.h"
#include "export/core/textfilewriter.h"
#include "platform/dialogs.h"
#include "shell/app.h"

#include <stdexcept>

namespace {

// What the page and the list writers meet where the document lacks an object they need.
class MissingObject : public std::runtime_error {
public:
  MissingObject() : std::runtime_error("a needed object is missing") {}
};

const platform::FolderItem &required(const platform::FolderItem &item) {
  if (item.isNull())
    throw MissingObject();
  return item;
}

exporter::SliceTable cellsOf(const IntArray2D &table) {
  exporter::SliceTable cells;
  for (int cell = 1; cell <= 9; ++cell)
    cells[cell] = {table(cell, exporter::kFieldX), table(cell, exporter::kFieldY),
                   table(cell, exporter::kFieldWidth), table(cell, exporter::kFieldHeight)};
  return cells;
}

exporter::PageInputs pageInputsOf(MainWin &composer) {
  const exporter::ExportInputs &run = composer.RunInputs;
  exporter::PageInputs in;
  in.title = composer.CheckName(required(run.movie).Name());
  in.backgroundColor = App::colorashexa(run.backgroundColor);
  in.pictureWidth = run.picture.width();
  in.pictureHeight = run.picture.height();
  in.imageMovieName = composer.ImageMovieName;
  in.cells = cellsOf(composer.MyImgPos);
  in.movieCellScript = composer.BuildEmbed(exporter::kMovieCell);
  return in;
}

// Writes a text file the way both writers do, reporting the step at which it failed; the page and
// the list each mark their file with a creator code of one blank.
void writeReported(const platform::FolderItem &file, const QString &text) {
  if (const std::optional<QString> report = exporter::writeTextFile(file.AbsolutePath(), text)) {
    platform::MsgBox(*report);
    return;
  }
  file.setMacCreator(QStringLiteral(" "));
}

} // namespace

QString MainWin::BuildEmbed(int cell) {
  exporter::EmbedInputs in;
  in.controller = RunInputs.controller;
  in.protect = RunInputs.protect;
  in.embedMode = RunInputs.embedMode;
  in.movieFileName = required(RunInputs.movie).Name();
  in.imageMovieName = ImageMovieName;
  in.quelmMovieName = QuelmMovieName;
  in.cellWidth = MyImgPos(cell, exporter::kFieldWidth);
  in.cellHeight = MyImgPos(cell, exporter::kFieldHeight);
  return exporter::buildEmbedText(in);
}

void MainWin::BuildHTML() { ExportHTML(exporter::buildTablePageText(pageInputsOf(*this))); }

void MainWin::BuildHTMLCSS() { ExportHTML(exporter::buildStyleSheetPageText(pageInputsOf(*this))); }

void MainWin::ExportHTML(const QString &html) {
  // The run sets fpath from the save dialog before any step, so there is always a page to write.
  writeReported(fpath.Parent().Child(exporter::pageFileName(fpath.Name())), html);
}

void MainWin::BuildExportxml() {
  try {
    const QString text = exporter::buildMovieListText(required(RunInputs.movie).Name(),
                                                      RunInputs.controller, RunInputs.protect);
    const platform::FolderItem media = required(exporter::mediaFolderOf(fpath));
    writeReported(media.Child(QLatin1String(exporter::kMovieList)), text);
  } catch (const MissingObject &) {
    platform::MsgBox(QString());
  }
}
