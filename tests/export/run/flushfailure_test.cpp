// Exports over an earlier one onto a disk that takes every write and reports its failure only at
// the flush or the close (a network file system, a quota, a failing disk): the file that failed
// stays as the earlier export left it, and the failure is reported.
#include "export/run/exportfixture.h"
#include "quicktime/atommovie.h"
#include "support/flushfailure.h"
#include "support/testmovies.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct FailingCase {
  const char *label;
  int layout; // 0 table, 1 style sheet
  FlushFailure::Step step;
  const char *file;   // below the export folder
  const char *report; // the message, with %1 for the folder "media"
};

// The picture of the poster's one frame; empty when the poster cannot be read.
QByteArray posterFrame(const QString &poster) {
  const auto movie = kelvory::quicktime::AtomMovie::open(QFile::encodeName(poster).toStdString());
  if (!movie || movie->trackCount() == 0)
    return {};
  const auto frames = movie->trackSamples(0);
  if (!frames || frames->size() != 1)
    return {};
  const std::vector<std::uint8_t> &frame = frames->front();
  return QByteArray(reinterpret_cast<const char *>(frame.data()), qsizetype(frame.size()));
}

void PrintTo(const FailingCase &c, std::ostream *os) { *os << c.label; }

class FailingFlushOrClose : public exporttest::ExportFixture,
                            public testing::WithParamInterface<FailingCase> {
protected:
  FailingFlushOrClose() : ExportFixture(150) {}
};

TEST_P(FailingFlushOrClose, KeepsTheEarlierFileAndIsReported) {
  const FailingCase &c = GetParam();
  const QString file = QString::fromUtf8(c.file);
  ASSERT_NO_FATAL_FAILURE(importFiles());
  exportPage(c.layout, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  const QByteArray earlier = readFile(exportFolder() + "/" + file);
  ASSERT_FALSE(earlier.isEmpty());

  // Another picture of another size, and the movie made anew: every file of the next export
  // differs from the earlier one, as the same export elsewhere shows.
  ASSERT_TRUE(testpictures::gradient(600, 440, 200).save(dir.filePath("wider.png")));
  dialogs.answerOpen(dir.filePath("wider.png"));
  app()._FileImportImage_Action();
  ASSERT_FALSE(
      testmovies::makeMovie(moviePath(), exporttest::kMovieWidth, exporttest::kMovieHeight, 2.0, 25)
          .isEmpty());
  settle();
  const QString reference = dir.filePath("reference");
  QDir().mkpath(reference);
  exportPage(reference + "/index.html", c.layout, 0);
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  ASSERT_NE(readFile(reference + "/" + file), earlier);

  const QStringList before = entries(media());
  {
    const FlushFailure failing(c.step, "." + QFileInfo(file).fileName().toStdString() + ".");
    exportPage(c.layout, 0);
    EXPECT_GE(failing.failures(), 1);
  }
  QString report = QString::fromUtf8(c.report);
  if (report.contains("%1"))
    report = report.arg(media());
  EXPECT_EQ(dialogs.messages, QStringList{report});
  EXPECT_EQ(readFile(exportFolder() + "/" + file), earlier);
  EXPECT_EQ(entries(exportFolder()), (QStringList{"index.html", "media"}));
  EXPECT_EQ(entries(media()), before) << "nothing left beside";
  // A poster made anew shows the new movie cell, whether or not the cell's file was written.
  if (!file.endsWith("_KVR.mov")) {
    const QByteArray newCell = readFile(reference + "/media/clip_5.jpg");
    ASSERT_FALSE(newCell.isEmpty());
    EXPECT_EQ(posterFrame(media() + "/clip_KVR.mov"), newCell);
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, FailingFlushOrClose,
    testing::Values(
        FailingCase{"SliceFlush", 0, FlushFailure::Step::Flush, "media/clip_1.jpg", "The picture clip_1.jpg cannot be written to %1 (Input/output error)."},
        FailingCase{"SliceClose", 0, FlushFailure::Step::Close, "media/clip_1.jpg", "The picture clip_1.jpg cannot be written to %1 (Input/output error)."},
        FailingCase{"MovieCellFlush", 0, FlushFailure::Step::Flush, "media/clip_5.jpg", "The picture clip_5.jpg cannot be written to %1 (Input/output error)."},
        FailingCase{"StyleSheetMovieCellFlush", 1, FlushFailure::Step::Flush, "media/clip_5.jpg", "The picture clip_5.jpg cannot be written to %1 (Input/output error)."},
        FailingCase{"StyleSheetBackgroundFlush", 1, FlushFailure::Step::Flush, "media/clip_trailer.jpg", "The picture clip_trailer.jpg cannot be written to %1 (Input/output error)."},
        FailingCase{"PageFlush", 0, FlushFailure::Step::Flush, "index.html", "An error occured in line : o.writeline htmltext.text"},
        FailingCase{"PageClose", 0, FlushFailure::Step::Close, "index.html", "An error occured in line : o.writeline htmltext.text"},
        FailingCase{"PosterFlush", 0, FlushFailure::Step::Flush, "media/clip_KVR.mov", "An unexpected error occurred: the poster movie clip_KVR.mov cannot be written (cannot finish writing %1/clip_KVR.mov: Input/output error)"},
        FailingCase{"PosterClose", 0, FlushFailure::Step::Close, "media/clip_KVR.mov", "An unexpected error occurred: the poster movie clip_KVR.mov cannot be written (cannot finish writing %1/clip_KVR.mov: Input/output error)"},
        FailingCase{"MovieCopyFlush", 0, FlushFailure::Step::Flush, "media/clip.mov", "clip.mov cannot be copied to %1/clip.mov (Input/output error)."},
        FailingCase{"MovieCopyClose", 0, FlushFailure::Step::Close, "media/clip.mov", "clip.mov cannot be copied to %1/clip.mov (Input/output error)."}),
    [](const testing::TestParamInfo<FailingCase> &info) { return std::string(info.param.label); });
// clang-format on

struct ExportCase {
  const char *label;
  int layout;
  int embedMode;
};

void PrintTo(const ExportCase &c, std::ostream *os) { *os << c.label; }

class FlushedOnce : public exporttest::ExportFixture,
                    public testing::WithParamInterface<ExportCase> {
protected:
  FlushedOnce() : ExportFixture(150) {}
};

// Every file of an export reaches the disk with one flush, the poster movie included, which the
// export makes in two steps.
TEST_P(FlushedOnce, EveryFileOfTheExport) {
  const ExportCase &c = GetParam();
  ASSERT_NO_FATAL_FAILURE(importFiles());
  std::map<std::string, int> flushes;
  {
    const FlushCount counting;
    exportPage(c.layout, c.embedMode);
    for (const auto &[name, count] : counting.byName())
      flushes[FlushCount::finalName(name)] += count;
  }
  ASSERT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  QStringList written = entries(media());
  written << QStringLiteral("index.html");
  std::map<std::string, int> once;
  for (const QString &name : written)
    once[name.toStdString()] = 1;
  EXPECT_EQ(flushes, once);
}

INSTANTIATE_TEST_SUITE_P(Exports, FlushedOnce,
                         testing::Values(ExportCase{"Table", 0, 0},
                                         ExportCase{"StyleSheetWithMovieList", 1, 1}),
                         [](const testing::TestParamInfo<ExportCase> &info) {
                           return std::string(info.param.label);
                         });

} // namespace
