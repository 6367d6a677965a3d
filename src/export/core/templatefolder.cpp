#include "export/core/templatefolder.h"

#include "export/core/filecopy.h"

#include <QCoreApplication>

namespace exporter {

namespace {

QString &folderOverride() {
  static QString folder;
  return folder;
}

} // namespace

QString currentTemplateFolder() {
  if (!folderOverride().isEmpty())
    return folderOverride();
  // Looked for anew each time, as the folder may be put in place while the application runs.
  return templateFolder(QCoreApplication::applicationDirPath());
}

void setTemplateFolder(const QString &folder) { folderOverride() = folder; }

} // namespace exporter
