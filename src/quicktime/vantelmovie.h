#pragma once

#include "quicktime/atommovie.h"
#include "quicktime/result.h"
#include "quicktime/vanteltrack.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace kelvory::quicktime {

// A stretch of a track's time, in the movie's time units.
struct VantelTimeRange {
  std::int64_t start = 0;
  std::int64_t duration = 0;
};

// A movie file opened for editing, the media plugin's way: calls never throw; a failed call leaves
// the movie as it was and is kept in lastError(), which callers may read or ignore.
class VantelMovie {
public:
  // create false: opens the movie file f for editing. create true: writes a new, empty movie to f.
  VantelMovie(const std::filesystem::path &f, bool create);
  // A movie held in memory, opened for editing as if read from f, which qtFlush writes.
  VantelMovie(AtomMovie movie, const std::filesystem::path &f);

  bool isOpen() const;
  const std::optional<Error> &lastError() const;

  // In the movie's time units.
  std::int64_t qtDuration() const;
  void setQtDuration(std::int64_t duration);

  int qtTracksCount() const;
  // Tracks are numbered from 0; a number the movie does not have gives an invalid track.
  VantelTrack qtTrack(int index) const;

  // Adds a copy of t (which may belong to another movie) as this movie's last track, with its
  // sample data copied into this file. Only the whole track (tmRange empty) and copy true are
  // supported.
  void qtInsertTrack(const VantelTrack &t, const std::optional<VantelTimeRange> &tmRange,
                     bool copy);

  // Writes the movie back to the file it was opened from, replacing it atomically.
  void qtFlush();

private:
  std::shared_ptr<detail::VantelState> state_;
};

} // namespace kelvory::quicktime
