/*
 * Gives access to one track of a shared movie by its index. Each accessor checks isValid() and
 * reaches the track through the state on every call, so an object always means whatever track sits
 * at that index now. An invalid track reads as defaults (an empty rectangle, an empty name, layer
 * 0, disabled) and ignores setters. When the movie's own setters fail, the error goes to the
 * state's last error.
 */
#include "quicktime/vanteltrack.h"

#include "quicktime/vantelstate.h"

namespace kelvory::quicktime {

VantelContainer::VantelContainer(std::shared_ptr<detail::VantelState> state, int index)
    : m_state(std::move(state)), m_index(index) {}

bool VantelContainer::isValid() const {
  // Valid while the movie is open and the index lies in [0, trackCount()); with 3 tracks that is
  // indices 0 to 2.
  return m_state && m_state->movie && m_index >= 0 && m_index < m_state->movie->trackCount();
}

VantelRect VantelContainer::qtBounds() const {
  if (!isValid())
    return {};
  const Rect bounds = m_state->movie->trackBounds(m_index);
  return {bounds.left, bounds.top, bounds.width, bounds.height};
}

void VantelContainer::qtDisplayProperties(const VantelGraphicsContext &gc) {
  if (!isValid())
    return;
  // The graphics context's rectangles are copied field by field into the movie's Rect.
  const auto rect = [](const VantelRect &r) { return Rect{r.left, r.top, r.width, r.height}; };
  if (auto mapped = m_state->movie->mapTrack(m_index, rect(gc.srcBounds), rect(gc.dstBounds));
      !mapped)
    m_state->record(mapped.error());
}

VantelTrack::VantelTrack(std::shared_ptr<detail::VantelState> state, int index)
    : VantelContainer(std::move(state), index) {}

std::string VantelTrack::qtTrackName() const {
  return isValid() ? m_state->movie->trackName(m_index) : std::string();
}

void VantelTrack::setQtTrackName(const std::string &name) {
  if (!isValid())
    return;
  if (auto named = m_state->movie->setTrackName(m_index, name); !named)
    m_state->record(named.error());
}

std::int16_t VantelTrack::qtTrackLayer() const {
  return isValid() ? m_state->movie->trackHeader(m_index).layer : 0;
}

void VantelTrack::setQtTrackLayer(std::int16_t layer) {
  if (!isValid())
    return;
  // Reads the header, changes one field and writes it back, so the rest of the track header is
  // kept.
  TrackHeader header = m_state->movie->trackHeader(m_index);
  header.layer = layer;
  m_state->movie->setTrackHeader(m_index, header);
}

bool VantelTrack::enabled() const {
  return isValid() && (m_state->movie->trackHeader(m_index).flags & TrackHeader::kEnabled) != 0;
}

void VantelTrack::setEnabled(bool enabled) {
  if (!isValid())
    return;
  TrackHeader header = m_state->movie->trackHeader(m_index);
  // Enabling sets kInMovie as well as kEnabled. Disabling clears kEnabled only, so the track keeps
  // its kInMovie flag.
  if (enabled)
    header.flags |= TrackHeader::kEnabled | TrackHeader::kInMovie;
  else
    header.flags &= ~TrackHeader::kEnabled;
  m_state->movie->setTrackHeader(m_index, header);
}

} // namespace kelvory::quicktime
