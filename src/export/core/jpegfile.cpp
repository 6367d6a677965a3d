#include "export/core/jpegfile.h"

#include "platform/atomicfile/atomicfile.h"
#include "platform/picturedata/jpegerrors.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QMap>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <vector>

extern "C" {
#include <jerror.h>
}

namespace exporter {

namespace {

// The quality Qt's writer uses when it is given none.
constexpr int kUnsetQuality = 75;

// What goes into the file besides the pixels, made before the encoding starts so that nothing
// with a destructor lives across the setjmp.
struct JpegHeader {
  int densityUnit = 1; // 1: dots per inch, 2: dots per centimetre
  int xDensity = 0;
  int yDensity = 0;
  std::vector<QByteArray> comments;
  std::vector<QByteArray> profileChunks; // each an APP2 marker's data
};

// Qt's rule: the unit in which both resolutions come nearer to whole numbers, counted in
// inches.
void setDensity(JpegHeader &header, const QImage &picture) {
  const int x = picture.dotsPerMeterX();
  const int y = picture.dotsPerMeterY();
  const auto offWhole = [](double value) { return std::abs(value - std::round(value)); };
  const double offInInches = offWhole(x * 2.54 / 100.) + offWhole(y * 2.54 / 100.);
  const double offInCentimetres = (offWhole(x / 100.) + offWhole(y / 100.)) * 2.54;
  if (offInInches < offInCentimetres) {
    header.densityUnit = 1;
    header.xDensity = int(std::round(x * 2.54 / 100.));
    header.yDensity = int(std::round(y * 2.54 / 100.));
  } else {
    header.densityUnit = 2;
    header.xDensity = (x + 50) / 100;
    header.yDensity = (y + 50) / 100;
  }
}

// One comment a text, "key: value", in the order of the keys.
void setComments(JpegHeader &header, const QImage &picture) {
  QMap<QString, QString> texts;
  for (const QString &key : picture.textKeys())
    texts.insert(key, picture.text(key));
  constexpr qsizetype kLongestComment = 65533; // the most a marker holds
  for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
    QByteArray comment = it.key().toUtf8();
    if (!comment.isEmpty())
      comment += ": ";
    comment += it.value().toUtf8();
    comment.truncate(kLongestComment);
    header.comments.push_back(comment);
  }
}

// The ICC profile in APP2 markers: "ICC_PROFILE" and a zero, the marker's number from 1, their
// count, then the next piece of the profile.
void setProfile(JpegHeader &header, const QImage &picture) {
  const QByteArray profile = picture.colorSpace().iccProfile();
  if (profile.isEmpty())
    return;
  const QByteArray signature("ICC_PROFILE", 12);
  constexpr qsizetype kLongestMarker = 65533;
  const qsizetype piece = kLongestMarker - signature.size() - 2;
  const qsizetype count = (profile.size() + piece - 1) / piece;
  for (qsizetype i = 0; i < count; ++i) {
    QByteArray chunk = signature;
    chunk += char(i + 1);
    chunk += char(count);
    chunk += profile.mid(i * piece, piece);
    header.profileChunks.push_back(chunk);
  }
}

// libjpeg's output, handed to the file, or else to memory, a buffer at a time; a write that fails
// ends the encoding.
struct FileDestination {
  jpeg_destination_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the whole
  platform::AtomicFile *file;
  QByteArray *memory;
  JOCTET buffer[4096];
};

FileDestination &destinationOf(j_compress_ptr info) {
  return *reinterpret_cast<FileDestination *>(info->dest);
}

void resetBuffer(j_compress_ptr info) {
  FileDestination &destination = destinationOf(info);
  destination.manager.next_output_byte = destination.buffer;
  destination.manager.free_in_buffer = sizeof destination.buffer;
}

bool hand(FileDestination &destination, std::size_t used) {
  if (!destination.file) {
    destination.memory->append(reinterpret_cast<const char *>(destination.buffer), qsizetype(used));
    return true;
  }
  return destination.file->write(destination.buffer, used);
}

boolean writeFullBuffer(j_compress_ptr info) {
  FileDestination &destination = destinationOf(info);
  if (!hand(destination, sizeof destination.buffer))
    ERREXIT(info, JERR_FILE_WRITE);
  resetBuffer(info);
  return TRUE;
}

void writeRest(j_compress_ptr info) {
  FileDestination &destination = destinationOf(info);
  const std::size_t used = sizeof destination.buffer - destination.manager.free_in_buffer;
  if (used > 0 && !hand(destination, used))
    ERREXIT(info, JERR_FILE_WRITE);
}

// Kept apart so that nothing with a destructor lives across the setjmp. The bytes go to `file`,
// or to `memory` when there is no file.
bool encode(const QImage &picture, const JpegHeader &header, int quality,
            platform::AtomicFile *file, QByteArray *memory) {
  jpeg_compress_struct info;
  platform::JpegErrors errors;
  FileDestination destination;
  destination.manager.init_destination = resetBuffer;
  destination.manager.empty_output_buffer = writeFullBuffer;
  destination.manager.term_destination = writeRest;
  destination.file = file;
  destination.memory = memory;
  info.err = platform::jpegErrorManager(errors);
  if (setjmp(errors.failed)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  info.dest = &destination.manager;
  info.image_width = JDIMENSION(picture.width());
  info.image_height = JDIMENSION(picture.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // The rows go in as they lie in memory: one 32-bit word a pixel, its unused byte highest.
  info.input_components = 4;
  info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  info.density_unit = UINT8(header.densityUnit);
  info.X_density = UINT16(header.xDensity);
  info.Y_density = UINT16(header.yDensity);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (const QByteArray &comment : header.comments)
    jpeg_write_marker(&info, JPEG_COM, reinterpret_cast<const JOCTET *>(comment.constData()),
                      unsigned(comment.size()));
  for (const QByteArray &chunk : header.profileChunks)
    jpeg_write_marker(&info, JPEG_APP0 + 2, reinterpret_cast<const JOCTET *>(chunk.constData()),
                      unsigned(chunk.size()));
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.constScanLine(int(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

JpegHeader headerOf(const QImage &picture) {
  JpegHeader header;
  setDensity(header, picture);
  setComments(header, picture);
  setProfile(header, picture);
  return header;
}

int libjpegQuality(int quality) { return quality < 0 ? kUnsetQuality : std::min(quality, 100); }

} // namespace

bool writeRgb32Jpeg(const QImage &picture, const QString &path, int quality, QString *reason) {
  if (picture.format() != QImage::Format_RGB32 || picture.isNull())
    return false;
  const JpegHeader header = headerOf(picture);
  platform::AtomicFile file(QFile::encodeName(path).toStdString());
  if (file.open() && encode(picture, header, libjpegQuality(quality), &file, nullptr) &&
      file.commit())
    return true;
  if (reason)
    *reason = file.error() != 0 ? QString::fromStdString(file.errorText())
                                : QStringLiteral("the picture cannot be encoded");
  return false;
}

QByteArray encodeJpeg(const QImage &picture, int quality, QString *reason) {
  if (picture.format() == QImage::Format_RGB32 && !picture.isNull()) {
    QByteArray bytes;
    if (encode(picture, headerOf(picture), libjpegQuality(quality), nullptr, &bytes))
      return bytes;
    if (reason)
      *reason = QStringLiteral("the picture cannot be encoded");
    return {};
  }
  // Other pictures are encoded by Qt's writer.
  QBuffer encoded;
  encoded.open(QIODevice::WriteOnly);
  QImageWriter writer(&encoded, "jpeg");
  writer.setQuality(quality);
  if (!writer.write(picture)) {
    if (reason)
      *reason = writer.errorString();
    return {};
  }
  return encoded.data();
}

bool saveJpegBytes(const QByteArray &jpeg, const QString &path, QString *reason) {
  platform::AtomicFile file(QFile::encodeName(path).toStdString());
  if (file.open() && file.write(jpeg.constData(), std::size_t(jpeg.size())) && file.commit())
    return true;
  if (reason)
    *reason = QString::fromStdString(file.errorText());
  return false;
}

bool saveJpeg(const QImage &picture, const QString &path, int quality, QString *reason) {
  if (picture.format() == QImage::Format_RGB32)
    return writeRgb32Jpeg(picture, path, quality, reason);
  const QByteArray bytes = encodeJpeg(picture, quality, reason);
  return !bytes.isEmpty() && saveJpegBytes(bytes, path, reason);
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
