/*
 * Drives a movie player widget with decoders opened on generated movies and checks what it shows
 * and where it stands: its size with the controller strip, stepping at several frame rates,
 * scrubbing and positions that snap to the start of the frame shown, playing with sound to the
 * last frame, pausing, an empty player, and a truncated file. Positions are cross-checked with a
 * separate frame grabber opened on the same file. The frame on screen is read from the pixels of
 * the picture widget, so both the reported position and the painted picture are tested.
 */
#include "support/testmovies.h"

#include "platform/media/framegrabber.h"
#include "platform/media/moviedecoder.h"
#include "platform/media/movieplayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>

using platform::FrameGrabber;
using platform::MovieDecoder;
using platform::MoviePlayer;

namespace {

class MoviePlayerTest : public ::testing::Test {
protected:
  // Makes one numbered movie per frame rate in a directory shared by the whole test run, and
  // reuses the file when it already exists, so only the first test asking for a rate pays for
  // making it.
  static QString numbered(int rate) {
    static QTemporaryDir shared;
    const QString path = shared.filePath(QStringLiteral("numbered-%1.mp4").arg(rate));
    if (!QFile::exists(path))
      testmovies::makeNumberedMovie(path, QString::number(rate));
    return path;
  }

  // The frame a grabber opened on the same file gives at the player's position.
  static int frameAtPlayer(const MoviePlayer &player, const QString &path) {
    // A fresh grabber keeps the check apart from the player's own decoder state; e.g. a player at
    // 1.5 s should give frame 15 here.
    const std::unique_ptr<FrameGrabber> grabber = FrameGrabber::open(path);
    grabber->setPosition(player.position());
    return testmovies::frameNumberOf(grabber->picture());
  }

  // The number of the frame on the screen, as the user sees it.
  static int shownFrame(MoviePlayer &player) {
    // Reads the pixels painted by the child named moviePicture rather than the player's position,
    // so a position that moved without a repaint is caught.
    return testmovies::frameNumberOf(player.findChild<QWidget *>("moviePicture")->grab().toImage());
  }

  QTemporaryDir dir;
};

TEST_F(MoviePlayerTest, TakesTheMovieSizePlusTheController) {
  const QString path = testmovies::makeMovie(dir.filePath("qvga.mov"), 320, 240);
  // The decoder is declared before the player, so it is destroyed after it; the player only
  // receives the raw pointer.
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  MoviePlayer player;
  player.setMovie(movie.get());
  EXPECT_TRUE(player.hasMovie());
  // A 320 x 240 movie plus 16 pixels of controller height gives 320 x 256.
  EXPECT_EQ(player.size(), QSize(320, 256));
  EXPECT_TRUE(player.findChild<QToolButton *>("playButton"));
  EXPECT_TRUE(player.findChild<QToolButton *>("stepBackButton"));
  EXPECT_TRUE(player.findChild<QToolButton *>("stepForwardButton"));
  EXPECT_TRUE(player.findChild<QSlider *>("scrubBar"));
  // A movie without sound has no speaker to switch.
  EXPECT_FALSE(player.findChild<QToolButton *>("speakerButton")->isVisibleTo(&player));
}

struct StepCase {
  // Frame rate passed to numbered().
  int rate;
  // Clicks on the step forward button, made before any back clicks.
  int forward;
  int back;
  // Frame the grabber must find at the player's final position.
  int frame;
};

std::string stepCaseName(const StepCase &c) {
  return "Rate" + std::to_string(c.rate) + "Forward" + std::to_string(c.forward) + "Back" +
         std::to_string(c.back);
}

void PrintTo(const StepCase &c, std::ostream *os) { *os << stepCaseName(c); }

class MoviePlayerStepTest : public MoviePlayerTest,
                            public ::testing::WithParamInterface<StepCase> {};

// Whatever the frame rate, the position a step lands on gives back the frame stepped to.
TEST_P(MoviePlayerStepTest, StepsLandOnTheFrame) {
  const StepCase c = GetParam();
  const QString path = numbered(c.rate);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  MoviePlayer player;
  player.setMovie(movie.get());
  QToolButton *forward = player.findChild<QToolButton *>("stepForwardButton");
  QToolButton *back = player.findChild<QToolButton *>("stepBackButton");
  // All forward clicks come before the back clicks; e.g. rate 10 with 12 forward and 1 back ends
  // on frame 11.
  for (int i = 0; i < c.forward; ++i)
    QTest::mouseClick(forward, Qt::LeftButton);
  for (int i = 0; i < c.back; ++i)
    QTest::mouseClick(back, Qt::LeftButton);
  // At rate 10 the movie has frames 0 to 29, so 40 forward clicks stop at 29, and back clicks from
  // frame 0 stay there.
  EXPECT_EQ(frameAtPlayer(player, path), c.frame);
  // The scrub bar counts milliseconds; e.g. a position of 0.3 s must leave the slider at 300.
  EXPECT_EQ(player.findChild<QSlider *>("scrubBar")->value(), qRound(player.position() * 1000));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rates, MoviePlayerStepTest,
    ::testing::Values(
        StepCase{10, 0, 0, 0},
        StepCase{10, 3, 0, 3},
        StepCase{10, 12, 1, 11},
        StepCase{10, 0, 2, 0},
        StepCase{10, 40, 0, 29},
        StepCase{30, 1, 0, 1},
        StepCase{30, 2, 0, 2},
        StepCase{30, 7, 2, 5},
        StepCase{24, 5, 0, 5},
        StepCase{24, 29, 0, 29}),
    [](const auto &info) { return stepCaseName(info.param); });
// clang-format on

TEST_F(MoviePlayerTest, ScrubbingMovesThePosition) {
  const QString path = numbered(10);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  MoviePlayer player;
  // The spy is attached before setMovie, so any positionChanged sent while loading is counted too.
  QSignalSpy moved(&player, &MoviePlayer::positionChanged);
  player.setMovie(movie.get());
  QSlider *scrub = player.findChild<QSlider *>("scrubBar");
  EXPECT_EQ(scrub->maximum(), 3000);
  scrub->setSliderDown(true); // as a drag does
  // 1540 is 1.54 s, inside frame 15, so the position is expected back as that frame's start, 1.5
  // s.
  scrub->setSliderPosition(1540);
  scrub->setSliderDown(false);
  // The position is the start of the frame shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(player) == 15; }, 5000))
      << "shows frame " << shownFrame(player);
  EXPECT_NEAR(player.position(), 1.5, 1e-9);
  EXPECT_EQ(frameAtPlayer(player, path), 15);
  EXPECT_FALSE(moved.isEmpty());
  // A position far past the 3 s end lands on the last frame, 29, which starts at 2.9 s.
  player.setPosition(99.0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(player) == 29; }, 5000))
      << "shows frame " << shownFrame(player);
  EXPECT_NEAR(player.position(), 2.9, 1e-9);
}

