/*
 * Tests the export's copying of files and folders. Plain copies must be byte-exact, replace an
 * earlier file whole, and keep the file name when the destination is a folder. A folder arrives as
 * a same-named folder, hidden files included, with no links followed and no pipes copied. On a
 * full disk both the direct copy and PendingCopy fail with the system's reason, keep the earlier
 * copy and leave no temporary behind. A copy that cannot fit takes no room at any pass. A
 * PendingCopy writes its data in the background but changes the target only when finish is called.
 */
#include "export/core/filecopy.h"

#include "support/smalldisk.h"
#include "support/testqtfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything below a folder, links included but not followed, as paths relative to it.
QStringList tree(const QString &folder) {
  // Hidden and System are included so dot files, links and pipes are listed too; without
  // FollowSymlinks the iterator does not descend through linked folders. The list is sorted so two
  // snapshots compare regardless of the order the file system returns.
  QStringList paths;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext())
    paths << QDir(folder).relativeFilePath(it.next());
  paths.sort();
  return paths;
}

// A movie that arrived as a folder: a file, a sub-folder with a file.
void makeMovieFolder(const QString &path) {
  writeFile(path + "/a.txt", "a");
  writeFile(path + "/sub/b.txt", "b");
}

TEST(CopyFile, CopiesEveryByteUnderTheDestinationName) {
  QTemporaryDir dir;
  // The size is odd, so it cannot be a whole number of buffers of any even size, and the last pass
  // is a partial one. The pattern mixes in i >> 11 so that blocks copied to the wrong offset
  // differ from the source.
  QByteArray movie(3 * 1024 * 1024 + 17, '\0');
  for (int i = 0; i < movie.size(); ++i)
    movie[i] = char(i * 7 + (i >> 11));
  writeFile(dir.filePath("clip.mov"), movie);
  QDir().mkpath(dir.filePath("media"));

  int passes = 0;
  ASSERT_TRUE(exporter::CopyFileorFolder(dir.filePath("clip.mov"), dir.filePath("media/clip.mov"),
                                         [&] { ++passes; }));
  EXPECT_EQ(readFile(dir.filePath("media/clip.mov")), movie);
  // The progress callback must run at least once during the copy.
  EXPECT_GE(passes, 1);
  // Only the finished file remains, so no temporary file from the copy is left in media.
  EXPECT_EQ(entries(dir.filePath("media")), QStringList{"clip.mov"});
}

TEST(CopyFile, ReplacesAnEarlierCopy) {
  QTemporaryDir dir;
  writeFile(dir.filePath("AC_QuickTime.js"), "new");
  // The earlier file is longer than the new one, so a copy that overwrote it in place without
  // truncating would leave its tail behind.
  writeFile(dir.filePath("media/AC_QuickTime.js"), "an older and longer script");
  ASSERT_TRUE(
      exporter::copyFile(dir.filePath("AC_QuickTime.js"), dir.filePath("media/AC_QuickTime.js")));
  EXPECT_EQ(readFile(dir.filePath("media/AC_QuickTime.js")), "new");
  EXPECT_EQ(entries(dir.filePath("media")), QStringList{"AC_QuickTime.js"});
}

TEST(CopyFile, IntoAFolderKeepsTheFileName) {
  QTemporaryDir dir;
  writeFile(dir.filePath("My clip.mov"), "movie");
  QDir().mkpath(dir.filePath("media"));
  // The destination is an existing folder, so the copy goes inside it under the source's own name.
  ASSERT_TRUE(exporter::copyFile(dir.filePath("My clip.mov"), dir.filePath("media")));
  EXPECT_EQ(readFile(dir.filePath("media/My clip.mov")), "movie");
}

TEST(CopyFile, MissingSourceCopiesNothing) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("media"));
  EXPECT_FALSE(exporter::copyFile(dir.filePath("gone.js"), dir.filePath("media/gone.js")));
  EXPECT_TRUE(entries(dir.filePath("media")).isEmpty());
}

