// The images of both layouts: the nine slices of the table layout, the whole background of the
// style-sheet layout, and the movie cell with its fade, frame and message.
#include "composer/mainwin.h"
#include "composer/overlay.h"
#include "export/core/exportnames.h"
#include "export/core/jpegfile.h"
#include "export/core/mediafolder.h"
#include "export/core/moviecell.h"
#include "export/core/slicegeometry.h"
#include "export/run/runguard.h"
#include "platform/dialogs.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

const QImage &backgroundPicture(const exporter::ExportInputs &in) {
  if (in.picture.isNull())
    throw std::runtime_error("the background picture is missing");
  return in.picture;
}

void storeCell(IntArray2D &table, int cell, const exporter::SliceRect &r) {
  table(cell, exporter::kFieldX) = r.x;
  table(cell, exporter::kFieldY) = r.y;
  table(cell, exporter::kFieldWidth) = r.width;
  table(cell, exporter::kFieldHeight) = r.height;
}

// The movie cell as the page shows it in place of the movie: the fade and the overlay's frame
// and message, drawn once and opaque, since a JPEG keeps no transparency.
QImage movieCellImage(MainWin &composer, const QImage &slice) {
  if (slice.isNull())
    return {};
  const exporter::ExportInputs &in = composer.RunInputs;
  platform::Picture cell = platform::Picture::fromImage(exporter::fadedMovieCell(slice, in.fade));
  platform::Graphics g = cell.graphics();
  QString font = in.font;
  QString message = in.messageText;
  drawOverlay(g, nullptr, cell.Width(), cell.Height(), in.frame, in.message, in.textColor, font,
              message);
  // Fitting the message yields to the event loop, which may have closed the composer.
  exporter::checkComposer();
  // The defaults the drawing filled in become the document's, as the composer's own drawing
  // leaves them.
  if (font != in.font)
    composer.WhichFont = font;
  if (message != in.messageText)
    composer.QuelmMessage = message;
  return cell.image();
}

// The movie cell is encoded in memory before its file is written: the poster is made from these
// bytes, so that a file that cannot be written never leaves the poster an earlier export's frame.
bool saveMovieCell(const QImage &cell, const QString &path, QByteArray &jpeg, QString &reason) {
  jpeg = exporter::encodeJpeg(cell, exporter::kDefaultJpegQuality, &reason);
  return !jpeg.isEmpty() && exporter::saveJpegBytes(jpeg, path, &reason);
}

// The pictures that could not be written, each with its reason, in one message. An earlier
// export's picture of the same name stays as it was; the run goes on, as after the page writer's
// report.
void reportUnwritten(const platform::FolderItem &media,
                     const std::vector<exporter::JpegFailure> &failures) {
  if (failures.empty())
    return;
  const auto nameOf = [](const exporter::JpegFailure &failure) {
    return QFileInfo(failure.path).fileName();
  };
  if (failures.size() == 1) {
    platform::MsgBox(QStringLiteral("The picture %1 cannot be written to %2 (%3).")
                         .arg(nameOf(failures[0]), media.AbsolutePath(), failures[0].reason));
    return;
  }
  QStringList named;
  for (const exporter::JpegFailure &failure : failures)
    named << QStringLiteral("%1 (%2)").arg(nameOf(failure), failure.reason);
  platform::MsgBox(QStringLiteral("These pictures cannot be written to %1: %2.")
                       .arg(media.AbsolutePath(), named.join(QStringLiteral(", "))));
}

} // namespace

void MainWin::ExportImages() {
  MyImgPos.Redim(10, 5);
  const QImage &background = backgroundPicture(RunInputs);
  const exporter::SliceTable cells =
      exporter::tableSlices(RunInputs.x, RunInputs.y, RunInputs.movieWidth, RunInputs.movieHeight,
                            background.width(), background.height());
  for (int cell = 1; cell <= 9; ++cell)
    storeCell(MyImgPos, cell, cells[cell]);

  // The cells around the movie are written on threads of their own while the movie cell, whose
  // drawing may yield to the windows, is made here.
  const platform::FolderItem media = exporter::ensureMediaFolder(fpath);
  const auto slicePath = [&](int cell) {
    return media.Child(exporter::sliceFileName(ImageMovieName, cell)).AbsolutePath();
  };
  exporter::JpegWriters writers;
  for (int cell = 1; cell <= 9; ++cell) {
    if (!cells[cell].isEmpty() && cell != exporter::kMovieCell)
      writers.start(exporter::sliceOf(background, cells[cell]), slicePath(cell),
                    exporter::kDefaultJpegQuality);
  }
  std::optional<exporter::JpegFailure> movieCellFailure;
  movieCellJpeg_.emplace();
  if (!cells[exporter::kMovieCell].isEmpty()) {
    const QImage movieCell =
        movieCellImage(*this, exporter::sliceOf(background, cells[exporter::kMovieCell]));
    QString reason;
    if (!saveMovieCell(movieCell, slicePath(exporter::kMovieCell), *movieCellJpeg_, reason))
      movieCellFailure = exporter::JpegFailure{slicePath(exporter::kMovieCell), reason};
  }
  std::vector<exporter::JpegFailure> failures = writers.finish(exporter::yieldDuringRun);
  if (movieCellFailure)
    failures.push_back(*movieCellFailure);
  // The names differ in the cell's digit alone: in the order of their paths, the cells are in
  // theirs.
  std::sort(failures.begin(), failures.end(),
            [](const exporter::JpegFailure &a, const exporter::JpegFailure &b) {
              return a.path < b.path;
            });
  reportUnwritten(media, failures);
}

void MainWin::ExportImagesCSS() {
  MyImgPos.Redim(10, 5);
  const exporter::SliceTable cells = exporter::styleSheetSlices(
      RunInputs.x, RunInputs.y, RunInputs.movieWidth, RunInputs.movieHeight);
  storeCell(MyImgPos, exporter::kMovieCell, cells[exporter::kMovieCell]);

  // The whole background is written on a thread of its own while the movie cell is made here.
  const QImage &background = backgroundPicture(RunInputs);
  const platform::FolderItem media = exporter::ensureMediaFolder(fpath);
  const platform::FolderItem whole = media.Child(exporter::backgroundFileName(ImageMovieName));
  exporter::JpegWriters writers;
  writers.start(background, whole.AbsolutePath(), exporter::kNormalJpegQuality);

  const QImage cell =
      movieCellImage(*this, exporter::sliceOf(background, cells[exporter::kMovieCell]));
  const QString cellPath = media.Child(exporter::movieCellFileName(ImageMovieName)).AbsolutePath();
  QString reason;
  movieCellJpeg_.emplace();
  const bool cellWritten = saveMovieCell(cell, cellPath, *movieCellJpeg_, reason);
  std::vector<exporter::JpegFailure> failures = writers.finish(exporter::yieldDuringRun);
  if (!cellWritten)
    failures.push_back({cellPath, reason});
  // The whole background goes out as a typed JPEG file, as a graphics exporter leaves it; the
  // slices and the movie cell are plain saves and carry no type.
  whole.setMacType(QStringLiteral("JPEG"));
  reportUnwritten(media, failures);
}
