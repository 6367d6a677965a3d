#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <future>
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
// writes, without its conversion of every row to 24 bits first. Whether the file was written;
// false too for a picture of another format, which is left to Qt.
bool writeRgb32Jpeg(const QImage &picture, const QString &path, int quality);

// Writes a JPEG file; whether an existing file is replaced is the platform's, as for any save.
bool saveJpeg(const QImage &picture, const QString &path, int quality);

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
  // Whether all were written.
  bool finish(const std::function<void()> &yield);

private:
  std::vector<std::future<bool>> writing_;
};

} // namespace exporter
