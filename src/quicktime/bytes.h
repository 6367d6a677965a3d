/*
 * Big-endian readers and writers for 16-, 32- and 64-bit integers, used in two ways. The write
 * functions overwrite bytes already present at a raw pointer. The append functions grow a Bytes
 * vector at its end, most significant byte first.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Big-endian access to atom payloads. Callers check lengths first; these never do.
namespace kelvory::quicktime {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// p[0] is promoted to int before the shift, so its 8 bits are not lost before the cast back to 16
// bits.
inline std::uint16_t readU16(const std::uint8_t *p) { return std::uint16_t((p[0] << 8) | p[1]); }

inline std::uint32_t readU32(const std::uint8_t *p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
         std::uint32_t(p[3]);
}

inline std::uint64_t readU64(const std::uint8_t *p) {
  // The 64-bit forms are built from two 32-bit halves, high half first, so bytes 00 00 00 01 00 00
  // 00 02 read as 0x0000000100000002.
  return (std::uint64_t(readU32(p)) << 32) | readU32(p + 4);
}

inline void writeU16(std::uint8_t *p, std::uint16_t v) {
  p[0] = std::uint8_t(v >> 8);
  p[1] = std::uint8_t(v);
}

inline void writeU32(std::uint8_t *p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}

inline void writeU64(std::uint8_t *p, std::uint64_t v) {
  writeU32(p, std::uint32_t(v >> 32));
  writeU32(p + 4, std::uint32_t(v));
}

inline void appendU8(Bytes &out, std::uint8_t v) { out.push_back(v); }

inline void appendU16(Bytes &out, std::uint16_t v) {
  out.push_back(std::uint8_t(v >> 8));
  out.push_back(std::uint8_t(v));
}

inline void appendU32(Bytes &out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

inline void appendU64(Bytes &out, std::uint64_t v) {
  appendU32(out, std::uint32_t(v >> 32));
  appendU32(out, std::uint32_t(v));
}

inline void appendBytes(Bytes &out, ByteView bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

inline void appendText(Bytes &out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Pads with count zero bytes; a count of 0 leaves out unchanged.
inline void appendZeros(Bytes &out, std::size_t count) { out.insert(out.end(), count, 0); }

} // namespace kelvory::quicktime
