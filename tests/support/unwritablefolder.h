#pragma once

#include "support/asnobody.h"

#include <QFile>
#include <QString>

#include <optional>
#include <sys/stat.h>

// Makes a folder refuse new files for as long as it lives. Permissions alone do not stop root, so
// under root the process also takes the identity of "nobody" until the scope ends; the folders
// the code under test must still reach are to be made traversable by everyone.
class UnwritableFolder {
public:
  explicit UnwritableFolder(const QString &path) : path_(QFile::encodeName(path)) {
    ::chmod(path_.constData(), 0555);
    nobody_.emplace();
  }
  ~UnwritableFolder() {
    nobody_.reset();
    ::chmod(path_.constData(), 0755);
  }
  UnwritableFolder(const UnwritableFolder &) = delete;
  UnwritableFolder &operator=(const UnwritableFolder &) = delete;

  // Opens a folder and what lies below it to everyone, as the identity switch requires.
  static void openToEveryone(const QString &path) {
    ::chmod(QFile::encodeName(path).constData(), 0777);
  }

private:
  QByteArray path_;
  std::optional<AsNobody> nobody_;
};
