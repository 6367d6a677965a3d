#include "platform/picturefile.h"

#include "platform/mediasupport.h"
#include "platform/picturedata/jpegpicture.h"
#include "platform/picturedata/medialimits.h"
#include "platform/picturedata/pictheader.h"
#include "platform/picturedata/picturedata.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

// GIF and PICT files are read whole, and JPEG files are read through; no picture within the
// pixel limit needs more than this.
constexpr qint64 kMaxWholeFileBytes = qint64(1) << 30;

// Qt refuses by default to allocate pictures far below our own limit; the size test below
// keeps to ours.
constexpr int kReaderAllocationMegabytes = int(kMaxPicturePixels * 4 / (1024 * 1024)) + 64;

PictureFile failure(const QString &reason) { return {QImage(), reason}; }

PictureFile endsEarly(const char *format) {
  return failure(
      QStringLiteral("the picture data is damaged (the %1 data ends before the picture does)")
          .arg(QLatin1String(format)));
}

PictureFile readWithQt(QIODevice &device, const QByteArray &format, const QByteArray &bytes) {
  QImageReader reader(&device, format);
  const QSize size = reader.size();
  if (size.isValid() && !fitsPictureLimit(size.width(), size.height()))
    return failure(tooLargeReason(size.width(), size.height()));
  // The GIF decoder fills in what is missing from data that ends early, so the data is checked
  // apart.
  if (format == "gif" && gifDataEndsEarly(bytes))
    return endsEarly("GIF");
  QImage image = reader.read();
  if (image.isNull())
    return failure(QStringLiteral("the picture data is damaged (%1)").arg(reader.errorString()));
  if (!fitsPictureLimit(image.width(), image.height()))
    return failure(tooLargeReason(image.width(), image.height()));
  return {image, {}};
}

// One decode, straight into the 32-bit picture, which also tells whether the data ends early.
PictureFile readJpeg(int descriptor, qint64 fileSize) {
  JpegPicture decoded = decodeJpegFile(descriptor, fileSize);
  switch (decoded.outcome) {
  case JpegPicture::Outcome::Read: return {std::move(decoded.picture), {}};
  case JpegPicture::Outcome::TooLarge:
    return failure(tooLargeReason(decoded.size.width(), decoded.size.height()));
  case JpegPicture::Outcome::EndsEarly: return endsEarly("JPEG");
  case JpegPicture::Outcome::Damaged: break;
  }
  // The words Qt's reader has for a file it cannot decode, as for the other formats.
  return failure(QStringLiteral("the picture data is damaged (Unable to read image data)"));
}

} // namespace

PictureFile readPictureFile(const std::filesystem::path &path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return failure(QStringLiteral("the file does not exist"));
  // Opened by the name's bytes as the system gives them: a name that is not valid UTF-8 has
  // no QString that Qt could open it by.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0)
    return failure(QStringLiteral("the file cannot be opened (%1)")
                       .arg(QString::fromStdString(std::generic_category().message(errno))));
  QFile file;
  if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(descriptor);
    return failure(QStringLiteral("the file cannot be opened (%1)").arg(file.errorString()));
  }

  if (QImageReader::allocationLimit() < kReaderAllocationMegabytes)
    QImageReader::setAllocationLimit(kReaderAllocationMegabytes);
  QByteArray format;
  {
    // The contents decide, whatever the name says: a dropped file's ending is only a hint.
    QImageReader probe(&file);
    probe.setDecideFormatFromContent(true);
    if (probe.canRead())
      format = probe.format();
  }
  if (!file.seek(0))
    return failure(QStringLiteral("the file cannot be read (%1)").arg(file.errorString()));
  if (!format.isEmpty() && format != "jpeg" && format != "gif")
    return readWithQt(file, format, QByteArray());

  if (file.size() > kMaxWholeFileBytes)
    return failure(QStringLiteral("the file is too large to be a picture Kelvory can hold"));
  if (format == "jpeg")
    return readJpeg(descriptor, file.size());
  // GIF and PICT are checked or decoded from the file's bytes.
  const QByteArray bytes = file.readAll();
  if (!format.isEmpty()) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readWithQt(buffer, format, bytes);
  }
  if (pict::looksLikePict(bytes)) {
    // FFmpeg decodes most PICT pictures: only they load the media module.
    QString reason;
    MediaSupport *media = mediaSupport(&reason);
    if (!media)
      return failure(QStringLiteral("the PICT support cannot be loaded (%1)").arg(reason));
    return media->decodePict(bytes);
  }
  return failure(QStringLiteral("it is not a JPEG, PNG, GIF, TIFF or PICT picture"));
}

PictureFile readPictureFile(const QString &path) {
  return readPictureFile(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

} // namespace platform
