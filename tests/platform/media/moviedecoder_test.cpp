#include "support/testmovies.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"

#include "platform/media/framegrabber.h"
#include "platform/media/moviedecoder.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using platform::FrameGrabber;
using platform::MovieDecoder;

namespace {

class MovieTest : public ::testing::Test {
protected:
  QString file(const QString &name) const { return dir.filePath(name); }

  // The numbered movie is made once for the tests that step through frames.
  static QString numbered() {
    static QTemporaryDir shared;
    static const QString path = testmovies::makeNumberedMovie(shared.filePath("numbered.mp4"));
    return path;
  }

  QTemporaryDir dir;
};

struct SizeCase {
  const char *name;
  int width;
  int height;
  QStringList extra;
  int displayWidth;
  int displayHeight;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class MovieSizeTest : public MovieTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MovieSizeTest, ReportsTheSizeAsDisplayed) {
  const SizeCase &c = GetParam();
  const QString path =
      testmovies::makeMovie(file(QString::fromLatin1(c.name)), c.width, c.height, 1.0, 10, c.extra);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->movieWidth(), c.displayWidth);
  EXPECT_EQ(movie->movieHeight(), c.displayHeight);
  EXPECT_TRUE(movie->hasVideo());
  EXPECT_NEAR(movie->duration(), 1.0, 0.05);
  EXPECT_NEAR(movie->frameDuration(), 0.1, 1e-9);
  // The frame is the displayed size too, so a still taken from it fills the movie's rectangle.
  const QImage frame = movie->frameAt(0.5);
  EXPECT_EQ(frame.size(), QSize(c.displayWidth, c.displayHeight));
  EXPECT_EQ(frame.format(), QImage::Format_RGB32);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Sizes, MovieSizeTest,
    ::testing::Values(
        SizeCase{"qvga.mov", 320, 240, {}, 320, 240},
        SizeCase{"odd.mp4", 322, 242, {}, 322, 242},
        SizeCase{"small.m4v", 160, 120, {"-f", "mp4"}, 160, 120},
        SizeCase{"anamorphic.mov", 320, 240, {"-vf", "setsar=2"}, 640, 240}),
    [](const auto &info) {
      return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
    });
// clang-format on

TEST_F(MovieTest, SoundOnlyFileIsAMovieWithoutHeight) {
  const QString path = file("sound.mov");
  testmovies::makeSoundOnly(path);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->movieHeight(), 0);
  EXPECT_FALSE(movie->hasVideo());
  EXPECT_TRUE(movie->frameAt(0.5).isNull());
}

TEST_F(MovieTest, StillPicturesRenamedAsMoviesAreNotMovies) {
  const QImage picture = testpictures::flat({320, 240}, Qt::red);
  ASSERT_TRUE(picture.save(file("png.mov"), "PNG"));
  ASSERT_TRUE(picture.save(file("jpeg.mov"), "JPEG"));
  ASSERT_TRUE(testmovies::runFfmpeg({"-i", file("png.mov"), "-f", "gif", file("gif.mov")}));
  EXPECT_FALSE(MovieDecoder::open(file("png.mov")));
  EXPECT_FALSE(MovieDecoder::open(file("jpeg.mov")));
  EXPECT_FALSE(MovieDecoder::open(file("gif.mov")));
}

struct OneFrameCase {
  const char *name;
  QStringList encoding;
};

void PrintTo(const OneFrameCase &c, std::ostream *os) { *os << c.name; }

class OneFrameMovieTest : public MovieTest, public ::testing::WithParamInterface<OneFrameCase> {};

