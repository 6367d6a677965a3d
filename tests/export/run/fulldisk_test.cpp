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
#include <ostream>
#include <random>
#include <string>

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
  QStringList slices;
  for (int cell = 1; cell <= 9; ++cell)
    slices << QStringLiteral("clip_%1.jpg (No space left on device)").arg(cell);
  ASSERT_EQ(dialogs.messages.size(), 4) << dialogs.messages.join(" | ").toStdString();
  EXPECT_EQ(dialogs.messages[0], QStringLiteral("These pictures cannot be written to %1: %2.")
                                     .arg(media(), slices.join(", ")));
  EXPECT_EQ(dialogs.messages[1], exporter::kStepWriteText) << "the page";
  EXPECT_EQ(dialogs.messages[2], exporter::kStepWriteText) << "the movie list";
  EXPECT_TRUE(dialogs.messages[3].contains("clip_KVR.mov") &&
              dialogs.messages[3].contains("No space left on device"))
      << dialogs.messages[3].toStdString();
  EXPECT_EQ(exportedFiles(), earlier) << "every file as the earlier export left it, nothing beside";
}

// A picture far larger as a JPEG than the gradient of the first export.
QImage noise(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixel(x, y, qRgb(int(random() % 256), int(random() % 256), int(random() % 256)));
  return picture;
}

struct LayoutCase {
  const char *label;
  int layout;
  QStringList pictures; // in the order the run names them
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.label; }

class FullDiskPictures : public FullDiskExport, public testing::WithParamInterface<LayoutCase> {};

// The disk fills while the second export writes its larger pictures: each picture is then either
// the earlier export's or the whole new one, and those kept are named with the reason.
TEST_P(FullDiskPictures, AreTheEarlierOnesOrWholeNewOnesAndThoseKeptAreNamed) {
  const LayoutCase &c = GetParam();
  KELVORY_REQUIRE_MOUNTED(*disk);
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(c.layout, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  const std::map<QString, QByteArray> earlier = exportedFiles();

  ASSERT_TRUE(
      noise(exporttest::kPictureWidth, exporttest::kPictureHeight).save(dir.filePath("noise.png")));
  dialogs.answerOpen(dir.filePath("noise.png"));
  app()._FileImportImage_Action();
  settle();
  // What the second export's pictures are when they have the room: the same export elsewhere.
  const QString reference = dir.filePath("reference");
  QDir().mkpath(reference);
  exportPage(reference + "/index.html", c.layout, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  ASSERT_NO_FATAL_FAILURE(disk->fill(64 * 1024));
  exportPage(c.layout, 0);

  const std::map<QString, QByteArray> now = exportedFiles();
  QStringList kept;
  for (const QString &picture : c.pictures) {
    const QString name = "media/" + picture;
    const QByteArray newer = readFile(reference + "/" + name);
    ASSERT_NE(newer, earlier.at(name)) << picture.toStdString();
    ASSERT_EQ(now.count(name), 1u) << picture.toStdString();
    EXPECT_TRUE(now.at(name) == earlier.at(name) || now.at(name) == newer)
        << picture.toStdString() << " is " << now.at(name).size() << " bytes, neither the "
        << earlier.at(name).size() << " of the earlier nor the " << newer.size() << " of the new";
    if (now.at(name) == earlier.at(name))
      kept << picture;
  }
  ASSERT_FALSE(kept.isEmpty()) << "the disk was to be too small for the new pictures";
  QString named =
      QStringLiteral("The picture %1 cannot be written to %2 (No space left on device).")
          .arg(kept.value(0), media());
  if (kept.size() > 1) {
    for (QString &picture : kept)
      picture += " (No space left on device)";
    named =
        QStringLiteral("These pictures cannot be written to %1: %2.").arg(media(), kept.join(", "));
  }
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_EQ(dialogs.messages[0], named);
  QStringList names;
  for (const auto &[name, bytes] : now)
    names << name;
  QStringList earlierNames;
  for (const auto &[name, bytes] : earlier)
    earlierNames << name;
  EXPECT_EQ(names, earlierNames) << "nothing beside the earlier export's files";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, FullDiskPictures,
    testing::Values(
        LayoutCase{"Table", 0, {"clip_1.jpg", "clip_2.jpg", "clip_3.jpg", "clip_4.jpg", "clip_5.jpg", "clip_6.jpg", "clip_7.jpg", "clip_8.jpg", "clip_9.jpg"}},
        LayoutCase{"StyleSheet", 1, {"clip_trailer.jpg", "clip_5.jpg"}}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.label); });
// clang-format on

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
