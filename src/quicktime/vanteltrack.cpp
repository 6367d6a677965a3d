/*
 * Implements a track as the shared VantelState plus a track number. isValid is checked on every
 * call, so each getter gives an empty value and each setter does nothing when it fails. Where the
 * movie's call returns a Result, a failure is recorded in the shared lastError.
 */
#include "quicktime/vanteltrack.h"

#include "quicktime/vantelstate.h"

namespace kelvory::quicktime {

VantelContainer::VantelContainer(std::shared_ptr<detail::VantelState> state, int index)
    : state_(std::move(state)), index_(index) {}

bool VantelContainer::isValid() const {
  // The track holds only a number into the shared movie's track list, so validity is checked
  // against the current track count on each call.
  return state_ && state_->movie && index_ >= 0 && index_ < state_->movie->trackCount();
}

VantelRect VantelContainer::qtBounds() const {
  if (!isValid())
    return {};
  const Rect bounds = state_->movie->trackBounds(index_);
  return {bounds.left, bounds.top, bounds.width, bounds.height};
}

void VantelContainer::qtDisplayProperties(const VantelGraphicsContext &gc) {
  if (!isValid())
    return;
  // Copies the plugin rectangle into the movie's Rect field by field; both are left, top, width,
  // height.
  const auto rect = [](const VantelRect &r) { return Rect{r.left, r.top, r.width, r.height}; };
  if (auto mapped = state_->movie->mapTrack(index_, rect(gc.srcBounds), rect(gc.dstBounds));
      !mapped)
    state_->record(mapped.error());
}

VantelTrack::VantelTrack(std::shared_ptr<detail::VantelState> state, int index)
    : VantelContainer(std::move(state), index) {}

std::string VantelTrack::qtTrackName() const {
  return isValid() ? state_->movie->trackName(index_) : std::string();
}

void VantelTrack::setQtTrackName(const std::string &name) {
  if (!isValid())
    return;
  if (auto named = state_->movie->setTrackName(index_, name); !named)
    state_->record(named.error());
}

std::int16_t VantelTrack::qtTrackLayer() const {
  return isValid() ? state_->movie->trackHeader(index_).layer : 0;
}

void VantelTrack::setQtTrackLayer(std::int16_t layer) {
  if (!isValid())
    return;
  // The whole TrackHeader is read, changed and written back, so its other fields keep their
  // values.
  TrackHeader header = state_->movie->trackHeader(index_);
  header.layer = layer;
  state_->movie->setTrackHeader(index_, header);
}

bool VantelTrack::enabled() const {
  return isValid() && (state_->movie->trackHeader(index_).flags & TrackHeader::kEnabled) != 0;
}

void VantelTrack::setEnabled(bool enabled) {
  if (!isValid())
    return;
  TrackHeader header = state_->movie->trackHeader(index_);
  // Enabling also sets kInMovie, while disabling clears only kEnabled and leaves kInMovie as it
  // was.
  if (enabled)
    header.flags |= TrackHeader::kEnabled | TrackHeader::kInMovie;
  else
    header.flags &= ~TrackHeader::kEnabled;
  state_->movie->setTrackHeader(index_, header);
}

} // namespace kelvory::quicktime