TEST(CopyFileorFolder, FolderBecomesASameNamedFolderInsideTheDestination) {
  QTemporaryDir dir;
  writeFile(dir.filePath("Wired/AC_QuickTime.js"), "script");
  writeFile(dir.filePath("Wired/sub/deeper/url_int.mov"), "movie");
  writeFile(dir.filePath("Wired/.hidden"), "h");
  QDir().mkpath(dir.filePath("target"));

  // The target already exists, so the source folder arrives as target/Wired, not as target itself.
  ASSERT_TRUE(exporter::CopyFileorFolder(dir.filePath("Wired"), dir.filePath("target")));
  EXPECT_EQ(readFile(dir.filePath("target/Wired/AC_QuickTime.js")), "script");
  EXPECT_EQ(readFile(dir.filePath("target/Wired/sub/deeper/url_int.mov")), "movie");
  EXPECT_EQ(readFile(dir.filePath("target/Wired/.hidden")), "h");
}

// Where the movie lies decides how it is copied: the kernel copies within one file system, the
// application reads and writes across two. The copy is made at once, or on a thread of its own
// and put in place later.
struct FullDiskCopyCase {
  const char *description;
  bool sourceOnTheSameDisk;
  bool pending;
};
void PrintTo(const FullDiskCopyCase &c, std::ostream *os) { *os << c.description; }

class CopyFileOnAFullDisk : public ::testing::TestWithParam<FullDiskCopyCase> {};

