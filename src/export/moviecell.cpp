#include "export/moviecell.h"

#include <QImageWriter>
#include <QPainter>

namespace exporter {

QImage SliceOf(const QImage &background, const SliceRect &cell) {
  if (cell.isEmpty())
    return {};
  const QRect area(cell.x, cell.y, cell.width, cell.height);
  if (background.rect().contains(area))
    return background.copy(area).convertToFormat(QImage::Format_RGB32);

  QImage slice(cell.width, cell.height, QImage::Format_RGB32);
  slice.fill(Qt::white);
  QPainter painter(&slice);
  painter.drawImage(QPoint(0, 0), background, area);
  return slice;
}

QImage FadedMovieCell(const QImage &slice, bool fade) {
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

bool SaveJpeg(const QImage &picture, const QString &path, int quality) {
  QImageWriter writer(path, "jpeg");
  writer.setQuality(quality);
  return writer.write(picture);
}

} // namespace exporter
