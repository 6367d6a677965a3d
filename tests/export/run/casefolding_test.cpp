// Exports onto a disk that does not tell capital from small letters (a FAT memory stick): two files
// whose names differ only in case would be one file there, and one of them would be lost.
#include "export/run/exportfixture.h"
#include "support/foldingdisk.h"
#include "support/testqtfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

struct FoldingCase {
  const char *label;
  const char *movie;   // the movie's file name
  const char *refusal; // the message, with %1 for the media folder; "" when the run goes on
};

void PrintTo(const FoldingCase &c, std::ostream *os) { *os << c.label; }

class FoldingDiskExport : public exporttest::ExportFixture {
protected:
  FoldingDiskExport() : ExportFixture(90) {}

  // The export folder is the disk.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExportFixture::SetUp());
    disk.emplace(exportFolder().toStdString());
  }

  std::optional<FoldingDisk> disk;
};

class ExportOntoAFoldingDisk : public FoldingDiskExport,
                               public testing::WithParamInterface<FoldingCase> {};

TEST_P(ExportOntoAFoldingDisk, RefusesNamesThatDifferOnlyInCase) {
  const FoldingCase &c = GetParam();
  KELVORY_REQUIRE_FOLDING_DISK(*disk);
  const QString movie = dir.filePath(QString::fromUtf8(c.movie));
  if (movie != moviePath())
    ASSERT_TRUE(QFile::rename(moviePath(), movie));
  dialogs.answerOpen(dir.filePath("background.png"));
  app()._FileImportImage_Action();
  dialogs.answerOpen(movie);
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  exportPage(0, 0);
  if (!*c.refusal) {
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
    EXPECT_EQ(readFile(media() + "/" + QString::fromUtf8(c.movie)), readFile(movie));
    EXPECT_TRUE(QFile::exists(exportFolder() + "/index.html"));
    return;
  }
  EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(c.refusal).arg(media())});
  EXPECT_TRUE(entries(exportFolder()).isEmpty()) << "nothing written, the disk's probe gone";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportOntoAFoldingDisk,
    testing::Values(
        FoldingCase{"MovieNamedLikeThePoster", "abcdefghij_kvr.mov", "The export would write the poster movie \"%1/abcdefghij_KVR.mov\" and the copy of the movie \"%1/abcdefghij_kvr.mov\" as one file, since the disk does not tell capital from small letters. Nothing was written. Give the movie file another name and import it again."},
        FoldingCase{"MovieNamedLikeTheScript", "ac_quicktime.js", "The export would write the embedding script \"%1/AC_QuickTime.js\" and the copy of the movie \"%1/ac_quicktime.js\" as one file, since the disk does not tell capital from small letters. Nothing was written. Give the movie file another name and import it again."},
        FoldingCase{"NamesApartInEveryCase", "clip.mov", ""}),
    [](const testing::TestParamInfo<FoldingCase> &info) { return std::string(info.param.label); });
// clang-format on

// A second page whose movie is named, but for the case of a letter, like the first page's poster:
// the disk would take the copy of the movie for that poster.
TEST_F(FoldingDiskExport, KeepsTheFirstPagesPosterFromTheSecondPagesMovie) {
  KELVORY_REQUIRE_FOLDING_DISK(*disk);
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(0, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  const QByteArray poster = readFile(media() + "/clip_KVR.mov");
  ASSERT_FALSE(poster.isEmpty());
  const QStringList before = entries(media());

  const QString movie = dir.filePath("Clip_KVR.mov");
  ASSERT_TRUE(QFile::copy(moviePath(), movie));
  dialogs.answerOpen(movie);
  app()._ImportMovie_Action();
  settle();
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  exportPage(exportFolder() + "/page2.html", 0, 0);

  EXPECT_EQ(
      dialogs.messages,
      QStringList{QStringLiteral("The export would replace the poster movie \"%1/Clip_KVR.mov\" "
                                 "of an earlier export with the copy of the movie. Nothing "
                                 "was written. Give the movie file another name and import "
                                 "it again.")
                      .arg(media())});
  EXPECT_EQ(readFile(media() + "/clip_KVR.mov"), poster);
  EXPECT_EQ(entries(media()), before);
  EXPECT_FALSE(QFile::exists(exportFolder() + "/page2.html"));
}

} // namespace
