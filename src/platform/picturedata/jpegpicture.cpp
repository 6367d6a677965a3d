#include "platform/picturedata/jpegpicture.h"

#include "platform/picturedata/jpegerrors.h"
#include "platform/picturedata/medialimits.h"
#include "platform/picturedata/picturedata.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

extern "C" {
#include <jerror.h>
}

namespace platform {

namespace {

// libjpeg's input, read from the file a buffer at a time. Past the end of the file it warns that
// the data ended and feeds an end-of-image marker, as libjpeg's own sources do, so that the
// decoder stops there with the rows it has.
struct FileSource {
  jpeg_source_mgr manager; // first, so that libjpeg's pointer to it is a pointer to the whole
  int descriptor;
  off_t at; // where the next read starts
  JOCTET *buffer;
  std::size_t capacity;
};

constexpr std::size_t kSourceBufferBytes = 64 * 1024;

FileSource &sourceOf(j_decompress_ptr info) { return *reinterpret_cast<FileSource *>(info->src); }

void startSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info) {
  FileSource &source = sourceOf(info);
  ssize_t got;
  do
    got = ::pread(source.descriptor, source.buffer, source.capacity, source.at);
  while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // A file that cannot be read further is as good as one that ends here.
    WARNMS(info, JWRN_JPEG_EOF);
    source.buffer[0] = 0xFF;
    source.buffer[1] = JPEG_EOI;
    got = 2;
  } else {
    source.at += got;
  }
  source.manager.next_input_byte = source.buffer;
  source.manager.bytes_in_buffer = std::size_t(got);
  return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
  if (count <= 0)
    return;
  FileSource &source = sourceOf(info);
  if (std::size_t(count) <= source.manager.bytes_in_buffer) {
    source.manager.next_input_byte += count;
    source.manager.bytes_in_buffer -= std::size_t(count);
    return;
  }
  source.at += off_t(count - long(source.manager.bytes_in_buffer));
  source.manager.bytes_in_buffer = 0;
}

void endSource(j_decompress_ptr) {}

// The file's bytes, as many as can be read.
QByteArray wholeFile(int descriptor, qint64 fileSize) {
  QByteArray bytes(fileSize, Qt::Uninitialized);
  qint64 got = 0;
  while (got < fileSize) {
    const ssize_t read = ::pread(descriptor, bytes.data() + got, std::size_t(fileSize - got), got);
    if (read < 0 && errno == EINTR)
      continue;
    if (read <= 0)
      break;
    got += read;
  }
  bytes.truncate(got);
  return bytes;
}

// The size the file's frame header gives, read a few bytes at a time.
QSize frameSizeOf(int descriptor) {
  return jpegFrameSize([descriptor](qint64 at, uchar *into, qsizetype count) {
    ssize_t got;
    do
      got = ::pread(descriptor, into, std::size_t(count), off_t(at));
    while (got < 0 && errno == EINTR);
    return got == count;
  });
}

// Whether a JPEG's coded data is large enough for the picture its header promises: every 8 x 8
// block of the picture costs at least a bit of it (its DC difference; a progressive file codes
// the other coefficients of many blocks at once).
bool dataCouldHold(qint64 bytes, QSize size) {
  const qint64 blocks = qint64((size.width() + 7) / 8) * ((size.height() + 7) / 8);
  return bytes * 8 >= blocks;
}

// The functions below hold the setjmp of each step, and nothing with a destructor: an error
// jumps straight back into them.

bool readHeader(jpeg_decompress_struct &info, JpegErrors &errors) {
  if (setjmp(errors.failed))
    return false;
  jpeg_read_header(&info, TRUE);
  return true;
}

// A picture's own memory mapping, given back when the last picture that shares it goes.
struct Mapping {
  void *start;
  std::size_t bytes;
};

void unmap(void *mapping) {
  const auto *held = static_cast<Mapping *>(mapping);
  ::munmap(held->start, held->bytes);
  delete held;
}

// A new 32-bit picture in memory of its own, in huge pages where the system gives them on
// request: a photograph's pixels are tens of megabytes, each page of which costs a fault the
// first time the decoder writes it, and a huge page costs one where small pages cost 512.
QImage newPicture(QSize size) {
  const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
  const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
  void *start = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED)
    return QImage();
  ::madvise(start, bytes, MADV_HUGEPAGE);
  return QImage(static_cast<uchar *>(start), size.width(), size.height(), bytesPerLine,
                QImage::Format_RGB32, unmap, new Mapping{start, bytes});
}

