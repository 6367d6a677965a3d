#include "export/core/templatefolder.h"

#include "platform/base/bundle.h"
#include "platform/base/runsetting.h"

#include <QCoreApplication>
#include <QDir>

namespace exporter {

namespace {

platform::RunSetting<QString> folderSetting;

} // namespace

QString templateFolder(const QString &applicationDirPath) {
  // The rule by which the application object finds its resources too, so that the two never
  // disagree on an installed layout; in the build folder the templates lie beside the executable.
  const QString base = platform::isBundleAt(applicationDirPath)
                           ? platform::bundleResourceFolderAt(applicationDirPath).AbsolutePath()
                           : applicationDirPath;
  return QDir(base).filePath(QStringLiteral("Wired"));
}

QString currentTemplateFolder() {
  // Looked for anew each time, as the folder may be put in place while the application runs.
  return folderSetting.valueOr(
      [] { return templateFolder(QCoreApplication::applicationDirPath()); });
}

void setTemplateFolder(const QString &folder) { folderSetting.set(folder); }

} // namespace exporter
