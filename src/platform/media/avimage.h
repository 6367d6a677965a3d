#pragma once

#include "platform/media/avhandles.h"

#include <QImage>

namespace platform::av {

// Converts a decoded frame to a 32-bit picture of the given size, scaling when the size differs
// from the frame's (non-square pixels). The scaler is kept by the caller between frames.
// Returns a null picture when the frame cannot be converted. A picture of an earlier call that
// nobody else holds (`reuse`) is written over rather than a new one made.
QImage frameToImage(const AVFrame &frame, int width, int height, SwsContext *&scaler,
                    QImage reuse = {});

} // namespace platform::av
