#pragma once

#include "platform/media/mediamodule.h"

#include <QString>

namespace platform {

// The media module, loaded on the first call from beside the executable (or found in the
// process when the program links it). Nothing when it cannot be loaded, with the loader's
// reason in `reason`. It is tried once per process.
MediaSupport *mediaSupport(QString *reason = nullptr);

// What the user is told when a movie cannot be opened for want of the module.
QString mediaSupportFailure(const QString &reason);

} // namespace platform
