/*
 * Looks up the application's numbered resources. Picture N is read as the PNG ":/pictures/N.png"
 * from Qt's resources, and a cursor number maps to one of Qt's standard hand cursors. Any other
 * number gives nothing.
 */
#include "platform/resources.h"

#include <QImageReader>

namespace platform {

std::optional<Picture> GetPicture(int number) {
  const QImage image = readPng(QStringLiteral(":/pictures/%1.png").arg(number));
  if (image.isNull())
    return std::nullopt;
  return Picture::fromImage(image);
}

QImage readPng(const QString &path) {
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

std::optional<QCursor> getCursor(int number) {
  switch (number) {
  case 168: return QCursor(Qt::OpenHandCursor);
  case 169: return QCursor(Qt::ClosedHandCursor);
  case 170: return QCursor(Qt::PointingHandCursor);
  default: return std::nullopt;
  }
}

} // namespace platform
