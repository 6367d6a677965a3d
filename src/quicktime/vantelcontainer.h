#pragma once

#include "quicktime/vantelgraphicscontext.h"
#include "quicktime/vantelrect.h"

#include <memory>

namespace kelvory::quicktime {

namespace detail {
struct VantelState;
}

// Something of a movie that is displayed in a rectangle; in this library, a track.
class VantelContainer {
public:
  // The track's rectangle through its matrix, in movie coordinates.
  VantelRect qtBounds() const;
  // Sets the track matrix to the one mapping gc.srcBounds onto gc.dstBounds.
  void qtDisplayProperties(const VantelGraphicsContext &gc);

  // False for a track asked for by a number the movie does not have; every call on it does nothing.
  bool isValid() const;
  explicit operator bool() const { return isValid(); }

protected:
  VantelContainer() = default;
  VantelContainer(std::shared_ptr<detail::VantelState> state, int index);

  std::shared_ptr<detail::VantelState> state_;
  int index_ = -1;
};

} // namespace kelvory::quicktime
