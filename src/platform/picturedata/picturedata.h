#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {

// What reading a picture file gave: the picture, or why there is none.
struct PictureFile {
  QImage picture;
  // Says, for the user, why the file gave no picture; empty when it did.
  QString error;

  bool ok() const { return !picture.isNull(); }
};

// Whether a picture's coded data runs out before the picture does. The JPEG and GIF decoders
// fill the rows they found no data for (grey for JPEG, black for GIF) and say so in a warning
// at most; these checks tell such a file from a whole one before it is decoded. Data that is
// damaged in some other way is left to the decoder, which reports it itself.

// True when the coded data ends before the last row of the picture, or the file ends before
// its end-of-image marker.
bool jpegDataEndsEarly(const QByteArray &jpeg);

// The picture's size as a JPEG's frame header (SOF0 to SOF15) gives it, found by walking the
// segments in front of it; an invalid size when none comes before the first scan. libjpeg stops
// at a width or height over 65500 before it tells the size, and the user is owed the size limit's
// message for such a picture rather than being told it is damaged. `read(at, into, count)` gives
// `count` bytes from `at`, or false when there are fewer; a few bytes a segment are read.
QSize jpegFrameSize(const std::function<bool(qint64 at, uchar *into, qsizetype count)> &read);
QSize jpegFrameSize(const QByteArray &jpeg);

// True when the file ends before the first image's data does, or that data holds fewer pixels
// than the image has.
bool gifDataEndsEarly(const QByteArray &gif);

} // namespace platform
