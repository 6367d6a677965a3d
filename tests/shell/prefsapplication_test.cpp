// The preferences as the user meets them: the application started on the file, then quit by
// closing the composer.
#include "buildinfo.h"
#include "composer/mainwin.h"
#include "shell/app.h"
#include "shell/prefsfile.h"
#include "support/asnobody.h"
#include "support/smalldisk.h"
#include "support/testsupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using namespace prefsfile;

const QString kDigits =
    App::versionDigits(buildinfo::kMajorVersion, buildinfo::kMinorVersion, buildinfo::kBugVersion);

// The application as the user meets it: started on the file, then quit by closing the composer.
class PrefsOfTheApplication : public PrefsStore {
protected:
  ScriptedDialogs dialogs;

  void runAndQuit() {
    RunningApp running;
    mainWin().close();
    settle();
  }
};

TEST_F(PrefsOfTheApplication, UnreadableFileIsReportedAtStartAndLeftAsItWasAtQuit) {
  writePlainLines({"PrefVersion", kDigits, "imgfromMovie", "true"});
  const QByteArray stored = readFile(preferencesPath(kFile));
  ASSERT_NO_FATAL_FAILURE(openPreferencesFolderToEveryone());
  ASSERT_NO_FATAL_FAILURE(makeWriteOnlyForNobody());
  {
    const AsNobody nobody;
    runAndQuit();
  }
  EXPECT_EQ(dialogs.messages,
            QStringList{"An unexpected error occurred: The preferences file cannot be read."});
  EXPECT_EQ(readFile(preferencesPath(kFile)), stored);
}

TEST_F(PrefsOfTheApplication, FullDiskAtQuitIsReportedAndKeepsTheOldFile) {
  SmallDisk disk(256 * 1024, QFileInfo(preferencesPath(kFile)).absolutePath().toStdString());
  KELVORY_REQUIRE_MOUNTED(disk);
  writePlainLines({"PrefVersion", kDigits, "imgfromMovie", "true"});
  const QByteArray stored = readFile(preferencesPath(kFile));
  disk.fill();
  runAndQuit();
  EXPECT_EQ(dialogs.messages,
            QStringList{"An unexpected error occurred: The preferences file cannot be written (No "
                        "space left on device)."});
  EXPECT_EQ(readFile(preferencesPath(kFile)), stored);
}

} // namespace