// A movie container around a single frame is a movie, with or without sound, whatever codes the
// frame: it gives that frame at every time.
TEST_P(OneFrameMovieTest, IsAMovieThatGivesItsFrame) {
  const QString path = testmovies::makeOneFrameMovie(file("one.mov"), 17, GetParam().encoding);
  ASSERT_FALSE(path.isEmpty());
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  ASSERT_TRUE(movie);
  EXPECT_TRUE(movie->hasVideo());
  EXPECT_EQ(movie->movieWidth(), 64);
  for (const double at : {0.0, 0.05, 5.0}) {
    double start = -1;
    EXPECT_EQ(testmovies::frameNumberOf(movie->frameAt(at, start)), 17) << at;
    EXPECT_EQ(start, 0.0) << at;
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codecs, OneFrameMovieTest,
    ::testing::Values(
        OneFrameCase{"H264", testmovies::kH264},
        OneFrameCase{"MJPEG", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}},
        OneFrameCase{"PNG", {"-c:v", "png", "-pix_fmt", "rgb24"}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(MovieTest, FilesThatAreNoMoviesOpenAsNothing) {
  ASSERT_NO_FATAL_FAILURE(
      writeFile(file("notes.mov"), "This is not a movie at all, just some words.\n"));
  ASSERT_NO_FATAL_FAILURE(writeFile(file("empty.mp4"), QByteArray()));
  // ffmpeg writes the index at the end by default: half a file has none.
  const QString whole = testmovies::makeMovie(file("whole.mp4"), 320, 240, 2.0);
  const QString half = testmovies::truncatedCopy(whole, file("half.mp4"), QFile(whole).size() / 2);

  EXPECT_FALSE(MovieDecoder::open(file("notes.mov")));
  EXPECT_FALSE(MovieDecoder::open(file("empty.mp4")));
  EXPECT_FALSE(MovieDecoder::open(file("missing.mov")));
  EXPECT_FALSE(MovieDecoder::open(half));
  EXPECT_FALSE(MovieDecoder::open(QString()));
}

TEST_F(MovieTest, PlaylistUnderAMovieNameIsNotFollowed) {
  const QString target = testmovies::makeMovie(file("real.mp4"), 320, 240);
  ASSERT_NO_FATAL_FAILURE(
      writeFile(file("playlist.mov"), "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" +
                                          QFile::encodeName(target) + "\n#EXT-X-ENDLIST\n"));
  ASSERT_NO_FATAL_FAILURE(writeFile(file("concat.mov"), "ffconcat version 1.0\nfile '" +
                                                            QFile::encodeName(target) + "'\n"));
  EXPECT_FALSE(MovieDecoder::open(file("playlist.mov")));
  EXPECT_FALSE(MovieDecoder::open(file("concat.mov")));
}

TEST_F(MovieTest, NameWithAColonIsAFileName) {
  const QString path = testmovies::makeMovie(file("take:two.mov"), 320, 240);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->movieWidth(), 320);
}

TEST_F(MovieTest, TruncatedMovieWithItsIndexFirstNeverCrashes) {
  const QString whole = testmovies::makeMovie(file("fast.mp4"), 320, 240, 3.0, 10,
                                              {"-movflags", "+faststart", "-g", "10"});
  const QString cut =
      testmovies::truncatedCopy(whole, file("cut.mp4"), QFile(whole).size() * 2 / 3);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(cut);
  ASSERT_TRUE(movie); // the index is whole; the frames after the cut are missing
  EXPECT_EQ(movie->movieWidth(), 320);
  EXPECT_FALSE(movie->frameAt(0.0).isNull());
  for (const double at : {1.5, 2.9, 100.0}) {
    const QImage frame = movie->frameAt(at);
    if (!frame.isNull())
      EXPECT_EQ(frame.size(), QSize(320, 240));
  }
}

TEST_F(MovieTest, DamagedMovieNeverCrashes) {
  const QString whole =
      testmovies::makeMovie(file("damaged.mp4"), 320, 240, 2.0, 10, {"-movflags", "+faststart"});
  QByteArray bytes = readFile(whole);
  ASSERT_FALSE(bytes.isEmpty());
  // Overwrite the coded frames after the index with a pattern of noise.
  for (qsizetype i = bytes.size() / 4; i < bytes.size(); i += 7)
    bytes[i] = static_cast<char>(i * 31);
  ASSERT_NO_FATAL_FAILURE(writeFile(whole, bytes));
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(whole);
  ASSERT_TRUE(movie);
  for (const double at : {0.0, 0.7, 1.9})
    movie->frameAt(at);
}

struct FrameCase {
  double seconds;
  int frame;
};

// "0_099s" for 0.099 seconds, "Minus1s" for -1.
std::string frameCaseName(const FrameCase &c) {
  std::string seconds = QString::number(std::abs(c.seconds)).replace('.', '_').toStdString();
  return (c.seconds < 0 ? "Minus" : "") + seconds + "s";
}

void PrintTo(const FrameCase &c, std::ostream *os) { *os << frameCaseName(c); }

class FrameAtTest : public MovieTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(FrameAtTest, IsTheLastFrameStartingAtOrBeforeThePosition) {
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(numbered());
  ASSERT_TRUE(movie);
  EXPECT_EQ(testmovies::frameNumberOf(movie->frameAt(GetParam().seconds)), GetParam().frame);
}

// Ten frames a second, a key frame every ten frames.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Positions, FrameAtTest,
    ::testing::Values(
        FrameCase{0.0, 0},
        FrameCase{0.099, 0},
        FrameCase{0.1, 1},
        FrameCase{0.85, 8},
        FrameCase{0.999, 9},
        FrameCase{1.0, 10},
        FrameCase{1.05, 10},
        FrameCase{1.1, 11},
        FrameCase{1.999, 19},
        FrameCase{2.5, 25},
        FrameCase{2.9, 29},
        FrameCase{60.0, 29},
        FrameCase{-1.0, 0}),
    [](const auto &info) { return frameCaseName(info.param); });
// clang-format on

TEST_F(MovieTest, FramesInAnyOrderComeOutRight) {
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(numbered());
  ASSERT_TRUE(movie);
  for (const int frame : {27, 3, 14, 13, 29, 0, 10, 9})
    EXPECT_EQ(testmovies::frameNumberOf(movie->frameAt(frame / 10.0)), frame) << frame;
}

// A player asks for one time after another, mostly a little later than the last; the frames
// decoded on from the last one are those a fresh seek gives, and each says when it starts.
TEST_F(MovieTest, LaterTimesGiveTheSameFramesAsASeek) {
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(numbered());
  ASSERT_TRUE(movie);
  std::vector<double> times;
  for (int step = 0; step <= 92; ++step)
    times.push_back(step * 0.033); // played at about three requests a frame, past the end
  for (const double at : {2.95, 0.05, 1.25, 1.26, 1.39, 2.0, 60.0, 2.9, 0.0})
    times.push_back(at);
  for (const double at : times) {
    const int frame = std::min(static_cast<int>(std::floor(at * 10 + 1e-9)), 29);
    double start = -1;
    EXPECT_EQ(testmovies::frameNumberOf(movie->frameAt(at, start)), frame) << at;
    EXPECT_NEAR(start, frame / 10.0, 1e-9) << at;
  }
}

// A time that is exactly a frame's start gives that frame, also when the decoder holds it
// already as the frame after the one it gave last (asked for a time inside the frame before).
TEST_F(MovieTest, AFramesStartGivesThatFrameAfterATimeInsideTheFrameBefore) {
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(numbered());
  ASSERT_TRUE(movie);
  for (const int frame : {1, 2, 5, 11, 29}) {
    movie->frameAt((frame - 0.5) / 10);
    double start = -1;
    EXPECT_EQ(testmovies::frameNumberOf(movie->frameAt(frame / 10.0, start)), frame);
    EXPECT_NEAR(start, frame / 10.0, 1e-9) << frame;
  }
}

// Frames whose times follow no one rate, and frames an edit list hides: each frame's own start
// gives it, and a time inside it gives it with that start.
TEST_F(MovieTest, FramesComeByTheirOwnTimes) {
  const std::unique_ptr<MovieDecoder> variable =
      MovieDecoder::open(testmovies::makeVariableRateMovie(file("variable.mp4")));
  const std::unique_ptr<MovieDecoder> cut =
      MovieDecoder::open(testmovies::makeEditListMovie(file("cut.mov")));
  ASSERT_TRUE(variable && cut);
  for (int frame = 0; frame < 50; ++frame) {
    for (const double late : {0.0, 0.039}) {
      double start = -1;
      const QImage picture = variable->frameAt(testmovies::variableRateStart(frame) + late, start);
      EXPECT_EQ(testmovies::frameNumberOf(picture), frame) << late;
      EXPECT_NEAR(start, testmovies::variableRateStart(frame), 1e-9) << frame;
    }
  }
  EXPECT_EQ(testmovies::frameNumberOf(variable->frameAt(1.9)), 24);
  for (int frame = testmovies::kEditListFirstFrame; frame <= testmovies::kEditListLastFrame;
       ++frame) {
    const double at = (frame - testmovies::kEditListFirstFrame) * 1001 / 30000.0;
    double start = -1;
    EXPECT_EQ(testmovies::frameNumberOf(cut->frameAt(at, start)), frame);
    EXPECT_NEAR(start, at, 1e-9) << frame;
  }
}

// Times and frame starts count from the first frame, also where the file's time stamps begin
// later than 0.
TEST_F(MovieTest, FrameStartsCountFromTheFirstFrame) {
  const QString path = file("offset.mkv");
  testmovies::runFfmpeg({"-i", numbered(), "-c", "copy", "-output_ts_offset", "1.5", path});
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  ASSERT_TRUE(movie);
  for (const double at : {0.0, 0.25, 1.0, 2.97}) {
    const int frame = static_cast<int>(std::floor(at * 10 + 1e-9));
    double start = -1;
    EXPECT_EQ(testmovies::frameNumberOf(movie->frameAt(at, start)), frame) << at;
    EXPECT_NEAR(start, frame / 10.0, 1e-9) << at;
  }
}

TEST_F(MovieTest, FrameGrabberShowsTheFrameAtItsPosition) {
  const std::unique_ptr<FrameGrabber> grabber = FrameGrabber::open(numbered());
  ASSERT_TRUE(grabber);
  EXPECT_EQ(grabber->movieWidth(), 64);
  EXPECT_EQ(grabber->movieHeight(), 48);
  EXPECT_EQ(testmovies::frameNumberOf(grabber->picture()), 0);
  grabber->setPosition(1.734);
  EXPECT_DOUBLE_EQ(grabber->position(), 1.734);
  EXPECT_EQ(testmovies::frameNumberOf(grabber->picture()), 17);
  EXPECT_FALSE(FrameGrabber::open(file("missing.mov")));
}

} // namespace
