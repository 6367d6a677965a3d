#pragma once

#include <QString>

namespace platform {

// The application's optional parts (movies, the network) are shared libraries of their own,
// loaded the first time the user needs them rather than at start-up. Each hands out what it
// offers by one extern "C" function, its factory, taking no argument.

// The factory `factory` of the module `fileName`: found in the process when the program links
// the module (the tests), otherwise loaded from beside the executable. Nothing when the module
// cannot be loaded, with the loader's reason in `reason`.
void *moduleFactory(const char *fileName, const char *factory, QString *reason);

// The factory `factory` of the module at `file`, loaded if it is not yet. A module whose
// factory was found stays loaded: what it hands out lives in it.
void *loadModuleFactory(const QString &file, const char *factory, QString *reason);

} // namespace platform
