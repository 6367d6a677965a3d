// The poster movie as the export leaves it: a user's composition exported through the real
// windows, then read back by our QuickTime library and by FFmpeg, which shares no code with it.
#include "export/core/templatefolder.h"
#include "export/run/exportfixture.h"

#include "quicktime/atommovie.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace qt = kelvory::quicktime;

namespace {

using exporttest::kMovieHeight;
using exporttest::kMovieWidth;

constexpr int kCellWidth = kMovieWidth;
constexpr int kCellHeight = kMovieHeight; // the controller bar is switched off

QByteArray toByteArray(const std::vector<std::uint8_t> &bytes) {
  return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

std::filesystem::path fsPath(const QString &path) {
  return std::filesystem::path(path.toStdString());
}

qt::AtomMovie openMovie(const QString &path) {
  auto movie = qt::AtomMovie::open(fsPath(path));
  if (!movie)
    throw std::runtime_error(movie.error().message);
  return std::move(*movie);
}

QByteArray outputOf(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
  EXPECT_EQ(process.exitCode(), 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

QJsonObject ffprobe(const QString &file) {
  return QJsonDocument::fromJson(outputOf("ffprobe", {"-v", "error", "-show_streams",
                                                      "-show_format", "-of", "json", file}))
      .object();
}

class PosterExport : public exporttest::ExportFixture {
protected:
  PosterExport() : ExportFixture(90) {}

  // A template folder of the test's own, holding copies of the real templates, so that the
  // templates a test adds stay out of the folder every other test reads.
  QTemporaryDir wired;
  QString wiredFolder() const { return wired.path(); }

  QString poster() const { return media() + "/clip_KVR.mov"; }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ExportFixture::SetUp());
    for (const QString &file :
         QStringList{"url_int.mov", "url_ext.mov", "url_start.mov", "AC_QuickTime.js"})
      ASSERT_TRUE(
          QFile::copy(exporttest::builtTemplates() + "/" + file, wiredFolder() + "/" + file))
          << file.toStdString();
    exporter::setTemplateFolder(wiredFolder());
    ASSERT_NO_FATAL_FAILURE(importFiles());
    if (inspector().CheckBoxController->isChecked())
      inspector().CheckBoxController->click();
    settle();
  }

  // A copy of a real template with its track resized, its time scale and duration changed and
  // its track switched off, as a template made elsewhere might come.
  QString resizedTemplate(double width, double height, std::uint32_t timeScale,
                          std::uint64_t duration) {
    const QString name = QStringLiteral("resized");
    const qt::AtomMovie real = openMovie(wiredFolder() + "/url_int.mov");
    qt::AtomMovie copy = qt::AtomMovie::create(timeScale);
    if (!copy.insertTrackCopy(real, 0))
      throw std::runtime_error("the template's track cannot be copied");
    qt::TrackHeader header = copy.trackHeader(0);
    header.width = width;
    header.height = height;
    header.flags &= ~qt::TrackHeader::kEnabled;
    copy.setTrackHeader(0, header);
    copy.setDuration(duration);
    if (!copy.save(fsPath(wiredFolder() + "/" + name + ".mov")))
      throw std::runtime_error("the template copy cannot be written");
    return name;
  }
};

struct EmbedCase {
  int layout;
  int embedMode;
  const char *templateName;
};

void PrintTo(const EmbedCase &mode, std::ostream *out) { *out << mode.templateName; }

class PosterEachMode : public PosterExport, public testing::WithParamInterface<EmbedCase> {};

TEST_P(PosterEachMode, PictureTrackAndTheTemplatesSpriteTrackScaledToTheCell) {
  const EmbedCase mode = GetParam();
  const QString templatePath = wiredFolder() + "/" + mode.templateName + ".mov";
  const QByteArray templateBefore = readFile(templatePath);
  ASSERT_FALSE(templateBefore.isEmpty());

  exportPage(mode.layout, mode.embedMode);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
  EXPECT_EQ(composer().Spritefolder.AbsolutePath(), QFileInfo(templatePath).absoluteFilePath());
  ASSERT_EQ(composer().MyImgPos(5, 3), kCellWidth);
  ASSERT_EQ(composer().MyImgPos(5, 4), kCellHeight);
  EXPECT_TRUE(QFile::exists(media() + "/AC_QuickTime.js")) << "the run goes on after the poster";

  const qt::AtomMovie movie = openMovie(poster());
  const qt::AtomMovie sprite = openMovie(templatePath);
  ASSERT_EQ(movie.trackCount(), 2);

  // The picture: one frame, the movie cell's JPEG as it lies in "media".
  const auto frames = movie.trackSamples(0);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 1u);
  EXPECT_EQ(toByteArray(frames->front()), readFile(media() + "/clip_5.jpg"));

  // The sprite track: the template's, in front, enabled, named like it, scaled to the cell.
  EXPECT_EQ(movie.handlerType(1), sprite.handlerType(0));
  EXPECT_EQ(movie.trackName(1), sprite.trackName(0));
  EXPECT_EQ(movie.trackName(1), mode.templateName);
  const qt::TrackHeader header = movie.trackHeader(1);
  EXPECT_EQ(header.layer, -100);
  EXPECT_TRUE(header.flags & qt::TrackHeader::kEnabled);
  EXPECT_EQ(movie.trackBounds(1), (qt::Rect{0, 0, kCellWidth, kCellHeight}));
  const auto spriteSamples = movie.trackSamples(1);
  const auto templateSamples = sprite.trackSamples(0);
  ASSERT_TRUE(spriteSamples && templateSamples);
  EXPECT_EQ(*spriteSamples, *templateSamples);

  EXPECT_EQ(movie.timeScale(), sprite.timeScale());
  EXPECT_EQ(movie.duration(), sprite.duration());
  EXPECT_EQ(readFile(templatePath), templateBefore) << "the template file is never written";

  // FFmpeg sees the same two tracks, both enabled, and the same picture.
  const QJsonObject probe = ffprobe(poster());
  const QJsonArray streams = probe["streams"].toArray();
  ASSERT_EQ(streams.size(), 2);
  EXPECT_EQ(streams[0].toObject()["codec_name"].toString(), "mjpeg");
  EXPECT_EQ(streams[0].toObject()["width"].toInt(), kCellWidth);
  EXPECT_EQ(streams[0].toObject()["height"].toInt(), kCellHeight);
  EXPECT_EQ(streams[1].toObject()["codec_tag_string"].toString(), "sprt");
  for (const auto &stream : streams)
    EXPECT_EQ(stream.toObject()["disposition"].toObject()["default"].toInt(), 1) << "enabled";
  EXPECT_DOUBLE_EQ(probe["format"].toObject()["duration"].toString().toDouble(),
                   double(sprite.duration()) / sprite.timeScale());
  EXPECT_EQ(outputOf("ffmpeg", {"-v", "error", "-i", poster(), "-map", "0:0", "-c", "copy", "-f",
                                "data", "pipe:1"}),
            readFile(media() + "/clip_5.jpg"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Modes, PosterEachMode,
    testing::Values(
        EmbedCase{0, 0, "url_int"},
        EmbedCase{1, 1, "url_ext"},
        EmbedCase{0, 2, "url_start"},
        EmbedCase{1, 0, "url_int"}),
    [](const testing::TestParamInfo<EmbedCase> &info) {
      return std::string(info.param.layout == 0 ? "Table_" : "StyleSheet_") + info.param.templateName;
    });
// clang-format on

// Templates not made by the export's own generator: another track size, another time scale.
struct ForeignTemplate {
  const char *what;
  double width;
  double height;
  std::uint32_t timeScale;
  std::uint64_t duration;
  std::uint64_t posterDuration; // in the poster's 600 units
};

void PrintTo(const ForeignTemplate &foreign, std::ostream *out) { *out << foreign.what; }

class PosterForeignTemplate : public PosterExport,
                              public testing::WithParamInterface<ForeignTemplate> {};

TEST_P(PosterForeignTemplate, ScaledToTheCellAndLastingAsLong) {
  const ForeignTemplate foreign = GetParam();
  exportPage(0, 0);
  const QString name =
      resizedTemplate(foreign.width, foreign.height, foreign.timeScale, foreign.duration);
  ASSERT_EQ(openMovie(wiredFolder() + "/" + name + ".mov").trackBounds(0),
            (qt::Rect{0, 0, foreign.width, foreign.height}));

  composer().ExportMovie();
  composer().WiredCopyQTtrack(name);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();

  const qt::AtomMovie movie = openMovie(poster());
  ASSERT_EQ(movie.trackCount(), 2);
  EXPECT_EQ(movie.trackBounds(1), (qt::Rect{0, 0, kCellWidth, kCellHeight}));
  EXPECT_EQ(movie.timeScale(), 600u);
  EXPECT_EQ(movie.duration(), foreign.posterDuration);
  EXPECT_EQ(movie.trackHeader(1).layer, -100);
  EXPECT_TRUE(movie.trackHeader(1).flags & qt::TrackHeader::kEnabled);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Templates, PosterForeignTemplate,
    testing::Values(
        ForeignTemplate{"SmallerSameScale", 200, 150, 600, 900, 900},
        ForeignTemplate{"LargerOtherScale", 640, 360, 1000, 2500, 1500},
        ForeignTemplate{"OtherScaleRounded", 96, 64, 90000, 100000, 667}),
    [](const testing::TestParamInfo<ForeignTemplate> &info) {
      return std::string(info.param.what);
    });
// clang-format on

TEST_F(PosterExport, TrackAlreadyNamedLikeTheTemplateIsReportedAndNoTrackAdded) {
  exportPage(0, 2);
  ASSERT_TRUE(dialogs.messages.isEmpty());
  // A second sprite step on the same poster meets the track the first one added.
  composer().WiredCopyQTtrack("url_start");
  EXPECT_EQ(dialogs.messages, QStringList{"already a SpriteTrack named : url_start"});

  const qt::AtomMovie movie = openMovie(poster());
  ASSERT_EQ(movie.trackCount(), 2);
  EXPECT_EQ(movie.trackName(1), "url_start");
  EXPECT_TRUE(movie.trackHeader(1).flags & qt::TrackHeader::kEnabled);
}

TEST_F(PosterExport, PictureTrackNamedLikeTheTemplateGetsTheTemplateTracksNameAndNoSpriteTrack) {
  exportPage(0, 0);
  {
    // The exported poster's picture track alone, named like the template, on disk: the sprite
    // step opens the poster file when no poster of this run waits for it.
    const qt::AtomMovie exported = openMovie(poster());
    qt::AtomMovie plain = qt::AtomMovie::create();
    ASSERT_TRUE(plain.insertTrackCopy(exported, 0));
    ASSERT_TRUE(plain.setTrackName(0, "url_int"));
    ASSERT_TRUE(plain.save(fsPath(poster())));
  }
  composer().WiredCopyQTtrack("url_int");
  EXPECT_EQ(dialogs.messages, QStringList{"already a SpriteTrack named : url_int"});
  const qt::AtomMovie movie = openMovie(poster());
  ASSERT_EQ(movie.trackCount(), 1);
  EXPECT_EQ(movie.handlerType(0), qt::fourcc("vide"));
  EXPECT_EQ(movie.trackName(0), "url_int");
  EXPECT_EQ(movie.duration(), openMovie(wiredFolder() + "/url_int.mov").duration());
}

// A template that cannot be used is reported; the poster is written as the plain picture.
struct UnusableTemplate {
  const char *what;
  const char *content; // nullptr: no file at all
  const char *message;
};

void PrintTo(const UnusableTemplate &unusable, std::ostream *out) { *out << unusable.what; }

class PosterUnusableTemplate : public PosterExport,
                               public testing::WithParamInterface<UnusableTemplate> {};

TEST_P(PosterUnusableTemplate, ReportedAndThePosterKeepsItsPicture) {
  const UnusableTemplate unusable = GetParam();
  exportPage(1, 1);
  // The poster of the last export has its sprite track; the one made now has none yet.
  ASSERT_EQ(openMovie(poster()).trackCount(), 2);
  composer().ExportMovie();

  const QString name = QString::fromUtf8(unusable.what);
  if (unusable.content)
    ASSERT_NO_FATAL_FAILURE(writeFile(wiredFolder() + "/" + name + ".mov", unusable.content));
  EXPECT_NO_THROW(composer().WiredCopyQTtrack(name));

  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0],
            QString(unusable.message).arg(name + ".mov", QDir(wiredFolder()).absolutePath()));
  const qt::AtomMovie movie = openMovie(poster());
  ASSERT_EQ(movie.trackCount(), 1);
  EXPECT_EQ(movie.handlerType(0), qt::fourcc("vide"));
  const auto frames = movie.trackSamples(0);
  ASSERT_TRUE(frames);
  ASSERT_EQ(frames->size(), 1u);
  EXPECT_EQ(toByteArray(frames->front()), readFile(media() + "/clip_5.jpg"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Templates, PosterUnusableTemplate,
    testing::Values(
        UnusableTemplate{"Missing", nullptr, "The sprite template %1 is missing from the template folder %2."},
        UnusableTemplate{"NotAMovie", "#!/bin/sh\necho not a movie\n", "The sprite template %2/%1 is not a movie with a sprite track."},
        UnusableTemplate{"Empty", "", "The sprite template %2/%1 is not a movie with a sprite track."}),
    [](const testing::TestParamInfo<UnusableTemplate> &info) {
      return std::string(info.param.what);
    });
// clang-format on

TEST_F(PosterExport, EmbedModeWithoutTemplateNameLooksForDotMov) {
  exportPage(0, 0);
  composer().ExportMovie();
  composer().WiredCopyQTtrack(QString());
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("The sprite template .mov is missing"))
      << dialogs.messages[0].toStdString();
  EXPECT_EQ(openMovie(poster()).trackCount(), 1);
}

TEST_F(PosterExport, PosterThatCannotBeMadeEndsTheRunWithItsReason) {
  // A folder where the poster's file should go: the poster cannot be written there.
  QDir().mkpath(poster());
  exportPage(0, 0);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(
      "An unexpected error occurred: the poster movie clip_KVR.mov cannot"))
      << dialogs.messages[0].toStdString();
  EXPECT_TRUE(QFileInfo(poster()).isDir());
  EXPECT_FALSE(QFile::exists(media() + "/AC_QuickTime.js")) << "the run ends at the poster";
}

TEST_F(PosterExport, MovieCellPictureMissingIsReportedByName) {
  exportPage(0, 0);
  QFile::remove(media() + "/clip_5.jpg");
  try {
    composer().ExportMovie();
    FAIL() << "a poster without its picture passed for made";
  } catch (const std::runtime_error &failure) {
    EXPECT_TRUE(QString(failure.what()).contains("clip_5.jpg")) << failure.what();
  }
}

} // namespace
