#pragma once

#include "platform/base/folderitem.h"

#include <QString>

namespace platform {

// An installed layout (the executable in <prefix>/bin beside <prefix>/share/kelvory) counts as a
// bundle; its resources folder is <prefix>/share/kelvory. Both take the executable's folder, so
// that the application object and the export's template folder read a layout by the one rule,
// and a test can name a layout other than the running one.
bool isBundleAt(const QString &executableFolder);
FolderItem bundleResourceFolderAt(const QString &executableFolder);

} // namespace platform
