#pragma once

#include <cstdint>
#include <string>

namespace kelvory::quicktime {

using FourCC = std::uint32_t;

constexpr FourCC fourcc(const char (&text)[5]) {
  return (FourCC(std::uint8_t(text[0])) << 24) | (FourCC(std::uint8_t(text[1])) << 16) |
         (FourCC(std::uint8_t(text[2])) << 8) | FourCC(std::uint8_t(text[3]));
}

// Sprite property atoms use small integers as their type; those print as numbers.
inline std::string fourccText(FourCC code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E)
      return std::to_string(code);
    text += c;
  }
  return text;
}

} // namespace kelvory::quicktime
