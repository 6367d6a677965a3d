#include "platform/media/picture_file.h"

#include "platform/media/media_limits.h"
#include "platform/media/pict_picture.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace platform {

namespace {

// A PICT file is read whole; no picture within the pixel limit needs more than this.
constexpr qint64 kMaxPictFileBytes = qint64(1) << 30;

// Qt refuses by default to allocate pictures far below our own limit; the size test below
// keeps to ours.
constexpr int kReaderAllocationMegabytes = int(kMaxPicturePixels * 4 / (1024 * 1024)) + 64;

PictureFile failure(const QString &reason) { return {QImage(), reason}; }

// libjpeg hands back a truncated JPEG as a picture filled with grey where the data ran out,
// and says so only in a warning. The end-of-image marker after the first scan tells a
// complete file from a truncated one.
bool jpegIsComplete(QFile &file) {
  if (!file.seek(0))
    return false;
  const QByteArray bytes = file.readAll();
  const auto byte = [&](qsizetype at) { return static_cast<quint8>(bytes[at]); };
  qsizetype at = 2; // after the start-of-image marker
  while (at + 4 <= bytes.size()) {
    if (byte(at) != 0xFF)
      return false;
    const quint8 marker = byte(at + 1);
    if (marker == 0xFF) { // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA) // start of scan: the entropy-coded data follows
      return bytes.indexOf("\xFF\xD9", at + 2) >= 0;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    at += 2 + ((byte(at + 2) << 8) | byte(at + 3));
  }
  return false;
}

PictureFile readWithQt(QImageReader &reader, QFile &file) {
  const QSize size = reader.size();
  if (size.isValid() && !fitsPictureLimit(size.width(), size.height()))
    return failure(tooLargeReason(size.width(), size.height()));
  const QByteArray format = reader.format();
  QImage image = reader.read();
  if (image.isNull())
    return failure(QStringLiteral("the picture data is damaged (%1)").arg(reader.errorString()));
  if (!fitsPictureLimit(image.width(), image.height()))
    return failure(tooLargeReason(image.width(), image.height()));
  if (format == "jpeg" && !jpegIsComplete(file))
    return failure(QStringLiteral("the picture data is damaged (the JPEG data ends too early)"));
  return {image, {}};
}

} // namespace

PictureFile readPictureFile(const QString &path) {
  QFile file(path);
  if (!QFileInfo(path).isFile())
    return failure(QStringLiteral("the file does not exist"));
  if (!file.open(QIODevice::ReadOnly))
    return failure(QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));

  if (QImageReader::allocationLimit() < kReaderAllocationMegabytes)
    QImageReader::setAllocationLimit(kReaderAllocationMegabytes);
  {
    // The contents decide, whatever the name says: a dropped file's ending is only a hint.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead())
      return readWithQt(reader, file);
  }

  if (file.size() > kMaxPictFileBytes)
    return failure(QStringLiteral("the file is too large to be a picture Kelvory can hold"));
  if (!file.seek(0))
    return failure(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
  const QByteArray bytes = file.readAll();
  if (pict::looksLikePict(bytes))
    return pict::decode(bytes);
  return failure(QStringLiteral("it is not a JPEG, PNG, GIF, TIFF or PICT picture"));
}

} // namespace platform
