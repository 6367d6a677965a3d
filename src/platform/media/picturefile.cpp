#include "platform/media/picturefile.h"

#include "platform/media/medialimits.h"
#include "platform/media/pictheader.h"
#include "platform/media/picturedata.h"
#include "platform/mediasupport.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform {

namespace {

// JPEG, GIF and PICT files are read whole; no picture within the pixel limit needs more
// than this.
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
  // Checked before decoding: a header may promise a picture far larger than its data, and
  // the decoder would make all of it before filling in what is missing.
  if (format == "jpeg" && jpegDataEndsEarly(bytes))
    return endsEarly("JPEG");
  if (format == "gif" && gifDataEndsEarly(bytes))
    return endsEarly("GIF");
  QImage image = reader.read();
  if (image.isNull())
    return failure(QStringLiteral("the picture data is damaged (%1)").arg(reader.errorString()));
  if (!fitsPictureLimit(image.width(), image.height()))
    return failure(tooLargeReason(image.width(), image.height()));
  return {image, {}};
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

  // JPEG, GIF and PICT are checked or decoded from the file's bytes.
  if (file.size() > kMaxWholeFileBytes)
    return failure(QStringLiteral("the file is too large to be a picture Kelvory can hold"));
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
