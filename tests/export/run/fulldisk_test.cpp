// Exports into a folder whose disk fills up: every file the export replaces stays as the earlier
// export left it until its successor is whole, and what could not be written is reported.
#include "export/core/textfilewriter.h"
#include "export/run/exportfixture.h"
#include "support/smalldisk.h"
#include "support/testmovies.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

class FullDiskExport : public exporttest::ExportFixture {
protected:
  FullDiskExport() : ExportFixture(70) {}

  // The export folder on a disk of its own, large enough for two exports side by side.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExportFixture::SetUp());
    disk.emplace(16 << 20, exportFolder().toStdString());
  }

  // What an export left in the folder: every file by its path below the export folder.
  std::map<QString, QByteArray> exportedFiles() const {
    std::map<QString, QByteArray> files;
    for (const QString &name : entries(exportFolder()))
      if (QFileInfo(exportFolder() + "/" + name).isFile())
        files[name] = readFile(exportFolder() + "/" + name);
    for (const QString &name : entries(media()))
      files["media/" + name] = readFile(media() + "/" + name);
    return files;
  }

  std::optional<SmallDisk> disk;
};

TEST_F(FullDiskExport, PageListAndPosterOfTheEarlierExportStayWhole) {
  KELVORY_REQUIRE_MOUNTED(*disk);
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(0, 1);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  const std::map<QString, QByteArray> earlier = exportedFiles();
  ASSERT_GT(earlier.at("index.html").size(), 1000);
  ASSERT_GT(earlier.at("media/clip_KVR.mov").size(), 1000);

  ASSERT_NO_FATAL_FAILURE(disk->fill());
  exportPage(0, 1);

  // The run ends at the poster, which cannot be written either; the copies after it never start.
  ASSERT_EQ(dialogs.messages.size(), 3) << dialogs.messages.join(" | ").toStdString();
  EXPECT_EQ(dialogs.messages[0], exporter::kStepWriteText) << "the page";
  EXPECT_EQ(dialogs.messages[1], exporter::kStepWriteText) << "the movie list";
  EXPECT_TRUE(dialogs.messages[2].contains("clip_KVR.mov") &&
              dialogs.messages[2].contains("No space left on device"))
      << dialogs.messages[2].toStdString();
  EXPECT_EQ(exportedFiles(), earlier) << "every file as the earlier export left it, nothing beside";
}

TEST_F(FullDiskExport, MovieCopyThatDoesNotFitIsReportedAndTheEarlierCopyStays) {
  // A movie far larger than the room the second export finds.
  constexpr int kRoomLeft = 256 * 1024;
  ASSERT_FALSE(testmovies::makeMovie(moviePath(), exporttest::kMovieWidth, exporttest::kMovieHeight,
                                     4.0, 25, {}, {"-c:v", "mjpeg", "-q:v", "1"})
                   .isEmpty());
  ASSERT_GT(QFileInfo(moviePath()).size(), 2 * kRoomLeft);
  KELVORY_REQUIRE_MOUNTED(*disk);
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(0, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  std::map<QString, QByteArray> earlier = exportedFiles();
  ASSERT_EQ(earlier.at("media/clip.mov"), readFile(moviePath()));

  ASSERT_NO_FATAL_FAILURE(disk->fill(kRoomLeft));
  exportPage(0, 0);

  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("clip.mov cannot be copied to %1/clip.mov (No space left on "
                                       "device).")
                            .arg(media())});
  // The poster fits and is written anew; its time stamps are the second export's, so when the
  // two exports fall either side of a second it differs in them alone.
  std::map<QString, QByteArray> now = exportedFiles();
  const QString poster = QStringLiteral("media/clip_KVR.mov");
  ASSERT_EQ(now.count(poster), 1u);
  EXPECT_EQ(now.at(poster).size(), earlier.at(poster).size());
  now.erase(poster);
  earlier.erase(poster);
  EXPECT_EQ(now, earlier) << "every other file as the earlier export left it, nothing beside";
}

} // namespace
