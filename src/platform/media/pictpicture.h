#pragma once

#include "platform/picturedata/pictheader.h"
#include "platform/picturedata/picturedata.h"

#include <QByteArray>

namespace platform::pict {

// Decodes a QuickDraw picture: QuickTime-compressed JPEG ourselves, everything else with
// FFmpeg's qdraw decoder.
PictureFile decode(const QByteArray &bytes);

} // namespace platform::pict
