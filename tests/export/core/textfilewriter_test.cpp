/*
 * Checks writeTextFile, which returns no value on success and otherwise a report naming the step
 * that failed. The text is written as UTF-8 with its carriage returns kept and one line feed added
 * at the end. An existing file is replaced whole, and a failure leaves the folder as it was.
 */
#include "export/core/pagetext.h"
#include "export/core/textfilewriter.h"
#include "support/smalldisk.h"
#include "support/testqtfiles.h"
#include "support/unwritablefolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TextFileWriter, MovieListBytesEndWithOneLineFeedAfterTheLastCR) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Quelm.xml");
  ASSERT_FALSE(exporter::writeTextFile(path, exporter::buildMovieListText("clip.mov", true, false))
                   .has_value());
  EXPECT_EQ(
      readFile(path),
      QByteArray("<movielist>\r<targetmovie>clip.mov</targetmovie>\r<controller>true</controller>\r"
                 "<protectmovie>false</protectmovie>\r</movielist>\r\n"));
}

TEST(TextFileWriter, PageEndsInHtmlCloseThenLineFeed) {
  QTemporaryDir dir;
  const QString path = dir.filePath("index.html");
  ASSERT_FALSE(exporter::writeTextFile(path, "<html>\r</html>").has_value());
  EXPECT_EQ(readFile(path), QByteArray("<html>\r</html>\n"));
}

TEST(TextFileWriter, WritesUtf8AndReplacesAnExistingFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("page.html");
  ASSERT_NO_FATAL_FAILURE(
      writeFile(path, "an older and much longer page that must not leave a tail behind"));
  // The new text is far shorter than the file it replaces, so any leftover tail of the older page
  // would show in the bytes read back.
  ASSERT_FALSE(exporter::writeTextFile(path, QString::fromUtf8("\xC3\xA9t\xC3\xA9")).has_value());
  EXPECT_EQ(readFile(path), QByteArray("\xC3\xA9t\xC3\xA9\n"));
}

TEST(TextFileWriter, FolderThatRefusesNewFilesNamesTheCreateStep) {
  QTemporaryDir dir;
  UnwritableFolder::openToEveryone(dir.path());
  const QString path = dir.filePath("index.html");
  std::optional<QString> report;
  {
    UnwritableFolder locked(dir.path());
    // The lock object lives only in the inner scope, so just this call meets the locked folder;
    // the checks after it run once that object is gone.
    report = exporter::writeTextFile(path, "text");
  }
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, "An error occured in line : f.MacCreator=d");
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST(TextFileWriter, FullDiskNamesTheWriteStepAndKeepsTheOldPage) {
  SmallDisk disk(1 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const QString folder = QString::fromStdString(disk.path().string());
  const QString path = folder + "/index.html";
  const QByteArray old(2304, 'o');
  ASSERT_NO_FATAL_FAILURE(writeFile(path, old));
  disk.fill();

  // 8000 characters cannot fit on the filled disk. The old 2304-byte page must still read back
  // whole, and no second entry may remain beside it.
  const std::optional<QString> report = exporter::writeTextFile(path, QString(8000, u'n'));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(*report, "An error occured in line : o.writeline htmltext.text");
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(entries(folder), QStringList{"index.html"});
}

} // namespace
