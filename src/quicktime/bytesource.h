#pragma once

#include "quicktime/bytes.h"
#include "quicktime/result.h"

#include <cstdint>
#include <filesystem>
#include <memory>

namespace kelvory::quicktime {

// Where a movie's bytes come from. Sample data is left here and copied only when a movie is
// written, so that opening a large movie to rename a track costs its header, not its media.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly into.size() bytes at offset, or fails.
  virtual Status read(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;

  static Result<std::shared_ptr<const ByteSource>> openFile(const std::filesystem::path &path);
  static std::shared_ptr<const ByteSource> fromBytes(Bytes bytes);
};

} // namespace kelvory::quicktime
