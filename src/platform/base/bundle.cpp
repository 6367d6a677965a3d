/*
 * A layout counts only when the executable's folder is named exactly bin and its resource folder
 * exists as a folder.
 */
#include "platform/base/bundle.h"

#include "buildinfo.h"

#include <QDir>

namespace platform {

bool isBundleAt(const QString &executableFolder) {
  return QDir(executableFolder).dirName() == QStringLiteral("bin") &&
         bundleResourceFolderAt(executableFolder).Directory();
}

FolderItem bundleResourceFolderAt(const QString &executableFolder) {
  // cleanPath folds the "../" away, so /usr/bin gives /usr/share followed by the build's share
  // folder name.
  return FolderItem::fromPath(QDir::cleanPath(
      QDir(executableFolder)
          .filePath(QStringLiteral("../") + QString::fromLatin1(buildinfo::kShareDir))));
}

} // namespace platform
