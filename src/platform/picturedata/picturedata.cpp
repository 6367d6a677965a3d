#include "platform/picturedata/picturedata.h"

#include "platform/picturedata/jpegerrors.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

// ---- JPEG ----------------------------------------------------------------------------------

// Decodes at an eighth of the size: every bit of the coded data is still read, but the
// pixels cost next to nothing, so even a header that claims a huge picture is cheap to check.
// Kept apart from the caller so that nothing the caller reads lives across the setjmp.
void decodeAtAnEighth(jpeg_decompress_struct &info, JpegErrors &errors, const QByteArray &jpeg) {
  if (setjmp(errors.failed))
    return;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()),
               static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.scale_num = 1;
  info.scale_denom = 8;
  info.dct_method = JDCT_IFAST;
  info.do_fancy_upsampling = FALSE;
  info.do_block_smoothing = FALSE;
  jpeg_start_decompress(&info);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * info.output_components, 1);
  while (!errors.endsEarly && info.output_scanline < info.output_height)
    jpeg_read_scanlines(&info, row, 1);
  if (!errors.endsEarly)
    jpeg_finish_decompress(&info); // reads on to the end-of-image marker
}

// ---- GIF -----------------------------------------------------------------------------------

// The bytes of an image's data sub-blocks, read as one run of LZW codes, least significant bit
// first.
class SubBlockBits {
public:
  SubBlockBits(const QByteArray &bytes, qsizetype at) : bytes_(bytes), at_(at) {}

  // The next code of `width` bits, or -1 once the data has ended.
  int code(int width) {
    while (held_ < width) {
      const int next = nextByte();
      if (next < 0)
        return -1;
      bits_ |= static_cast<quint32>(next) << held_;
      held_ += 8;
    }
    const int code = static_cast<int>(bits_ & ((1u << width) - 1));
    bits_ >>= width;
    held_ -= width;
    return code;
  }

private:
  int nextByte() {
    if (left_ == 0) {
      if (at_ >= bytes_.size())
        return -1;
      left_ = static_cast<quint8>(bytes_[at_++]);
      if (left_ == 0) // the terminator: the image's data ends here
        return -1;
    }
    if (at_ >= bytes_.size())
      return -1;
    --left_;
    return static_cast<quint8>(bytes_[at_++]);
  }

  const QByteArray &bytes_;
  qsizetype at_;
  int left_ = 0; // bytes left in the current sub-block
  quint32 bits_ = 0;
  int held_ = 0;
};

// Counts the pixels the LZW data gives, without building them: a code stands for as many
// pixels as the string it names, and a new string is one longer than the one before it.
bool lzwEndsEarly(const QByteArray &bytes, qsizetype at, int minimumCodeSize, qint64 pixels) {
  if (minimumCodeSize < 1 || minimumCodeSize > 11)
    return false; // not a GIF the decoder reads at all; it says so itself
  constexpr int kMaxCodes = 4096;
  const int clear = 1 << minimumCodeSize;
  const int end = clear + 1;
  std::array<quint16, kMaxCodes> length{};
  for (int i = 0; i < clear; ++i)
    length[i] = 1;

  SubBlockBits bits(bytes, at);
  int width = minimumCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  qint64 count = 0;
  while (count < pixels) {
    const int code = bits.code(width);
    if (code < 0 || code == end)
      return true;
    if (code == clear) {
      width = minimumCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    int stringLength;
    if (code < next && length[code] != 0)
      stringLength = length[code];
    else if (code == next && previous >= 0)
      stringLength = length[previous] + 1; // the string being defined by this very code
    else
      return true; // a code that names nothing: the decoder stops there
    if (previous >= 0 && next < kMaxCodes) {
      length[next] = static_cast<quint16>(length[previous] + 1);
      ++next;
      if (next == (1 << width) && width < 12)
        ++width;
    }
    count += stringLength;
    previous = code;
  }
  return false;
}

quint8 byteAt(const QByteArray &bytes, qsizetype at) { return static_cast<quint8>(bytes[at]); }

int colourTableSize(quint8 flags) { return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0; }

} // namespace

bool jpegDataEndsEarly(const QByteArray &jpeg) {
  jpeg_decompress_struct info;
  JpegErrors errors;
  info.err = jpegErrorManager(errors);
  jpeg_create_decompress(&info);
  decodeAtAnEighth(info, errors, jpeg);
  jpeg_destroy_decompress(&info);
  return errors.endsEarly;
}

QSize jpegFrameSize(const std::function<bool(qint64 at, uchar *into, qsizetype count)> &read) {
  uchar bytes[7];
  if (!read(0, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8)
    return {};
  qint64 at = 2;
  for (;;) {
    if (!read(at, bytes, 2) || bytes[0] != 0xFF)
      return {};
    // A marker may be preceded by any number of fill bytes.
    uchar marker = bytes[1];
    ++at;
    while (marker == 0xFF) {
      if (!read(++at, &marker, 1))
        return {};
    }
    ++at;
    const bool standalone = marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
    if (standalone)
      continue;
    // The end of the image, or the first scan: no frame header came before it.
    if (marker == 0xD9 || marker == 0xDA)
      return {};
    if (!read(at, bytes, 2))
      return {};
    const int length = (bytes[0] << 8) | bytes[1];
    // SOF0 to SOF15, less DHT (C4), JPG (C8) and DAC (CC): length, precision, height, width.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7 || !read(at, bytes, 7))
        return {};
      return QSize((bytes[5] << 8) | bytes[6], (bytes[3] << 8) | bytes[4]);
    }
    if (length < 2)
      return {};
    at += length;
  }
}

QSize jpegFrameSize(const QByteArray &jpeg) {
  return jpegFrameSize([&jpeg](qint64 at, uchar *into, qsizetype count) {
    if (at < 0 || at + count > jpeg.size())
      return false;
    std::memcpy(into, jpeg.constData() + at, std::size_t(count));
    return true;
  });
}

bool gifDataEndsEarly(const QByteArray &gif) {
  // Signature and version, then the logical screen: its size, flags, background, aspect.
  constexpr qsizetype kScreenEnd = 13;
  if (gif.size() < kScreenEnd)
    return true;
  qsizetype at = kScreenEnd + colourTableSize(byteAt(gif, 10));
  for (;;) {
    if (at >= gif.size())
      return true;
    switch (byteAt(gif, at)) {
    case 0x21: // an extension: its label, then sub-blocks up to an empty one
      at += 2;
      for (;;) {
        if (at >= gif.size())
          return true;
        const quint8 size = byteAt(gif, at++);
        if (size == 0)
          break;
        at += size;
      }
      break;
    case 0x2C: { // the first image: position, size, flags, then its LZW data
      if (at + 10 > gif.size())
        return true;
      const qint64 width = byteAt(gif, at + 5) | (byteAt(gif, at + 6) << 8);
      const qint64 height = byteAt(gif, at + 7) | (byteAt(gif, at + 8) << 8);
      at += 10 + colourTableSize(byteAt(gif, at + 9));
      if (at >= gif.size())
        return true;
      const int minimumCodeSize = byteAt(gif, at);
      return lzwEndsEarly(gif, at + 1, minimumCodeSize, width * height);
    }
    default: // the trailer before any image, or a block no GIF has: the decoder's to judge
      return false;
    }
  }
}

} // namespace platform
