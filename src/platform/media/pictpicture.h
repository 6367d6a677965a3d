#pragma once

#include "platform/media/picturefile.h"

#include <QByteArray>

namespace platform::pict {

// True when the bytes begin like a QuickDraw picture, with or without the 512-byte header
// that files written on the Mac carry in front of it.
bool looksLikePict(const QByteArray &bytes);

// Decodes a QuickDraw picture: QuickTime-compressed JPEG ourselves, everything else with
// FFmpeg's qdraw decoder.
PictureFile decode(const QByteArray &bytes);

} // namespace platform::pict