// A position that is exactly a frame's start shows that frame, also right after a position inside
// the frame before.
TEST_F(MoviePlayerTest, AFramesStartShowsThatFrame) {
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(numbered(10));
  MoviePlayer player;
  player.setMovie(movie.get());
  for (const int frame : {1, 4, 11, 20}) {
    // First a time half a frame earlier, e.g. 1.05 s for frame 11, so the player holds frame 10
    // before it is sent to the exact start, 1.1 s.
    player.setPosition((frame - 0.5) / 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(player) == frame - 1; }, 5000));
    player.setPosition(frame / 10.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(player) == frame; }, 5000))
        << "at " << frame / 10.0 << " s it shows frame " << shownFrame(player);
    EXPECT_NEAR(player.position(), frame / 10.0, 1e-9);
  }
}

// A movie with sound plays on the sound's clock (or the machine's, without an audio device) to
// its end, and stops on its last frame.
TEST_F(MoviePlayerTest, MovieWithSoundPlaysToItsLastFrame) {
  const QString path = testmovies::makeNumberedMovieWithSound(dir.filePath("sound.mp4"));
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  ASSERT_TRUE(movie);
  MoviePlayer player;
  player.setMovie(movie.get());
  player.show();
  player.play();
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(player) >= 5; }, 10000))
      << "playing never moved the picture";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 20000)) << "never ended";
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(player) == 29; }, 5000))
      << "ended on frame " << shownFrame(player);
  // The final position is the start of frame 29, not the end of the movie.
  EXPECT_NEAR(player.position(), 2.9, 1e-9);
}

TEST_F(MoviePlayerTest, PlayingAndPausingKeepsAFramePosition) {
  const QString path = numbered(10);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  MoviePlayer player;
  player.setMovie(movie.get());
  player.show();
  player.play();
  // qWaitFor keeps the event loop running while it polls, giving playback the chance to move.
  EXPECT_TRUE(QTest::qWaitFor([&] { return player.position() > 0.0; }, 10000))
      << "playing never moved";
  player.pause();
  EXPECT_FALSE(player.isPlaying());
  const double paused = player.position();
  EXPECT_LE(paused, 3.0);
  EXPECT_GE(frameAtPlayer(player, path), 0);
  // Waiting 200 ms with events processed shows that nothing keeps moving the position after pause.
  QTest::qWait(200);
  EXPECT_DOUBLE_EQ(player.position(), paused);
}

TEST_F(MoviePlayerTest, WithoutAMovieTheControllerDoesNothing) {
  MoviePlayer player;
  player.stepForward();
  player.play();
  player.setPosition(2.0);
  // Stepping, playing and setting a position on a player without a movie all leave the position at
  // 0.
  EXPECT_EQ(player.position(), 0.0);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(numbered(10));
  player.setMovie(movie.get());
  // A null movie after a real one must leave the player empty again.
  player.setMovie(nullptr);
  EXPECT_FALSE(player.hasMovie());
}

TEST_F(MoviePlayerTest, DamagedMovieDoesNotBringThePlayerDown) {
  const QString whole = testmovies::makeMovie(dir.filePath("fast.mp4"), 320, 240, 3.0, 10,
                                              {"-movflags", "+faststart"});
  // Two thirds of a file written with its index first keeps the index but loses later frames, so
  // playing and the jump to 2.5 s run into missing data.
  const QString cut =
      testmovies::truncatedCopy(whole, dir.filePath("cut.mp4"), QFile(whole).size() * 2 / 3);
  const std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(cut);
  ASSERT_TRUE(movie);
  MoviePlayer player;
  player.setMovie(movie.get());
  player.show();
  player.play();
  QTest::qWait(300);
  player.setPosition(2.5);
  QTest::qWait(200);
  player.pause();
  // Still a working controller after decoding ran into the cut.
  player.setPosition(0.5);
  EXPECT_DOUBLE_EQ(player.position(), 0.5);
}

} // namespace
