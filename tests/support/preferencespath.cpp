// The test's own preferences folder, which the tests' main() sets: kept beside that main() so
// that the shell's tests find it without the windows.
#include "support/testsupport.h"

#include <QDir>
#include <QStandardPaths>

QString preferencesPath(const QString &name) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(name);
}
