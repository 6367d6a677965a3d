#pragma once

#include "export/slicegeometry.h"

#include <QImage>
#include <QString>

#include <functional>
#include <future>
#include <optional>
#include <vector>

// The pictures the slicers store: cells of the background, the movie cell's faded base, JPEG files.
namespace exporter {

// The JPEG qualities of the stored images, on the 0-100 scale of libjpeg. The slices use the
// platform's default (Qt's JPEG writer picks 75 when given none); the whole background of the
// style-sheet layout uses QuickTime's "normal" quality 512 of its 0-1023 scale, mapped linearly.
inline constexpr int kDefaultJpegQuality = 75;
inline constexpr int kNormalJpegQuality = 50;

// The grey that the fade puts under the movie cell: the slice is drawn over white at (255 - 50)/255
// opacity, so black becomes grey 50 and white stays white.
inline constexpr int kFadeMaskLevel = 50;

// A 32-bit picture of the cell's size holding that rectangle of the background, one to one;
// whatever lies outside the background stays white. A cell inside a 32-bit background shares the
// background's pixels, which it keeps alive as long as it lives: it costs no copy until it is
// drawn on, and changing the background afterwards leaves it as it was.
QImage sliceOf(const QImage &background, const SliceRect &cell);

// The base of the movie cell's image: the slice itself, or with `fade` the slice over white.
// The frame and the message are drawn onto it afterwards, opaque.
QImage fadedMovieCell(const QImage &slice, bool fade);

// Writes a JPEG file. An existing file is replaced only once the new one is whole on disk, so a
// save that fails (a full disk) leaves an earlier export's picture as it was. Whether the file was
// written, and when not, why in `reason` (if given).
bool saveJpeg(const QImage &picture, const QString &path, int quality, QString *reason = nullptr);

// A JPEG file that could not be written, and why.
struct JpegFailure {
  QString path;
  QString reason;
};

// JPEG files written on threads of their own while the caller goes on with other work. Each
// writing holds its picture (and a slice, through it, the background), so nothing the caller
// owns is read meanwhile; going away waits for the files still being written.
class JpegWriters {
public:
  JpegWriters() = default;
  JpegWriters(const JpegWriters &) = delete;
  JpegWriters &operator=(const JpegWriters &) = delete;
  ~JpegWriters();

  void start(QImage picture, QString path, int quality);
  // Waits until every file is written, calling `yield` now and then while some are not.
  // The files that could not be written, in the order they were started.
  std::vector<JpegFailure> finish(const std::function<void()> &yield);

private:
  std::vector<std::future<std::optional<JpegFailure>>> writing_;
};

} // namespace exporter
