#pragma once

#include "quicktime/vantelcontainer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelvory::quicktime {

class VantelMovie;

// A track of a VantelMovie, by its number from 0. Changes reach the file at VantelMovie::qtFlush.
class VantelTrack : public VantelContainer {
public:
  VantelTrack() = default;

  // The raw characters of the track's user-data name.
  std::string qtTrackName() const;
  void setQtTrackName(const std::string &name);

  // Lower layers are drawn in front.
  std::int16_t qtTrackLayer() const;
  void setQtTrackLayer(std::int16_t layer);

  bool enabled() const;
  void setEnabled(bool enabled);

  int index() const { return index_; }

private:
  friend class VantelMovie;
  VantelTrack(std::shared_ptr<detail::VantelState> state, int index);
};

} // namespace kelvory::quicktime
