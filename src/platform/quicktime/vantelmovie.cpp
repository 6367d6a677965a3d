/*
 * Wraps a Movie in a VantelState that every VantelTrack taken from it shares, so a change made
 * through a track shows in the movie, and the other way round. No method throws or returns a
 * failure. Each one records the error in the state, where lastError() reads it back, and does
 * nothing when no movie is open. A movie is held only after it has been opened, or created and
 * saved. qtFlush saves it back to the path given at construction.
 */
#include "quicktime/vantelmovie.h"

#include "quicktime/vantelstate.h"

namespace kelvory::quicktime {

VantelMovie::VantelMovie(const std::filesystem::path &f, bool create)
    : m_state(std::make_shared<detail::VantelState>()) {
  m_state->file = f;
  if (create) {
    // A created movie is saved at once, so the file exists as soon as the object does. A failed
    // save leaves no movie held, and isOpen() stays false.
    Movie movie = Movie::create();
    if (auto saved = movie.save(f); !saved) {
      m_state->record(saved.error());
      return;
    }
    // save() has already replaced this movie with the one read back from the file.
    m_state->movie = std::move(movie);
    return;
  }
  auto opened = Movie::open(f);
  if (!opened) {
    m_state->record(opened.error());
    return;
  }
  m_state->movie = std::move(*opened);
}

bool VantelMovie::isOpen() const { return m_state->movie.has_value(); }

const std::optional<Error> &VantelMovie::lastError() const { return m_state->lastError; }

std::int64_t VantelMovie::qtDuration() const {
  return isOpen() ? std::int64_t(m_state->movie->duration()) : 0;
}

void VantelMovie::setQtDuration(std::int64_t duration) {
  if (!isOpen())
    return;
  if (duration < 0) {
    m_state->record(fail(ErrorKind::BadRequest, "a movie cannot last less than nothing"));
    return;
  }
  m_state->movie->setDuration(std::uint64_t(duration));
}

int VantelMovie::qtTracksCount() const { return isOpen() ? m_state->movie->trackCount() : 0; }

VantelTrack VantelMovie::qtTrack(int index) const {
  // The track is returned even when the index names no track. Its accessors then do nothing, so
  // callers check isValid().
  VantelTrack track(m_state, index);
  if (!track.isValid())
    m_state->record(fail(ErrorKind::BadRequest, "the movie has no track " + std::to_string(index)));
  return track;
}

void VantelMovie::qtInsertTrack(const VantelTrack &t, const std::optional<VantelTimeRange> &tmRange,
                                bool copy) {
  if (!isOpen())
    return;
  if (!t.isValid()) {
    m_state->record(fail(ErrorKind::BadRequest, "no track to insert"));
    return;
  }
  // A time range or an insertion that does not copy is refused before anything changes.
  if (tmRange || !copy) {
    m_state->record(fail(ErrorKind::Unsupported, "only a copy of a whole track can be inserted"));
    return;
  }
  // Copy from a snapshot: the source may be this very movie, which the insertion changes.
  const Movie source = *t.m_state->movie;
  if (auto inserted = m_state->movie->insertTrackCopy(source, t.index()); !inserted)
    m_state->record(inserted.error());
}

void VantelMovie::qtFlush() {
  if (!isOpen())
    return;
  if (auto saved = m_state->movie->save(m_state->file); !saved)
    m_state->record(saved.error());
}

} // namespace kelvory::quicktime
