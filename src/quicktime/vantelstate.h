#pragma once

#include "quicktime/atommovie.h"
#include "quicktime/result.h"

#include <filesystem>
#include <optional>

namespace kelvory::quicktime::detail {

// What a VantelMovie and the tracks taken from it share: the movie and the last failure.
struct VantelState {
  std::optional<AtomMovie> movie;
  std::filesystem::path file;
  std::optional<Error> lastError;

  void record(const Error &error) { lastError = error; }
};

} // namespace kelvory::quicktime::detail
