#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>
#include <future>
#include <optional>
#include <vector>

// The JPEG files the slicers store.
namespace exporter {

// The JPEG qualities of the stored images, on the 0-100 scale of libjpeg. The slices use the
// platform's default (Qt's JPEG writer picks 75 when given none); the whole background of the
// style-sheet layout uses QuickTime's "normal" quality 512 of its 0-1023 scale, mapped linearly.
inline constexpr int kDefaultJpegQuality = 75;
inline constexpr int kNormalJpegQuality = 50;

// Writes a 32-bit picture (QImage::Format_RGB32) as a baseline JPEG file straight from its rows,
// with what Qt's JPEG writer puts in the file: the JFIF header with the picture's resolution,
// its texts as comments and its colour space as an ICC profile. The bytes are those Qt's writer
// writes, without its conversion of every row to 24 bits first. An existing file is replaced only
// once the new one is whole on disk. Whether the file was written, and when not, why in `reason`
// (if given); false too, without a reason, for a picture of another format, which is left to Qt.
bool writeRgb32Jpeg(const QImage &picture, const QString &path, int quality,
                    QString *reason = nullptr);

// Writes a JPEG file. An existing file is replaced only once the new one is whole on disk, so a
// save that fails (a full disk) leaves an earlier export's picture as it was. Whether the file was
// written, and when not, why in `reason` (if given).
bool saveJpeg(const QImage &picture, const QString &path, int quality, QString *reason = nullptr);

// The bytes saveJpeg writes for the picture, in memory; empty when it cannot be encoded, with why
// in `reason` (if given).
QByteArray encodeJpeg(const QImage &picture, int quality, QString *reason = nullptr);

// Writes JPEG bytes already encoded as saveJpeg writes a file, replacing an existing file only
// once the new one is whole on disk.
bool saveJpegBytes(const QByteArray &jpeg, const QString &path, QString *reason = nullptr);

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
