/*
 * Checks that AERevealInFinder, given a page path and a bus connection, asks a file manager on a
 * private session bus first to show the page's folder and then to select the page. It sets Sent
 * only when both requests succeed. The fake file manager records each call as a string, so the
 * tests compare the exact calls and their order. Each test gets a fresh temporary folder and its
 * own bus from the fixture.
 */
#include "shell/aerevealinfinder.h"
#include "support/privatebus.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

class RevealTest : public testing::Test {
protected:
  // Only the folder is created; the page file itself does not exist, and the calls still name it.
  void SetUp() override {
    ASSERT_TRUE(bus.isUp());
    QDir().mkpath(folder());
  }

  QString folder() const { return dir.filePath("My export"); }
  QString page() const { return folder() + "/index.html"; }
  // toEncoded percent-encodes the URI, so the space in "My export" becomes %20, as the first test
  // checks.
  static QString fileUri(const QString &path) {
    return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
  }

  QTemporaryDir dir;
  PrivateSessionBus bus;
};

TEST_F(RevealTest, FileManagerShowsTheFolderThenSelectsThePage) {
  ASSERT_TRUE(bus.startFileManager());
  const AERevealInFinder reveal(page(), bus.connection());
  EXPECT_TRUE(reveal.Sent);
  EXPECT_EQ(bus.calls(), (QStringList{"ShowFolders " + fileUri(folder()) + " startup=",
                                      "ShowItems " + fileUri(page()) + " startup="}));
  EXPECT_TRUE(fileUri(page()).contains("My%20export/index.html"));
}

TEST_F(RevealTest, NoFileManagerOnTheBusMeansNothingIsSent) {
  const AERevealInFinder reveal(page(), bus.connection());
  EXPECT_FALSE(reveal.Sent);
}

TEST_F(RevealTest, FirstRequestRefusedStopsBeforeTheSecond) {
  ASSERT_TRUE(bus.startFileManager({"--fail", "ShowFolders"}));
  const AERevealInFinder reveal(page(), bus.connection());
  EXPECT_FALSE(reveal.Sent);
  EXPECT_EQ(bus.calls(), QStringList{"ShowFolders " + fileUri(folder()) + " startup="});
}

TEST_F(RevealTest, OnlySecondRequestRefusedLeavesSentFalse) {
  ASSERT_TRUE(bus.startFileManager({"--fail", "ShowItems"}));
  const AERevealInFinder reveal(page(), bus.connection());
  EXPECT_FALSE(reveal.Sent);
  // When only ShowItems fails, ShowFolders was still sent first, which gives two recorded calls,
  // yet Sent stays false.
  EXPECT_EQ(bus.calls().size(), 2);
}

} // namespace
