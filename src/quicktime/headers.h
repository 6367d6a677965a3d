#pragma once

#include "quicktime/bytes.h"
#include "quicktime/fourcc.h"
#include "quicktime/result.h"

#include <array>
#include <cstdint>
#include <string>

// Typed views of the header atoms the library edits. Each parses from an atom's payload and
// stores its fields back into that same payload, so bytes it does not model stay as they were.
namespace kelvory::quicktime {

// a b u / c d v / tx ty w: a, b, c, d, tx, ty in 16.16, u, v, w in 2.30.
struct Matrix {
  std::array<std::int32_t, 9> values{0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};

  static Matrix identity() { return {}; }
  static Matrix read(const std::uint8_t *p);
  void write(std::uint8_t *p) const;
  // Maps point (x, y) the QuickTime way: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
  void map(double x, double y, double &outX, double &outY) const;
  bool operator==(const Matrix &) const = default;
};

struct MovieHeader {
  std::uint8_t version = 0;
  std::uint32_t timeScale = 0;
  std::uint64_t duration = 0;
  std::uint32_t nextTrackId = 0;

  static Result<MovieHeader> parse(ByteView payload);
  void store(Bytes &payload) const;
  static Bytes make(std::uint32_t timeScale, std::uint64_t duration, std::uint32_t nextTrackId);
};

struct TrackHeader {
  static constexpr std::uint32_t kEnabled = 0x1;
  static constexpr std::uint32_t kInMovie = 0x2;
  static constexpr std::uint32_t kInPreview = 0x4;
  static constexpr std::uint32_t kInPoster = 0x8;

  std::uint8_t version = 0;
  std::uint32_t flags = 0;
  std::uint32_t trackId = 0;
  std::uint64_t duration = 0;
  std::int16_t layer = 0;
  Matrix matrix;
  double width = 0;
  double height = 0;

  static Result<TrackHeader> parse(ByteView payload);
  void store(Bytes &payload) const;
  static Bytes make(const TrackHeader &fields, std::uint16_t volume);
};

struct MediaHeader {
  std::uint8_t version = 0;
  std::uint32_t timeScale = 0;
  std::uint64_t duration = 0;

  static Result<MediaHeader> parse(ByteView payload);
  void store(Bytes &payload) const;
  static Bytes make(std::uint32_t timeScale, std::uint64_t duration);
};

struct HandlerReference {
  FourCC componentType = 0;
  FourCC subtype = 0;

  static Result<HandlerReference> parse(ByteView payload);
  static Bytes make(FourCC componentType, FourCC subtype, const std::string &name);
};

// Seconds since 1904, the epoch of every QuickTime time stamp.
std::uint32_t macTimeNow();

} // namespace kelvory::quicktime
