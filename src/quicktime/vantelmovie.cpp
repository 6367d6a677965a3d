/*
 * Wraps an AtomMovie in a shared VantelState, so the movie and every track taken from it see the
 * same movie and the same last error. The editing calls return at once on a closed movie and turn
 * a failed Result into a recorded error instead of throwing. Nothing reaches the file until
 * qtFlush saves it.
 */
#include "quicktime/vantelmovie.h"

#include "quicktime/vantelstate.h"

namespace kelvory::quicktime {

// When creating or opening fails, movie stays empty, so isOpen is false and the editing calls
// return at once; the cause is kept in lastError.
VantelMovie::VantelMovie(const std::filesystem::path &f, bool create)
    : state_(std::make_shared<detail::VantelState>()) {
  state_->file = f;
  if (create) {
    AtomMovie movie = AtomMovie::create();
    if (auto saved = movie.save(f); !saved) {
      state_->record(saved.error());
      return;
    }
    // The new movie is kept only after it was written, so a movie that could not be saved is never
    // held open.
    state_->movie = std::move(movie);
    return;
  }
  auto opened = AtomMovie::open(f);
  if (!opened) {
    state_->record(opened.error());
    return;
  }
  state_->movie = std::move(*opened);
}

VantelMovie::VantelMovie(AtomMovie movie, const std::filesystem::path &f)
    : state_(std::make_shared<detail::VantelState>()) {
  state_->file = f;
  state_->movie = std::move(movie);
}

bool VantelMovie::isOpen() const { return state_->movie.has_value(); }

const std::optional<Error> &VantelMovie::lastError() const { return state_->lastError; }

// A closed movie reports 0, the same as an open movie of no length.
std::int64_t VantelMovie::qtDuration() const {
  return isOpen() ? std::int64_t(state_->movie->duration()) : 0;
}

void VantelMovie::setQtDuration(std::int64_t duration) {
  if (!isOpen())
    return;
  if (duration < 0) {
    state_->record(fail(ErrorKind::BadRequest, "a movie cannot last less than nothing"));
    return;
  }
  state_->movie->setDuration(std::uint64_t(duration));
}

int VantelMovie::qtTracksCount() const { return isOpen() ? state_->movie->trackCount() : 0; }

// The track is built before it is checked, so a number out of range, or any number on a closed
// movie, still gives a track object; that track fails isValid and BadRequest is recorded.
VantelTrack VantelMovie::qtTrack(int index) const {
  VantelTrack track(state_, index);
  if (!track.isValid())
    state_->record(fail(ErrorKind::BadRequest, "the movie has no track " + std::to_string(index)));
  return track;
}

void VantelMovie::qtInsertTrack(const VantelTrack &t, const std::optional<VantelTimeRange> &tmRange,
                                bool copy) {
  if (!isOpen())
    return;
  if (!t.isValid()) {
    state_->record(fail(ErrorKind::BadRequest, "no track to insert"));
    return;
  }
  // A time range, or copy false, is refused before anything in either movie changes.
  if (tmRange || !copy) {
    state_->record(fail(ErrorKind::Unsupported, "only a copy of a whole track can be inserted"));
    return;
  }
  // Copy from a snapshot: the source may be this very movie, which the insertion changes.
  const AtomMovie source = *t.state_->movie;
  if (auto inserted = state_->movie->insertTrackCopy(source, t.index()); !inserted)
    state_->record(inserted.error());
}

void VantelMovie::qtFlush() {
  if (!isOpen())
    return;
  if (auto saved = state_->movie->save(state_->file); !saved)
    state_->record(saved.error());
}

} // namespace kelvory::quicktime
