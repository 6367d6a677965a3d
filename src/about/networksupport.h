#pragma once

#include "platform/network/networkmodule.h"

#include <QString>

// The network module, loaded on the first call from beside the executable (or found in the
// process when the program links it). Nothing when it cannot be loaded, with the loader's
// reason in `reason`. It is tried once per process.
NetworkSupport *networkSupport(QString *reason = nullptr);

// What the user is told when the update check cannot run for want of the module.
QString networkSupportFailure(const QString &reason);
