// The images of both layouts: the nine slices of the table layout, the whole background of the
// style-sheet layout, and the movie cell with its fade, frame and message.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/overlay.h"
#include "composer/windowinfo.h"
#include "export/exportnames.h"
#include "export/mediafolder.h"
#include "export/moviecell.h"
#include "export/runguard.h"
#include "export/slicegeometry.h"
#include "platform/textnumber.h"

#include <QCheckBox>
#include <QLabel>

#include <stdexcept>

namespace {

const QImage &BackgroundPicture(const MainWin &composer) {
  const QImage &picture = composer.CanvasImg->pic.image();
  if (picture.isNull())
    throw std::runtime_error("the background picture is missing");
  return picture;
}

exporter::SliceTable ReadTableGeometry(const MainWin &composer) {
  const QImage &picture = BackgroundPicture(composer);
  return exporter::TableSlices(platform::Val(windowInfo().Posx->text()),
                               platform::Val(windowInfo().Posy->text()),
                               composer.CanvasMovie->width(), composer.CanvasMovie->height(),
                               picture.width(), picture.height());
}

void StoreCell(IntArray2D &table, int cell, const exporter::SliceRect &r) {
  table(cell, 1) = r.x;
  table(cell, 2) = r.y;
  table(cell, 3) = r.width;
  table(cell, 4) = r.height;
}

// The movie cell as the page shows it in place of the movie: the fade and the overlay's frame
// and message, drawn once and opaque, since a JPEG keeps no transparency.
QImage MovieCellImage(MainWin &composer, const QImage &slice) {
  if (slice.isNull())
    return {};
  WindowInfo &inspector = windowInfo();
  platform::Picture cell = platform::Picture::fromImage(
      exporter::FadedMovieCell(slice, inspector.CheckBoxfade->isChecked()));
  platform::Graphics g = cell.graphics();
  drawOverlay(g, nullptr, cell.Width(), cell.Height(), inspector.CheckBoxFrame->isChecked(),
              inspector.CheckBoxAddTEXT->isChecked(), composer.TextColor, composer.WhichFont,
              composer.QuelmMessage);
  // Fitting the message yields to the event loop, which may have closed the composer.
  exporter::CheckComposer();
  return cell.image();
}

} // namespace

void MainWin::ExportImages() {
  MyImgPos.Redim(10, 5);
  const exporter::SliceTable cells = ReadTableGeometry(*this);
  for (int cell = 1; cell <= 9; ++cell)
    StoreCell(MyImgPos, cell, cells[cell]);

  const QImage &background = BackgroundPicture(*this);
  for (int cell = 1; cell <= 9; ++cell) {
    if (cells[cell].isEmpty())
      continue;
    QImage picture = exporter::SliceOf(background, cells[cell]);
    if (cell == exporter::kMovieCell)
      picture = MovieCellImage(*this, picture);
    const platform::FolderItem media = exporter::EnsureMediaFolder(fpath);
    const platform::FolderItem file =
        media.Child(ImageMovieName + QString::number(cell) + QStringLiteral(".jpg"));
    exporter::SaveJpeg(picture, file.AbsolutePath(), exporter::kDefaultJpegQuality);
    exporter::YieldDuringRun();
  }
}

void MainWin::ExportImagesCSS() {
  MyImgPos.Redim(10, 5);
  const exporter::SliceTable cells = exporter::StyleSheetSlices(
      platform::Val(windowInfo().Posx->text()), platform::Val(windowInfo().Posy->text()),
      CanvasMovie->width(), CanvasMovie->height());
  StoreCell(MyImgPos, exporter::kMovieCell, cells[exporter::kMovieCell]);

  const QImage &background = BackgroundPicture(*this);
  const platform::FolderItem whole =
      exporter::EnsureMediaFolder(fpath).Child(ImageMovieName + QStringLiteral("trailer.jpg"));
  exporter::SaveJpeg(background, whole.AbsolutePath(), exporter::kNormalJpegQuality);
  // The whole background goes out as a typed JPEG file, as a graphics exporter leaves it; the
  // slices and the movie cell are plain saves and carry no type.
  whole.setMacType(QStringLiteral("JPEG"));

  const QImage cell =
      MovieCellImage(*this, exporter::SliceOf(background, cells[exporter::kMovieCell]));
  exporter::SaveJpeg(cell,
                     exporter::EnsureMediaFolder(fpath)
                         .Child(ImageMovieName + QStringLiteral("5.jpg"))
                         .AbsolutePath(),
                     exporter::kDefaultJpegQuality);
}