// The room left holds more than one pass of either way of copying, and less than the movie.
TEST_P(CopyFileOnAFullDisk, KeepsTheEarlierCopyAndSaysWhy) {
  const FullDiskCopyCase &c = GetParam();
  QTemporaryDir dir;
  // An 8 MiB disk holding a 3 MiB movie; after the earlier copy and the 1536 KiB fill, the room
  // left is smaller than the movie.
  SmallDisk disk(8 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const QString root = QString::fromStdString(disk.path().string());
  const QString media = root + "/media";
  const QString source = (c.sourceOnTheSameDisk ? root : dir.path()) + "/clip.mov";
  writeFile(source, QByteArray(3 << 20, 'm'));
  const QByteArray earlier(100 * 1024, 'e');
  writeFile(media + "/clip.mov", earlier);
  disk.fill(1536 * 1024);

  QString reason;
  if (c.pending) {
    // The background copy starts when the object is built; finish reports the result. An empty
    // callback means no progress is reported.
    exporter::PendingCopy copy(source.toStdString(), (media + "/clip.mov").toStdString());
    EXPECT_FALSE(copy.finish({}, &reason)) << c.description;
  } else {
    EXPECT_FALSE(exporter::CopyFileorFolder(source, media + "/clip.mov", {}, &reason))
        << c.description;
  }
  // This is the system's text for a full disk, passed through as the reason.
  EXPECT_EQ(reason, "No space left on device") << c.description;
  EXPECT_EQ(readFile(media + "/clip.mov"), earlier) << c.description;
  // The failed copy leaves no partial or temporary file beside the earlier one.
  EXPECT_EQ(entries(media), QStringList{"clip.mov"}) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, CopyFileOnAFullDisk,
    ::testing::Values(
        FullDiskCopyCase{"the movie on another disk", false, false},
        FullDiskCopyCase{"the movie on the same disk", true, false},
        FullDiskCopyCase{"the movie on another disk, copied beside other work", false, true},
        FullDiskCopyCase{"the movie on the same disk, copied beside other work", true, true}));
// clang-format on

class CopyThatCannotFit : public ::testing::TestWithParam<FullDiskCopyCase> {};

// A copy that cannot fit fails before it takes any room, which files written beside it
// meanwhile (the pictures of an export) would otherwise find gone. Watched at each of its passes.
TEST_P(CopyThatCannotFit, TakesNoRoomBeforeItFails) {
  const FullDiskCopyCase &c = GetParam();
  QTemporaryDir dir;
  SmallDisk disk(8 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const QString root = QString::fromStdString(disk.path().string());
  const QString source = (c.sourceOnTheSameDisk ? root : dir.path()) + "/clip.mov";
  writeFile(source, QByteArray(3 << 20, 'm'));
  QDir().mkpath(root + "/media");
  disk.fill(1536 * 1024);
  // The free space before the copy. The callback records the lowest free space seen at any pass,
  // so both checks together show that no room was taken during the copy or after it.
  const std::size_t free = disk.freeBytes();

  std::size_t lowest = free;
  EXPECT_FALSE(exporter::CopyFileorFolder(source, root + "/media/clip.mov",
                                          [&] { lowest = std::min(lowest, disk.freeBytes()); }));
  EXPECT_EQ(lowest, free) << c.description;
  EXPECT_EQ(disk.freeBytes(), free) << c.description;
}

// Only the direct copy is checked here; the pending form is covered by the full-disk cases above.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyThatCannotFit,
    ::testing::Values(FullDiskCopyCase{"the movie on another disk", false, false},
                      FullDiskCopyCase{"the movie on the same disk", true, false}));

// Whether a file of `folder` other than `target` is open in this process with `size` bytes
// written: a copy written whole, whatever its temporary file is called.
bool copyWrittenBeside(const QString &folder, const QString &target, qint64 size) {
  // The links under /proc/self/fd point at resolved paths, so the folder and target are
  // canonicalised to match them. The target itself is skipped, so only a temporary file counts.
  const QString prefix = QFileInfo(folder).canonicalFilePath() + "/";
  for (const QString &fd : QDir("/proc/self/fd").entryList(QDir::Files | QDir::System)) {
    const QString file = QFile::symLinkTarget("/proc/self/fd/" + fd);
    if (!file.startsWith(prefix) || file == QFileInfo(target).canonicalFilePath())
      continue;
    QFile info("/proc/self/fdinfo/" + fd);
    // The first line of a descriptor's fdinfo is "pos:" and the file offset; an offset equal to
    // the movie's size means that every byte has been written.
    if (info.open(QIODevice::ReadOnly) &&
        info.readLine().trimmed() == QByteArray("pos:\t") + QByteArray::number(size))
      return true;
  }
  return false;
}

// Waits up to ten seconds for the copy to be written.
bool waitForCopy(const QString &folder, const QString &target, qint64 size) {
  // 1000 tries, 10 ms apart, make up the ten seconds.
  for (int i = 0; i < 1000; ++i) {
    if (copyWrittenBeside(folder, target, size))
      return true;
    ::usleep(10000);
  }
  return false;
}

class PendingCopy : public ::testing::Test {
protected:
  void SetUp() override {
    // 3 MiB with a pattern mixing in i >> 9, so a misplaced or missing block changes the result.
    movie = QByteArray(3 << 20, '\0');
    for (int i = 0; i < movie.size(); ++i)
      movie[i] = char(i * 13 + (i >> 9));
    writeFile(dir.filePath("clip.mov"), movie);
    // A short earlier copy at the target; the tests check that it survives until finish.
    writeFile(dir.filePath("media/clip.mov"), "the earlier copy");
  }

  QString target() const { return dir.filePath("media/clip.mov"); }

  QTemporaryDir dir;
  QByteArray movie;
};

TEST_F(PendingCopy, IsPutInPlaceOnlyWhenFinished) {
  exporter::PendingCopy copy(dir.filePath("clip.mov").toStdString(), target().toStdString());
  // The background write is complete at this point, yet the target must still hold the earlier
  // copy, so the new data is held apart until finish.
  ASSERT_TRUE(waitForCopy(dir.filePath("media"), target(), movie.size()));
  EXPECT_EQ(readFile(target()), "the earlier copy");

  int passes = 0;
  QString reason;
  ASSERT_TRUE(copy.finish([&] { ++passes; }, &reason)) << reason.toStdString();
  EXPECT_EQ(readFile(target()), movie);
  EXPECT_EQ(entries(dir.filePath("media")), QStringList{"clip.mov"});
}

TEST_F(PendingCopy, NeverFinishedLeavesTheEarlierCopyAndNoTrace) {
  {
    exporter::PendingCopy copy(dir.filePath("clip.mov").toStdString(), target().toStdString());
    ASSERT_TRUE(waitForCopy(dir.filePath("media"), target(), movie.size()));
  }
  EXPECT_EQ(readFile(target()), "the earlier copy");
  EXPECT_EQ(entries(dir.filePath("media")), QStringList{"clip.mov"});
}

TEST_F(PendingCopy, OfAMissingFileSaysSo) {
  exporter::PendingCopy copy(dir.filePath("gone.mov").toStdString(), target().toStdString());
  QString reason;
  EXPECT_FALSE(copy.finish({}, &reason));
  // The reason names the path that could not be read, and finish fails without touching the
  // target.
  EXPECT_EQ(reason, dir.filePath("gone.mov") + " is no file that can be read");
  EXPECT_EQ(readFile(target()), "the earlier copy");
}

// Copies whose new folder would lie inside the folder copied.
struct IntoItselfCase {
  const char *description;
  const char *source;      // relative to the test's folder
  const char *destination; // ditto
};
void PrintTo(const IntoItselfCase &c, std::ostream *os) { *os << c.description; }

class CopyFolderIntoItself : public ::testing::TestWithParam<IntoItselfCase> {};

TEST_P(CopyFolderIntoItself, IsRefusedAndTouchesNothing) {
  const IntoItselfCase &c = GetParam();
  QTemporaryDir dir;
  // The movie folder sits at each case's source path. The link lets the third case reach the
  // source through another name.
  makeMovieFolder(dir.filePath(c.source));
  QDir().mkpath(dir.filePath("site/media"));
  ASSERT_TRUE(QFile::link(dir.filePath(c.source), dir.filePath("link")));
  // A snapshot of the whole test folder, so the check after the refused copy catches any folder or
  // file it left behind.
  const QStringList before = tree(dir.path());

  QString reason;
  EXPECT_FALSE(
      exporter::CopyFileorFolder(dir.filePath(c.source), dir.filePath(c.destination), {}, &reason))
      << c.description;
  EXPECT_EQ(reason, "a folder cannot be copied into itself") << c.description;
  EXPECT_EQ(tree(dir.path()), before) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFolderIntoItself,
    ::testing::Values(
        IntoItselfCase{"the movie folder lies in media, where its copy goes", "site/media/x.mov", "site/media/x.mov"},
        IntoItselfCase{"the export folder lies in the movie folder", "x.mov", "x.mov/site/media/x.mov"},
        IntoItselfCase{"the destination is reached through a link to the source", "x.mov", "link/x.mov"},
        IntoItselfCase{"the destination is the source's parent seen through the source", "x.mov", "x.mov/.."}));
// clang-format on

TEST(CopyFileorFolder, FollowsNoLinkAndCopiesOnlyFilesAndFolders) {
  QTemporaryDir dir;
  const QString movie = dir.filePath("x.mov");
  makeMovieFolder(movie);
  writeFile(dir.filePath("secret.txt"), "not to be published");
  // Two links lead back up the tree and two lead to files, one outside the folder and one inside
  // it; the named pipe would block a copy that opened it for reading.
  ASSERT_TRUE(QFile::link(".", movie + "/self"));
  ASSERT_TRUE(QFile::link("..", movie + "/sub/up"));
  ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), movie + "/out"));
  ASSERT_TRUE(QFile::link("a.txt", movie + "/in"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(movie + "/pipe").constData(), 0644), 0);
  QDir().mkpath(dir.filePath("site/media"));

  // A copy that follows "self" or "up" never ends; a few thousand passes tell it apart at once.
  int passes = 0;
  const auto endless = [&passes] {
    if (++passes > 5000)
      throw std::runtime_error("the copy does not end");
  };
  QString reason;
  // The destination is a folder, so the movie folder arrives as site/media/x.mov. The callback
  // throws after 5000 passes, and the test framework reports that as a failure.
  EXPECT_TRUE(exporter::CopyFileorFolder(movie, dir.filePath("site/media"), endless, &reason))
      << reason.toStdString();
  // Only real folders and files arrive: none of the links, not even the one to a.txt inside the
  // folder, and not the pipe.
  EXPECT_EQ(tree(dir.filePath("site/media")),
            (QStringList{"x.mov", "x.mov/a.txt", "x.mov/sub", "x.mov/sub/b.txt"}));
  EXPECT_EQ(readFile(dir.filePath("site/media/x.mov/sub/b.txt")), "b");
}

} // namespace
