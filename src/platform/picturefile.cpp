#include "platform/picturefile.h"

#include "platform/mediasupport.h"
#include "platform/picturedata/medialimits.h"
#include "platform/picturedata/pictheader.h"
#include "platform/picturedata/picturedata.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <future>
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

// Whether a JPEG's coded data is large enough for the picture its header promises: every 8 x 8
// block of the picture costs at least a bit of it (its DC difference; a progressive file codes
// the other coefficients of many blocks at once).
bool jpegDataCouldHold(qsizetype bytes, QSize size) {
  const qint64 blocks = qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8);
  return size.isValid() && qint64(bytes) * 8 >= blocks;
}

PictureFile readWithQt(QIODevice &device, const QByteArray &format, const QByteArray &bytes) {
  QImageReader reader(&device, format);
  const QSize size = reader.size();
  if (size.isValid() && !fitsPictureLimit(size.width(), size.height()))
    return failure(tooLargeReason(size.width(), size.height()));
  // The decoders fill in what is missing from data that ends early, so the data is checked
  // apart. A header that promises a picture far larger than its data is refused before
  // anything is decoded: the decoder would make all of it first. Otherwise the JPEG check reads
  // the data on a thread of its own while the picture is decoded, and its verdict decides.
  std::future<bool> jpegCheck;
  if (format == "jpeg") {
    if (!jpegDataCouldHold(bytes.size(), size)) {
      if (jpegDataEndsEarly(bytes))
        return endsEarly("JPEG");
    } else {
      jpegCheck = std::async(std::launch::async, jpegDataEndsEarly, std::cref(bytes));
    }
  }
  if (format == "gif" && gifDataEndsEarly(bytes))
    return endsEarly("GIF");
  QImage image = reader.read();
  if (jpegCheck.valid() && jpegCheck.get())
    return endsEarly("JPEG");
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
