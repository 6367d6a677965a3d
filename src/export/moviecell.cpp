#include "export/moviecell.h"

#include "export/jpegfile.h"
#include "platform/atomicfile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QPainter>

#include <chrono>

namespace exporter {

namespace {

// The background a slice reads in place, held until the slice's last copy is gone.
void releaseBackground(void *held) { delete static_cast<QImage *>(held); }

// What a copy of the background would carry besides its pixels; the JPEG writer stores the
// resolution, the texts and the colour profile.
void takeMetadata(QImage &slice, const QImage &background) {
  slice.setDotsPerMeterX(background.dotsPerMeterX());
  slice.setDotsPerMeterY(background.dotsPerMeterY());
  slice.setDevicePixelRatio(background.devicePixelRatio());
  slice.setOffset(background.offset());
  slice.setColorSpace(background.colorSpace());
  for (const QString &key : background.textKeys())
    slice.setText(key, background.text(key));
}

} // namespace

QImage sliceOf(const QImage &background, const SliceRect &cell) {
  if (cell.isEmpty())
    return {};
  const QRect area(cell.x, cell.y, cell.width, cell.height);
  if (background.rect().contains(area) && background.format() == QImage::Format_RGB32) {
    // A slice of a big background is a quarter of it: copying it out would cost more than
    // encoding it. The slice reads the background's rows where they are, read-only, so drawing on
    // it (the movie cell) makes a copy of that cell alone.
    const qsizetype stride = background.bytesPerLine();
    const uchar *first =
        background.constBits() + qsizetype(cell.y) * stride + qsizetype(cell.x) * sizeof(QRgb);
    QImage slice(first, cell.width, cell.height, stride, QImage::Format_RGB32, releaseBackground,
                 new QImage(background));
    takeMetadata(slice, background);
    return slice;
  }
  if (background.rect().contains(area))
    return background.copy(area).convertToFormat(QImage::Format_RGB32);

  QImage slice(cell.width, cell.height, QImage::Format_RGB32);
  slice.fill(Qt::white);
  QPainter painter(&slice);
  painter.drawImage(QPoint(0, 0), background, area);
  return slice;
}

QImage fadedMovieCell(const QImage &slice, bool fade) {
  QImage cell = slice.convertToFormat(QImage::Format_RGB32);
  if (!fade)
    return cell;

  constexpr int opacity = 255 - kFadeMaskLevel;
  const auto over = [](int v) { return (v * opacity + 127) / 255 + kFadeMaskLevel; };
  for (int y = 0; y < cell.height(); ++y) {
    auto *line = reinterpret_cast<QRgb *>(cell.scanLine(y));
    for (int x = 0; x < cell.width(); ++x) {
      line[x] = qRgb(over(qRed(line[x])), over(qGreen(line[x])), over(qBlue(line[x])));
    }
  }
  return cell;
}

bool saveJpeg(const QImage &picture, const QString &path, int quality, QString *reason) {
  if (picture.format() == QImage::Format_RGB32)
    return writeRgb32Jpeg(picture, path, quality, reason);

  // Other pictures are encoded by Qt's writer, in memory, and written as any other file is.
  QBuffer encoded;
  encoded.open(QIODevice::WriteOnly);
  QImageWriter writer(&encoded, "jpeg");
  writer.setQuality(quality);
  if (!writer.write(picture)) {
    if (reason)
      *reason = writer.errorString();
    return false;
  }
  const QByteArray &bytes = encoded.data();
  platform::AtomicFile file(QFile::encodeName(path).toStdString());
  if (file.open() && file.write(bytes.constData(), std::size_t(bytes.size())) && file.commit())
    return true;
  if (reason)
    *reason = QString::fromStdString(file.errorText());
  return false;
}

JpegWriters::~JpegWriters() {
  for (auto &writing : writing_)
    if (writing.valid())
      writing.wait();
}

void JpegWriters::start(QImage picture, QString path, int quality) {
  writing_.push_back(std::async(std::launch::async,
                                [picture = std::move(picture), path = std::move(path),
                                 quality]() -> std::optional<JpegFailure> {
                                  QString reason;
                                  if (saveJpeg(picture, path, quality, &reason))
                                    return std::nullopt;
                                  return JpegFailure{path, reason};
                                }));
}

std::vector<JpegFailure> JpegWriters::finish(const std::function<void()> &yield) {
  std::vector<JpegFailure> failures;
  for (auto &writing : writing_) {
    while (writing.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
      if (yield)
        yield();
    if (std::optional<JpegFailure> failure = writing.get())
      failures.push_back(std::move(*failure));
  }
  writing_.clear();
  return failures;
}

} // namespace exporter
