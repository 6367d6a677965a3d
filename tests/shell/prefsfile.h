#pragma once

// The preferences file as the shell's tests see it: written and read back line by line through
// the cipher, in the test's own preferences folder.
#include "shell/crypt.h"
#include "shell/norveasyprefs.h"
#include "support/asnobody.h"
#include "support/testqtfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace prefsfile {

inline const QString kFile = QStringLiteral("KelvoryPrefs");

inline void writePlainLines(const QStringList &lines) {
  QByteArray bytes;
  for (const QString &line : lines)
    bytes += Crypt::encrypt(line).toUtf8() + '\n';
  writeFile(preferencesPath(kFile), bytes);
}

// The file's lines deciphered; "<no file>" when there is none to read.
inline QStringList readPlainLines() {
  QFile file(preferencesPath(kFile));
  if (!file.open(QIODevice::ReadOnly))
    return {QStringLiteral("<no file>")};
  QStringList lines;
  while (!file.atEnd())
    lines << Crypt::decrypt(QString::fromUtf8(file.readLine()).chopped(1));
  return lines;
}

// The preferences folder, open to everyone, so that the user "nobody" may read and write there.
inline void openPreferencesFolderToEveryone() {
  const QString folder = QFileInfo(preferencesPath(kFile)).absolutePath();
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
}

// A preferences file the user may write but not read, as "nobody" sees it.
inline void makeWriteOnlyForNobody() {
  const QByteArray path = QFile::encodeName(preferencesPath(kFile));
  ASSERT_EQ(::chown(path.constData(), AsNobody::kNobody, AsNobody::kNobody), 0);
  ASSERT_EQ(::chmod(path.constData(), 0200), 0);
}

class PrefsStore : public ::testing::Test {
protected:
  void SetUp() override {
    NorvEasyPrefs::reset();
    QFile::remove(preferencesPath(kFile));
    QDir(preferencesPath(kFile)).removeRecursively();
  }
  void TearDown() override { NorvEasyPrefs::reset(); }
};

} // namespace prefsfile
