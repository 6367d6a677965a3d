#pragma once

#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

// Makes a folder refuse new files for as long as it lives. Permissions alone do not stop root, so
// under root the process also takes the identity of "nobody" until the scope ends; the folders
// the code under test must still reach are to be made traversable by everyone.
class UnwritableFolder {
public:
  explicit UnwritableFolder(const QString &path) : path_(QFile::encodeName(path)) {
    ::chmod(path_.constData(), 0555);
    if (::geteuid() == 0 && ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0)
      switched_ = true;
  }
  ~UnwritableFolder() {
    if (switched_) {
      [[maybe_unused]] const int uid = ::seteuid(0);
      [[maybe_unused]] const int gid = ::setegid(0);
    }
    ::chmod(path_.constData(), 0755);
  }
  UnwritableFolder(const UnwritableFolder &) = delete;
  UnwritableFolder &operator=(const UnwritableFolder &) = delete;

  // Opens a folder and what lies below it to everyone, as the identity switch requires.
  static void OpenToEveryone(const QString &path) {
    ::chmod(QFile::encodeName(path).constData(), 0777);
  }

private:
  static constexpr uid_t kNobody = 65534;
  QByteArray path_;
  bool switched_ = false;
};