// Qt's blend of CMYK into RGB: each of C, M and Y scaled by K, the values taken as they are
// stored (inverted or not).
void cmykToRgb32(uchar *row, int width) {
  for (int x = 0; x < width; ++x) {
    uchar *pixel = row + 4 * x;
    const int k = pixel[3];
    const QRgb rgb = qRgb(k * pixel[0] / 255, k * pixel[1] / 255, k * pixel[2] / 255);
    *reinterpret_cast<QRgb *>(pixel) = rgb;
  }
}

// Decodes every row straight into the picture's own rows: 32-bit pixels, 4 bytes a pixel in
// CMYK too, which is then blended in place.
bool decodeInto(jpeg_decompress_struct &info, JpegErrors &errors, uchar *bits,
                qsizetype bytesPerLine) {
  if (setjmp(errors.failed))
    return false;
  const bool cmyk = info.out_color_space == JCS_CMYK;
  jpeg_start_decompress(&info);
  constexpr int kRowsAtOnce = 16;
  JSAMPROW rows[kRowsAtOnce];
  while (!errors.endsEarly && info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    const int wanted = int(std::min<JDIMENSION>(kRowsAtOnce, info.output_height - first));
    for (int i = 0; i < wanted; ++i)
      rows[i] = bits + (first + JDIMENSION(i)) * bytesPerLine;
    const JDIMENSION got = jpeg_read_scanlines(&info, rows, JDIMENSION(wanted));
    if (cmyk)
      for (JDIMENSION i = 0; i < got; ++i)
        cmykToRgb32(rows[i], int(info.output_width));
  }
  if (!errors.endsEarly)
    jpeg_finish_decompress(&info); // reads on to the end-of-image marker
  return true;
}

} // namespace

JpegPicture decodeJpegFile(int descriptor, qint64 fileSize) {
  using Outcome = JpegPicture::Outcome;
  JpegPicture result;
  const auto buffer = std::make_unique<JOCTET[]>(kSourceBufferBytes);
  FileSource source;
  source.manager.init_source = startSource;
  source.manager.fill_input_buffer = fillSource;
  source.manager.skip_input_data = skipSource;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = endSource;
  source.descriptor = descriptor;
  source.buffer = buffer.get();
  source.capacity = kSourceBufferBytes;

  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpegErrorManager(errors);
  const auto startReading = [&] {
    jpeg_create_decompress(&info);
    source.at = 0;
    source.manager.next_input_byte = nullptr;
    source.manager.bytes_in_buffer = 0;
    info.src = &source.manager;
    return readHeader(info, errors);
  };
  // Data that ended early is what the user is told of, whatever went wrong after it.
  const auto end = [&](Outcome outcome) {
    jpeg_destroy_decompress(&info);
    result.outcome = errors.endsEarly ? Outcome::EndsEarly : outcome;
    return result;
  };

  if (!startReading()) {
    // libjpeg refuses a side over 65500 pixels before it gives the size; the frame header still
    // tells it, and such a picture is too large whatever else may be wrong with it.
    const QSize promised = frameSizeOf(descriptor);
    if (!promised.isEmpty() && !fitsPictureLimit(promised.width(), promised.height())) {
      result.size = promised;
      return end(Outcome::TooLarge);
    }
    return end(Outcome::Damaged);
  }
  result.size = QSize(int(info.image_width), int(info.image_height));
  if (!fitsPictureLimit(info.image_width, info.image_height))
    return end(Outcome::TooLarge);
  // Qt takes grey, colour and CMYK; anything else is checked only to tell a file whose data
  // ends early from a damaged one. A header that promises a picture far larger than its data
  // is checked before the picture is made, since asking for that much memory could fail; the
  // file is small then, and checked whole.
  const J_COLOR_SPACE coded = info.jpeg_color_space;
  const bool cmyk = coded == JCS_CMYK || coded == JCS_YCCK;
  const bool supported = cmyk || coded == JCS_GRAYSCALE || coded == JCS_YCbCr || coded == JCS_RGB;
  if (!supported || !dataCouldHold(fileSize, result.size)) {
    jpeg_destroy_decompress(&info);
    if (jpegDataEndsEarly(wholeFile(descriptor, fileSize))) {
      result.outcome = Outcome::EndsEarly;
      return result;
    }
    if (!supported) {
      result.outcome = Outcome::Damaged;
      return result;
    }
    if (!startReading())
      return end(Outcome::Damaged);
  }

  QImage picture = newPicture(result.size);
  if (picture.isNull())
    return end(Outcome::Damaged);
  if (cmyk)
    info.out_color_space = JCS_CMYK;
  else
    info.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  end(decodeInto(info, errors, picture.bits(), picture.bytesPerLine()) ? Outcome::Read
                                                                       : Outcome::Damaged);
  if (result.outcome == Outcome::Read)
    result.picture = std::move(picture);
  return result;
}

} // namespace platform
