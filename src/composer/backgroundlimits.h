#pragma once

#include "platform/picturedata/medialimits.h"

// The smallest background picture the image import accepts.
inline constexpr int kMinimumBackgroundWidth = 320;
inline constexpr int kMinimumBackgroundHeight = 240;

// The longest side of a picture the image import accepts: as many pixels as the limit allows at
// the smallest height. The inspector's number labels are wide enough for a number that long.
inline constexpr qint64 kLongestBackgroundSide =
    platform::kMaxPicturePixels / kMinimumBackgroundHeight;
