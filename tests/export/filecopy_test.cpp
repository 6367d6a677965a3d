/*
 * Checks the copying helpers. CopyFile puts one file under the destination name, or into a
 * destination folder under its own name, and replaces an earlier copy. CopyFileorFolder also
 * copies a folder, with every entry below it and hidden ones included, into the destination as a
 * same-named folder. It calls an optional callback as it goes and fills an optional reason on
 * failure. On a full disk the copy fails with the system's message and keeps the earlier copy,
 * wherever the source lies.
 */
#include "export/filecopy.h"

#include "buildinfo.h"
#include "support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &bytes) {
  // Makes the parent folders first, so a path several folders deep can be written in one call.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray Read(const QString &path) {
  QFile file(path);
  // A file that cannot be opened reads as "<missing>", which differs from every content the tests
  // write.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString &folder) {
  // Hidden entries are listed too and sorted by name, so a leftover temporary file beside a copy
  // makes the comparison fail.
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

TEST(CopyFile, CopiesEveryByteUnderTheDestinationName) {
  QTemporaryDir dir;
  // The size is 3 MiB and 17 bytes, no whole number of mebibytes. The byte pattern also steps
  // every 2048 bytes through i >> 11, so a block written at the wrong offset changes the result.
  QByteArray movie(3 * 1024 * 1024 + 17, '\0');
  for (int i = 0; i < movie.size(); ++i)
    movie[i] = char(i * 7 + (i >> 11));
  Write(dir.filePath("clip.mov"), movie);
  QDir().mkpath(dir.filePath("media"));

  int passes = 0;
  ASSERT_TRUE(exporter::CopyFileorFolder(dir.filePath("clip.mov"), dir.filePath("media/clip.mov"),
                                         [&] { ++passes; }));
  EXPECT_EQ(Read(dir.filePath("media/clip.mov")), movie);
  // The callback counts passes; a copy of this size must call it at least once.
  EXPECT_GE(passes, 1);
  EXPECT_EQ(Entries(dir.filePath("media")), QStringList{"clip.mov"});
}

TEST(CopyFile, ReplacesAnEarlierCopy) {
  QTemporaryDir dir;
  Write(dir.filePath("AC_QuickTime.js"), "new");
  Write(dir.filePath("media/AC_QuickTime.js"), "an older and longer script");
  ASSERT_TRUE(
      exporter::CopyFile(dir.filePath("AC_QuickTime.js"), dir.filePath("media/AC_QuickTime.js")));
  EXPECT_EQ(Read(dir.filePath("media/AC_QuickTime.js")), "new");
  EXPECT_EQ(Entries(dir.filePath("media")), QStringList{"AC_QuickTime.js"});
}

TEST(CopyFile, IntoAFolderKeepsTheFileName) {
  QTemporaryDir dir;
  Write(dir.filePath("My clip.mov"), "movie");
  QDir().mkpath(dir.filePath("media"));
  ASSERT_TRUE(exporter::CopyFile(dir.filePath("My clip.mov"), dir.filePath("media")));
  EXPECT_EQ(Read(dir.filePath("media/My clip.mov")), "movie");
}

TEST(CopyFile, MissingSourceCopiesNothing) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("media"));
  EXPECT_FALSE(exporter::CopyFile(dir.filePath("gone.js"), dir.filePath("media/gone.js")));
  EXPECT_TRUE(Entries(dir.filePath("media")).isEmpty());
}

TEST(CopyFileorFolder, FolderBecomesASameNamedFolderInsideTheDestination) {
  QTemporaryDir dir;
  Write(dir.filePath("Wired/AC_QuickTime.js"), "script");
  Write(dir.filePath("Wired/sub/deeper/url_int.mov"), "movie");
  Write(dir.filePath("Wired/.hidden"), "h");
  QDir().mkpath(dir.filePath("target"));

  // The destination is an existing folder, so the source folder lands as target/Wired and not as
  // target itself.
  ASSERT_TRUE(exporter::CopyFileorFolder(dir.filePath("Wired"), dir.filePath("target")));
  EXPECT_EQ(Read(dir.filePath("target/Wired/AC_QuickTime.js")), "script");
  EXPECT_EQ(Read(dir.filePath("target/Wired/sub/deeper/url_int.mov")), "movie");
  EXPECT_EQ(Read(dir.filePath("target/Wired/.hidden")), "h");
}

// Where the movie lies decides how it is copied: the kernel copies within one file system, the
// application reads and writes across two.
struct FullDiskCopyCase {
  const char *description;
  bool sourceOnTheSameDisk;
};

class CopyFileOnAFullDisk : public ::testing::TestWithParam<FullDiskCopyCase> {};

TEST_P(CopyFileOnAFullDisk, KeepsTheEarlierCopyAndSaysWhy) {
  const FullDiskCopyCase &c = GetParam();
  QTemporaryDir dir;
  SmallDisk disk(1 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const QString root = QString::fromStdString(disk.path().string());
  const QString media = root + "/media";
  const QString source = (c.sourceOnTheSameDisk ? root : dir.path()) + "/clip.mov";
  Write(source, QByteArray(256 * 1024, 'm'));
  const QByteArray earlier(100 * 1024, 'e');
  Write(media + "/clip.mov", earlier);
  // The disk is filled before the copy, so the 256 KiB movie cannot be written in full over the
  // 100 KiB earlier copy.
  disk.fill(64 * 1024);

  QString reason;
  EXPECT_FALSE(exporter::CopyFileorFolder(source, media + "/clip.mov", {}, &reason))
      << c.description;
  EXPECT_EQ(reason, "No space left on device") << c.description;
  EXPECT_EQ(Read(media + "/clip.mov"), earlier) << c.description;
  // Only clip.mov may remain, so no partly written file is left beside the earlier copy.
  EXPECT_EQ(Entries(media), QStringList{"clip.mov"}) << c.description;
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyFileOnAFullDisk,
                         ::testing::Values(FullDiskCopyCase{"the movie on another disk", false},
                                           FullDiskCopyCase{"the movie on the same disk", true}));

TEST(TemplateFolder, BesideTheExecutableInTheBuildFolder) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("build/Wired"));
  EXPECT_EQ(exporter::TemplateFolder(dir.filePath("build")), dir.filePath("build/Wired"));
}

TEST(TemplateFolder, InTheSharedResourcesOfAnInstalledLayout) {
  QTemporaryDir dir;
  const QString share = dir.filePath("usr/") + QString::fromLatin1(buildinfo::kShareDir);
  QDir().mkpath(dir.filePath("usr/bin"));
  QDir().mkpath(share + "/Wired");
  EXPECT_EQ(exporter::TemplateFolder(dir.filePath("usr/bin")), share + "/Wired");
}

TEST(TemplateFolder, BinWithoutSharedResourcesIsNotAnInstall) {
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("opt/bin"));
  EXPECT_EQ(exporter::TemplateFolder(dir.filePath("opt/bin")), dir.filePath("opt/bin/Wired"));
}

} // namespace
