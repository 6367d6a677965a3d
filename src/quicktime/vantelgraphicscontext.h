#pragma once

#include "quicktime/vantelrect.h"

namespace kelvory::quicktime {

// A display mapping: what qtDisplayProperties maps srcBounds onto.
class VantelGraphicsContext {
public:
  VantelRect srcBounds;
  VantelRect dstBounds;
};

} // namespace kelvory::quicktime
