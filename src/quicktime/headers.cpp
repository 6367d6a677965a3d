/*
 * Parses, patches and builds the payloads of the movie, track and media headers and the handler
 * reference, along with the fixed-point matrix they embed. Each parse checks the payload length
 * for its version before reading, and fills only the fields this code edits. Each store writes
 * those fields back at the same offsets and leaves every other byte alone, so store needs a
 * payload at least as long as parse requires. The make functions build fresh version-0 payloads
 * stamped with macTimeNow.
 */
#include "quicktime/headers.h"

#include <cmath>
#include <ctime>

namespace kelvory::quicktime {

Matrix Matrix::read(const std::uint8_t *p) {
  Matrix m;
  for (std::size_t i = 0; i < m.values.size(); ++i)
    m.values[i] = std::int32_t(readU32(p + 4 * i));
  return m;
}

void Matrix::write(std::uint8_t *p) const {
  for (std::size_t i = 0; i < values.size(); ++i)
    writeU32(p + 4 * i, std::uint32_t(values[i]));
}

void Matrix::map(double x, double y, double &outX, double &outY) const {
  // Matrix entries are 16.16 fixed point, so 0x00010000 is 1.0. Entries 0, 1, 3 and 4 scale and
  // shear the point, and entries 6 and 7 add a translation.
  const auto fixed = [this](int i) { return values[std::size_t(i)] / 65536.0; };
  outX = fixed(0) * x + fixed(3) * y + fixed(6);
  outY = fixed(1) * x + fixed(4) * y + fixed(7);
}

namespace {

std::int32_t toFixed(double value) {
  const double scaled = std::round(value * 65536.0);
  // The negated comparisons also catch NaN, which becomes INT32_MIN. For example, 1.5 becomes
  // 98304, and 40000.0 clamps to INT32_MAX.
  if (!(scaled > -2147483648.0))
    return INT32_MIN;
  if (!(scaled < 2147483647.0))
    return INT32_MAX;
  return std::int32_t(scaled);
}

// Fails as Truncated with both sizes, such as "movie header is 60 bytes, needs 100".
Status needs(ByteView payload, std::size_t size, const char *what) {
  if (payload.size() < size)
    return fail(ErrorKind::Truncated, std::string(what) + " is " + std::to_string(payload.size()) +
                                          " bytes, needs " + std::to_string(size));
  return {};
}

} // namespace

Result<MovieHeader> MovieHeader::parse(ByteView payload) {
  if (auto r = needs(payload, 4, "movie header"); !r)
    return r.error();
  MovieHeader h;
  h.version = payload[0];
  const std::uint8_t *p = payload.data();
  // Version 1 widens the creation time, modification time and duration to 64 bits. That moves the
  // time scale from 12 to 20 and the next track ID from 96 to 108.
  if (h.version == 1) {
    if (auto r = needs(payload, 112, "movie header"); !r)
      return r.error();
    h.timeScale = readU32(p + 20);
    h.duration = readU64(p + 24);
    h.nextTrackId = readU32(p + 108);
  } else {
    if (auto r = needs(payload, 100, "movie header"); !r)
      return r.error();
    h.timeScale = readU32(p + 12);
    h.duration = readU32(p + 16);
    h.nextTrackId = readU32(p + 96);
  }
  return h;
}

void MovieHeader::store(Bytes &payload) const {
  std::uint8_t *p = payload.data();
  if (version == 1) {
    writeU32(p + 20, timeScale);
    writeU64(p + 24, duration);
    writeU32(p + 108, nextTrackId);
  } else {
    writeU32(p + 12, timeScale);
    // A version-0 header holds only 32 bits of duration, so larger values are clamped to
    // 0xFFFFFFFF instead of wrapping.
    writeU32(p + 16, std::uint32_t(std::min<std::uint64_t>(duration, 0xFFFFFFFFu)));
    writeU32(p + 96, nextTrackId);
  }
}

Bytes MovieHeader::make(std::uint32_t timeScale, std::uint64_t duration,
                        std::uint32_t nextTrackId) {
  Bytes b;
  const std::uint32_t now = macTimeNow();
  appendU32(b, 0);
  appendU32(b, now);
  appendU32(b, now);
  appendU32(b, timeScale);
  appendU32(b, std::uint32_t(duration));
  appendU32(b, 0x00010000); // rate 1.0
  appendU16(b, 0x0100);     // full volume
  appendZeros(b, 10);
  Bytes matrix(36);
  Matrix::identity().write(matrix.data());
  appendBytes(b, matrix);
  appendZeros(b, 24); // preview, poster, selection and current times
  // This field lands at offset 96, making the payload 100 bytes, the least parse accepts for
  // version 0.
  appendU32(b, nextTrackId);
  return b;
}

Result<TrackHeader> TrackHeader::parse(ByteView payload) {
  if (auto r = needs(payload, 4, "track header"); !r)
    return r.error();
  TrackHeader h;
  const std::uint8_t *p = payload.data();
  h.version = p[0];
  // Flags are the low 24 bits of the first word, below the version byte.
  h.flags = readU32(p) & 0xFFFFFF;
  // In version 1 both times and the duration grow by 4 bytes each, so fields after the duration
  // sit 12 bytes later. The track ID moves by only 8, from 12 to 20, because it follows just the
  // two times.
  const std::size_t shift = h.version == 1 ? 12 : 0;
  if (auto r = needs(payload, 84 + shift, "track header"); !r)
    return r.error();
  h.trackId = readU32(p + (h.version == 1 ? 20 : 12));
  h.duration = h.version == 1 ? readU64(p + 28) : readU32(p + 20);
  h.layer = std::int16_t(readU16(p + 32 + shift));
  h.matrix = Matrix::read(p + 40 + shift);
  // Width and height are 16.16 fixed point; 0x01400000 reads as 320.0.
  h.width = std::int32_t(readU32(p + 76 + shift)) / 65536.0;
  h.height = std::int32_t(readU32(p + 80 + shift)) / 65536.0;
  return h;
}

void TrackHeader::store(Bytes &payload) const {
  std::uint8_t *p = payload.data();
  const std::size_t shift = version == 1 ? 12 : 0;
  // The version byte and the 24 flag bits share the first word, so both are written together.
  writeU32(p, (std::uint32_t(version) << 24) | (flags & 0xFFFFFF));
  if (version == 1) {
    writeU32(p + 20, trackId);
    writeU64(p + 28, duration);
  } else {
    writeU32(p + 12, trackId);
    writeU32(p + 20, std::uint32_t(std::min<std::uint64_t>(duration, 0xFFFFFFFFu)));
  }
  writeU16(p + 32 + shift, std::uint16_t(layer));
  matrix.write(p + 40 + shift);
  // Rewriting the size from a double would change bytes nobody edited; keep them when unchanged.
  if (std::int32_t(readU32(p + 76 + shift)) / 65536.0 != width)
    writeU32(p + 76 + shift, std::uint32_t(toFixed(width)));
  if (std::int32_t(readU32(p + 80 + shift)) / 65536.0 != height)
    writeU32(p + 80 + shift, std::uint32_t(toFixed(height)));
}

Bytes TrackHeader::make(const TrackHeader &fields, std::uint16_t volume) {
  // Starts from 84 zero bytes, the version-0 size, and presets the times, volume and size. For a
  // width or height that 16.16 represents exactly, the bytes then already match, so store leaves
  // them.
  Bytes b(84, 0);
  const std::uint32_t now = macTimeNow();
  writeU32(b.data() + 4, now);
  writeU32(b.data() + 8, now);
  writeU16(b.data() + 36, volume);
  writeU32(b.data() + 76, std::uint32_t(toFixed(fields.width)));
  writeU32(b.data() + 80, std::uint32_t(toFixed(fields.height)));
  TrackHeader copy = fields;
  // Forced to 0 because the 84-byte buffer has only room for the version-0 layout.
  copy.version = 0;
  copy.store(b);
  return b;
}

Result<MediaHeader> MediaHeader::parse(ByteView payload) {
  if (auto r = needs(payload, 4, "media header"); !r)
    return r.error();
  MediaHeader h;
  h.version = payload[0];
  const std::uint8_t *p = payload.data();
  // Version 1 needs 32 bytes, since its 64-bit duration ends there. Version 0 needs 20, where its
  // 32-bit duration ends.
  if (h.version == 1) {
    if (auto r = needs(payload, 32, "media header"); !r)
      return r.error();
    h.timeScale = readU32(p + 20);
    h.duration = readU64(p + 24);
  } else {
    if (auto r = needs(payload, 20, "media header"); !r)
      return r.error();
    h.timeScale = readU32(p + 12);
    h.duration = readU32(p + 16);
  }
  return h;
}

void MediaHeader::store(Bytes &payload) const {
  std::uint8_t *p = payload.data();
  if (version == 1) {
    writeU32(p + 20, timeScale);
    writeU64(p + 24, duration);
  } else {
    writeU32(p + 12, timeScale);
    writeU32(p + 16, std::uint32_t(std::min<std::uint64_t>(duration, 0xFFFFFFFFu)));
  }
}

Bytes MediaHeader::make(std::uint32_t timeScale, std::uint64_t duration) {
  Bytes b;
  const std::uint32_t now = macTimeNow();
  appendU32(b, 0);
  appendU32(b, now);
  appendU32(b, now);
  appendU32(b, timeScale);
  appendU32(b, std::uint32_t(duration));
  appendU16(b, 0); // language
  appendU16(b, 0); // quality
  // The built payload is 24 bytes: five words, then language and quality.
  return b;
}

Result<HandlerReference> HandlerReference::parse(ByteView payload) {
  if (auto r = needs(payload, 12, "handler reference"); !r)
    return r.error();
  // The component type and subtype follow the version and flags word; the name isn't read.
  return HandlerReference{readU32(payload.data() + 4), readU32(payload.data() + 8)};
}

Bytes HandlerReference::make(FourCC componentType, FourCC subtype, const std::string &name) {
  Bytes b;
  appendU32(b, 0);
  appendU32(b, componentType);
  appendU32(b, subtype);
  appendU32(b, 0);
  appendU32(b, 0);
  appendU32(b, 0);
  // QuickTime's handler name is a Pascal string.
  const std::size_t length = std::min<std::size_t>(name.size(), 255);
  appendU8(b, std::uint8_t(length));
  appendText(b, std::string_view(name).substr(0, length));
  return b;
}

std::uint32_t macTimeNow() {
  // Adds a fixed offset to the Unix clock and keeps only the low 32 bits, so a larger sum wraps
  // instead of failing.
  return std::uint32_t(std::uint64_t(std::time(nullptr)) + 2082844800ull);
}

} // namespace kelvory::quicktime
