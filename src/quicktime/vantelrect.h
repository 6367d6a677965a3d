#pragma once

namespace kelvory::quicktime {

// A rectangle of the media plugin, in pixels.
class VantelRect {
public:
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;

  bool operator==(const VantelRect &) const = default;
};

} // namespace kelvory::quicktime
