#pragma once

#include <QByteArray>

#include <optional>

// Where a QuickDraw picture starts in a file. Apart from the decoder, so that telling a PICT
// file from others needs none of the libraries that decode it.

namespace platform::pict {

// A Mac file keeps 512 bytes of application data in front of the picture itself.
constexpr qsizetype kFileHeaderSize = 512;

// The picture record: its size word, its frame rectangle, then the version opcode.
constexpr qsizetype kFrameOffset = 2;
constexpr qsizetype kVersionOffset = 10;

// Big-endian reads that never run past the end: a damaged file reads as zeroes there, and the
// bounds checks around them turn that into an error.
class Reader {
public:
  explicit Reader(const QByteArray &bytes) : bytes_(bytes) {}

  bool has(qsizetype at, qsizetype count) const {
    return at >= 0 && count >= 0 && count <= bytes_.size() && at <= bytes_.size() - count;
  }
  quint16 u16(qsizetype at) const {
    if (!has(at, 2))
      return 0;
    return static_cast<quint16>((byte(at) << 8) | byte(at + 1));
  }
  qint16 s16(qsizetype at) const { return static_cast<qint16>(u16(at)); }
  quint32 u32(qsizetype at) const { return (static_cast<quint32>(u16(at)) << 16) | u16(at + 2); }

private:
  quint8 byte(qsizetype at) const { return static_cast<quint8>(bytes_[at]); }
  const QByteArray &bytes_;
};

inline bool versionAt(const Reader &reader, qsizetype picture) {
  const qsizetype at = picture + kVersionOffset;
  return reader.u16(at) == 0x1101 || (reader.u16(at) == 0x0011 && reader.u16(at + 2) == 0x02FF);
}

inline std::optional<qsizetype> pictureStart(const QByteArray &bytes) {
  const Reader reader(bytes);
  if (versionAt(reader, kFileHeaderSize))
    return kFileHeaderSize;
  if (versionAt(reader, 0))
    return 0;
  return std::nullopt;
}

// True when the bytes begin like a QuickDraw picture, with or without the 512-byte header
// that files written on the Mac carry in front of it.
inline bool looksLikePict(const QByteArray &bytes) { return pictureStart(bytes).has_value(); }

} // namespace platform::pict
