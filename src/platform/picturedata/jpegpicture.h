#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace platform {

// What decoding a JPEG file gave.
struct JpegPicture {
  enum class Outcome {
    Read,      // `picture` holds it
    TooLarge,  // its header promises more than kMaxPicturePixels: `size`
    EndsEarly, // the coded data ends before the picture does
    Damaged,   // libjpeg gave up on it, or there is no 32-bit picture of it
  };
  Outcome outcome = Outcome::Damaged;
  QImage picture; // QImage::Format_RGB32
  QSize size;     // as the header says, once it has been read
};

// Decodes the JPEG file open at `descriptor` (`fileSize` bytes, read from its start whatever the
// descriptor's position) in one pass, each row straight into the 32-bit picture. A picture over
// the size limit is refused from its header, before its data is read. The pixels are those Qt's
// JPEG reader gives, made 32-bit: greys as grey, CMYK as Qt blends it with K.
JpegPicture decodeJpegFile(int descriptor, qint64 fileSize);

} // namespace platform
