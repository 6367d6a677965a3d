#include "composer/importfixtures.h"

#include "support/testmovies.h"
#include "support/testpictures.h"

#include "composer/windowqt.h"
#include "platform/media/movieplayer.h"
#include "shell/app.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

// What the frame picker's screen shows, against what "Get Picture" takes from the same place:
// the user takes the picture they see, in the colours they see.
namespace {

class PickerScreen : public ImportTest {
protected:
  PickerScreen() { setController(false); }

  static WindowQT &openPicker(const QString &movie) {
    composer().MovieSource = platform::FolderItem::fromPath(movie);
    WindowQT &picker = windowQT();
    picker.Show();
    return picker;
  }

  // What the movie's picture shows on the screen, as the user sees it.
  static QImage screen(WindowQT &picker) {
    return picker.MoviePlayer1->findChild<QWidget *>("moviePicture")
        ->grab()
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }

  // The same, once it shows a numbered frame.
  static QImage shown(WindowQT &picker) {
    QImage picture;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          picture = screen(picker);
          return testmovies::frameNumberOf(picture) >= 0;
        },
        10000))
        << "the picker never showed a frame";
    return picture;
  }

  static int shownFrame(WindowQT &picker) { return testmovies::frameNumberOf(shown(picker)); }

  // Waits until the screen shows that frame; false when it does not within a few seconds.
  static bool waitForFrame(WindowQT &picker, int frame) {
    return QTest::qWaitFor([&] { return testmovies::frameNumberOf(screen(picker)) == frame; },
                           3000);
  }

  // File > Import Movie of that file in "Get image from movie" mode, which opens the picker.
  WindowQT &importIntoPicker(const platform::FolderItem &movie) {
    setImageFromMovie(true);
    dialogs.answerOpen(movie);
    app()._ImportMovie_Action();
    return windowQT();
  }

  static void click(WindowQT &picker, const char *control) {
    QTest::mouseClick(picker.MoviePlayer1->findChild<QToolButton *>(control), Qt::LeftButton);
  }

  // Clicks "Get Picture" and gives the frame it drew at the top of the new background.
  static QImage takePicture(WindowQT &picker, QSize frame) {
    QTest::mouseClick(picker.findChild<QPushButton *>("BevelButton1"), Qt::LeftButton);
    return composer().CanvasImg->pic.image().copy(QRect(QPoint(0, 0), frame));
  }
};

// ---- The frame shown is the frame taken, however the user got there.

enum class Move { Forward1, Forward10Back3, PlayPause, ScrubClick, ScrubDrag };

struct FrameCase {
  const char *rateName;
  const char *rate; // as ffmpeg takes it
  Move move;
};

std::string frameCaseName(const FrameCase &c) {
  static const std::map<Move, std::string> moves = {
      // clang-format off
      {Move::Forward1, "StepForward"},
      {Move::Forward10Back3, "TenForwardThreeBack"},
      {Move::PlayPause, "PlayThenPause"},
      {Move::ScrubClick, "ScrubGrooveClick"},
      {Move::ScrubDrag, "ScrubDrag"},
      // clang-format on
  };
  return std::string(c.rateName) + "fps" + moves.at(c.move);
}

void PrintTo(const FrameCase &c, std::ostream *os) { *os << frameCaseName(c); }

class PickerScreenFrame : public PickerScreen, public ::testing::WithParamInterface<FrameCase> {
protected:
  static constexpr QSize kSize{320, 240};

  // 90 numbered frames at that rate, made once per rate; wide enough for a scrub bar to drag.
  static QString numbered(const FrameCase &c) {
    static QTemporaryDir shared;
    const QString path = shared.filePath(QStringLiteral("numbered-%1.mp4").arg(c.rateName));
    if (!QFile::exists(path))
      testmovies::makeNumberedMovie(path, QString::fromLatin1(c.rate), 90, kSize);
    return path;
  }

  static double framesPerSecond(const FrameCase &c) {
    const QStringList parts = QString::fromLatin1(c.rate).split('/');
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : parts[0].toDouble();
  }
};

TEST_P(PickerScreenFrame, GetPictureTakesTheFrameShown) {
  const FrameCase c = GetParam();
  WindowQT &picker = openPicker(numbered(c));
  ASSERT_TRUE(picker.isVisible());
  platform::MoviePlayer &player = *picker.MoviePlayer1;
  QSlider *scrub = player.findChild<QSlider *>("scrubBar");
  int expected = -1; // the frame number the move lands on, where the move decides it

  switch (c.move) {
  case Move::Forward1:
    click(picker, "stepForwardButton");
    expected = 1;
    break;
  case Move::Forward10Back3:
    for (int i = 0; i < 10; ++i)
      click(picker, "stepForwardButton");
    for (int i = 0; i < 3; ++i)
      click(picker, "stepBackButton");
    expected = 7;
    break;
  case Move::PlayPause:
    click(picker, "playButton");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shownFrame(picker) >= 12 || !player.isPlaying(); }, 20000))
        << "playing never got past frame 12";
    click(picker, "playButton");
    ASSERT_FALSE(player.isPlaying());
    break;
  case Move::ScrubClick: {
    // A click in the groove, near its right end.
    QTest::mouseClick(scrub, Qt::LeftButton, {}, QPoint(scrub->width() - 4, scrub->height() / 2));
    ASSERT_GT(player.position(), 0.0);
    break;
  }
  case Move::ScrubDrag: {
    const QPoint handle(4, scrub->height() / 2);
    QTest::mousePress(scrub, Qt::LeftButton, {}, handle);
    QTest::mouseMove(scrub, QPoint(scrub->width() * 3 / 5, handle.y()));
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, QPoint(scrub->width() * 3 / 5, handle.y()));
    ASSERT_GT(player.position(), 0.2);
    break;
  }
  }
  if (expected < 0)
    expected = static_cast<int>(std::floor(player.position() * framesPerSecond(c) + 1e-6));

  const int onScreen = shownFrame(picker);
  const int taken = testmovies::frameNumberOf(takePicture(picker, kSize));
  EXPECT_EQ(onScreen, taken) << "at " << player.position() << " s";
  if (c.move != Move::PlayPause) {
    EXPECT_EQ(onScreen, expected);
  } else {
    EXPECT_GE(onScreen, 12);
  }
}

std::vector<FrameCase> frameCases() {
  const std::pair<const char *, const char *> rates[] = {
      // clang-format off
      {"23_976", "24000/1001"},
      {"25", "25"},
      {"29_97", "30000/1001"},
      {"30", "30"},
      {"60", "60"},
      // clang-format on
  };
  std::vector<FrameCase> cases;
  for (const auto &[name, rate] : rates)
    for (const Move move :
         {Move::Forward1, Move::Forward10Back3, Move::PlayPause, Move::ScrubClick, Move::ScrubDrag})
      cases.push_back({name, rate, move});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Rates, PickerScreenFrame, ::testing::ValuesIn(frameCases()),
                         [](const auto &info) { return frameCaseName(info.param); });

// Played to its end, the movie stays on its last frame shown, and that is the one taken; playing
// again starts from the beginning.
TEST_F(PickerScreen, PlayedToTheEndTakesTheLastFrameShown) {
  const QString path =
      testmovies::makeNumberedMovie(dir.filePath("short.mp4"), "30", 15, QSize(320, 240));
  WindowQT &picker = openPicker(path);
  platform::MoviePlayer &player = *picker.MoviePlayer1;
  click(picker, "playButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 20000)) << "never ended";
  settle(100);
  EXPECT_GE(shownFrame(picker), 10);

  click(picker, "playButton");
  EXPECT_LT(shownFrame(picker), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 20000)) << "never ended";
  settle(100);
  const int onScreen = shownFrame(picker);
  EXPECT_GE(onScreen, 10);
  EXPECT_EQ(testmovies::frameNumberOf(takePicture(picker, QSize(320, 240))), onScreen);
}

// ---- The colours shown are the colours taken, whatever the movie's pixel layout.

struct ColourCase {
  const char *name;
  const char *file;
  QStringList encoding;
};

void PrintTo(const ColourCase &c, std::ostream *os) { *os << c.name; }

class PickerScreenColours : public PickerScreen,
                            public ::testing::WithParamInterface<ColourCase> {};

// The share of pixels where some channel differs by more than a rounding would make.
double differingShare(const QImage &a, const QImage &b) {
  int differing = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (testpictures::channelDifference(a.pixel(x, y), b.pixel(x, y)) > 12)
        ++differing;
  return static_cast<double>(differing) / (a.width() * a.height());
}

TEST_P(PickerScreenColours, ShowsTheColoursGetPictureTakes) {
  const ColourCase &c = GetParam();
  const QString path = dir.filePath(QString::fromLatin1(c.file));
  ASSERT_FALSE(
      testmovies::makeMovie(path, 96, 64, 1.0, 10, {"-vf", "hue=s=2"}, c.encoding).isEmpty());
  WindowQT &picker = openPicker(path);
  ASSERT_TRUE(picker.isVisible());
  // The test pattern is bright colours on black; an empty screen is black.
  QImage onScreen;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        onScreen = screen(picker);
        for (int y = 0; y < onScreen.height(); y += 4)
          for (int x = 0; x < onScreen.width(); x += 4)
            if (qGray(onScreen.pixel(x, y)) > 64)
              return true;
        return false;
      },
      10000))
      << "the picker never showed the movie";
  ASSERT_EQ(onScreen.size(), QSize(96, 64));
  const QImage taken = takePicture(picker, QSize(96, 64));
  EXPECT_LE(differingShare(onScreen, taken), 0.01);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, PickerScreenColours,
    ::testing::Values(
        ColourCase{"H264_420", "h264-420.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv420p"}},
        ColourCase{"H264_422", "h264-422.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv422p"}},
        ColourCase{"H264_444", "h264-444.mp4", {"-c:v", "libx264", "-pix_fmt", "yuv444p"}},
        ColourCase{"H264_444_10bit", "h264-444-10.mov", {"-c:v", "libx264", "-pix_fmt", "yuv444p10le"}},
        ColourCase{"H264_RGB", "h264-rgb.mov", {"-c:v", "libx264rgb"}},
        ColourCase{"MJPEG_444", "mjpeg-444.mov", {"-c:v", "mjpeg", "-pix_fmt", "yuvj444p"}},
        ColourCase{"Animation_RGB", "animation-rgb.mov", {"-c:v", "qtrle", "-pix_fmt", "rgb24"}},
        ColourCase{"Animation_ARGB", "animation-argb.mov", {"-c:v", "qtrle", "-pix_fmt", "argb"}},
        ColourCase{"ProRes_4444", "prores-4444.mov", {"-c:v", "prores_ks", "-profile:v", "4444", "-pix_fmt", "yuva444p10le"}},
        ColourCase{"ProRes_422", "prores-422.mov", {"-c:v", "prores_ks", "-profile:v", "2"}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// ---- Movies as users have them.

struct NameCase {
  const char *name;
  const char *bytes; // the file's name, which need not be UTF-8
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

class PickerMovieName : public PickerScreen, public ::testing::WithParamInterface<NameCase> {};

// Whatever bytes the movie's name holds, Play moves the picture, and "Get Picture" takes the frame
// it stopped on.
TEST_P(PickerMovieName, PlaysAndGetPictureTakesTheFrameShown) {
  static QTemporaryDir shared;
  static const QString numbered =
      testmovies::makeNumberedMovie(shared.filePath("numbered.mp4"), "10", 90);
  WindowQT &picker = importIntoPicker(copyNamed(numbered, GetParam().bytes));
  ASSERT_TRUE(picker.isVisible());
  ASSERT_EQ(shownFrame(picker), 0);
  click(picker, "playButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(picker) >= 5; }, 10000))
      << "the picture never moved; it shows frame " << shownFrame(picker);
  click(picker, "playButton");
  ASSERT_FALSE(picker.MoviePlayer1->isPlaying());
  const int onScreen = shownFrame(picker);
  EXPECT_EQ(testmovies::frameNumberOf(takePicture(picker, QSize(64, 48))), onScreen);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Names, PickerMovieName,
    ::testing::Values(
        NameCase{"Accented", "cl\xC3\xA9 \xC3\xA9t\xC3\xA9.mp4"},
        NameCase{"Latin1", "\xE9t\xE9.mp4"},
        NameCase{"UrlCharacters", "a b %41%20 #1 ?x=1&y=<2>.mp4"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

struct StepMovie {
  const char *name;
  const char *file;
  QString (*make)(const QString &path);
  int first; // the numbers of the first and last frames the movie shows
  int last;
  double (*start)(int frame); // when that frame starts, in seconds from the movie's start
};

void PrintTo(const StepMovie &c, std::ostream *os) { *os << c.name; }

QString constantRate(const QString &path) {
  return testmovies::makeNumberedMovie(path, "30000/1001", 40);
}
double constantRateStart(int frame) { return frame * 1001 / 30000.0; }
double editListStart(int frame) {
  return (frame - testmovies::kEditListFirstFrame) * 1001 / 30000.0;
}
QString variableRate(const QString &path) { return testmovies::makeVariableRateMovie(path); }

class PickerSteps : public PickerScreen, public ::testing::WithParamInterface<StepMovie> {};

// Single steps reach every frame of the file by the frames' own times, forward and back, and the
// position is the start of the frame shown.
TEST_P(PickerSteps, ReachEveryFrameForwardAndBack) {
  const StepMovie &m = GetParam();
  const QString path = m.make(dir.filePath(QString::fromLatin1(m.file)));
  ASSERT_FALSE(path.isEmpty());
  WindowQT &picker = openPicker(path);
  ASSERT_TRUE(picker.isVisible());
  platform::MoviePlayer &player = *picker.MoviePlayer1;
  ASSERT_EQ(shownFrame(picker), m.first);
  const auto step = [&](const char *button, int frame) {
    click(picker, button);
    if (!waitForFrame(picker, frame)) {
      ADD_FAILURE() << button << " to frame " << frame << " shows frame " << shownFrame(picker);
      return false;
    }
    EXPECT_NEAR(player.position(), m.start(frame), 1e-6) << "at frame " << frame;
    return true;
  };
  for (int frame = m.first + 1; frame <= m.last; ++frame)
    if (!step("stepForwardButton", frame))
      return;
  for (int frame = m.last - 1; frame >= m.first; --frame)
    if (!step("stepBackButton", frame))
      return;
  EXPECT_EQ(testmovies::frameNumberOf(takePicture(picker, QSize(64, 48))), m.first);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Movies, PickerSteps,
    ::testing::Values(
        StepMovie{"ConstantRateWithBFrames", "constant.mp4", constantRate, 0, 39, constantRateStart},
        StepMovie{"EditList", "cut.mov", testmovies::makeEditListMovie,
                  testmovies::kEditListFirstFrame, testmovies::kEditListLastFrame, editListStart},
        StepMovie{"VariableRate", "variable.mp4", variableRate, 0, 49,
                  testmovies::variableRateStart}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// 90 numbered frames of 320 x 240 at 29.97 frames/second, whose frames start between two
// milliseconds; wide enough for a scrub bar to click and drag.
QString wideMovie() {
  static QTemporaryDir shared;
  static const QString path =
      testmovies::makeNumberedMovie(shared.filePath("wide.mp4"), "30000/1001", 90, QSize(320, 240));
  return path;
}

enum class Before { Step, Scrub, Pause };

std::string beforeName(Before before) {
  switch (before) {
  case Before::Step: return "Step";
  case Before::Scrub: return "Scrub";
  case Before::Pause: return "Pause";
  }
  return {};
}

void PrintTo(Before before, std::ostream *os) { *os << beforeName(before); }

class PickerPlayAfter : public PickerScreen, public ::testing::WithParamInterface<Before> {
protected:
  // 20 numbered frames of 320 x 240 at 2000/1001 frames/second: about half a second a frame,
  // long enough to tell a frame kept for its time from one cut short, and odd frames start
  // between two milliseconds.
  static QString slowMovie() {
    static QTemporaryDir shared;
    static const QString path = testmovies::makeNumberedMovie(shared.filePath("slow.mp4"),
                                                              "2000/1001", 20, QSize(320, 240));
    return path;
  }
};

// Play goes on from the frame on the screen, after a step, a scrub or a pause: that frame keeps
// its time, then the next frame comes, then the one after; none is skipped or cut short.
TEST_P(PickerPlayAfter, ShowsTheNextFrameFirst) {
  WindowQT &picker = openPicker(slowMovie());
  platform::MoviePlayer &player = *picker.MoviePlayer1;
  ASSERT_EQ(shownFrame(picker), 0);
  switch (GetParam()) {
  case Before::Step:
    for (int i = 0; i < 3; ++i)
      click(picker, "stepForwardButton");
    ASSERT_TRUE(waitForFrame(picker, 3)) << "shows frame " << shownFrame(picker);
    break;
  case Before::Scrub: {
    // Into the middle of a frame.
    QSlider *scrub = player.findChild<QSlider *>("scrubBar");
    const QPoint handle(4, scrub->height() / 2);
    const QPoint to(scrub->width() * 2 / 5, handle.y());
    QTest::mousePress(scrub, Qt::LeftButton, {}, handle);
    QTest::mouseMove(scrub, to);
    QTest::mouseRelease(scrub, Qt::LeftButton, {}, to);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame(picker) >= 4; }, 5000))
        << "shows frame " << shownFrame(picker);
    break;
  }
  case Before::Pause:
    // Paused while the frames after the one on the screen were being made ready.
    click(picker, "playButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownFrame(picker) >= 2; }, 10000))
        << "shows frame " << shownFrame(picker);
    click(picker, "playButton");
    ASSERT_FALSE(player.isPlaying());
    break;
  }
  settle(100);
  const int before = shownFrame(picker);

  // The new frames in the order they reach the screen, and when the first came.
  std::vector<int> seen;
  QElapsedTimer sincePlay;
  qint64 firstAfter = -1;
  const QObject listening; // ends the connection with the test
  QObject::connect(&player, &platform::MoviePlayer::frameShown, &listening, [&] {
    const int frame = testmovies::frameNumberOf(screen(picker));
    if (frame == before || (!seen.empty() && seen.back() == frame))
      return;
    if (seen.empty())
      firstAfter = sincePlay.elapsed();
    seen.push_back(frame);
  });
  sincePlay.start();
  click(picker, "playButton");
  EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 2; }, 10000)) << "playing never moved";
  click(picker, "playButton");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], before + 1) << "from frame " << before;
  if (seen.size() >= 2)
    EXPECT_EQ(seen[1], before + 2) << "from frame " << before;
  // The frame on the screen when Play was pressed keeps its half second (allowing for the next
  // frame being shown a little before its time); a next frame shown at once cuts it short.
  EXPECT_GE(firstAfter, 400) << "frame " << before + 1 << " came " << firstAfter
                             << " ms after Play";
}

INSTANTIATE_TEST_SUITE_P(Moves, PickerPlayAfter,
                         ::testing::Values(Before::Step, Before::Scrub, Before::Pause),
                         [](const auto &info) { return beforeName(info.param); });

// A click in the scrub bar's groove moves the position to the click, as players do.
TEST_F(PickerScreen, AClickInTheScrubGrooveGoesWhereItIsMade) {
  WindowQT &picker = openPicker(wideMovie());
  platform::MoviePlayer &player = *picker.MoviePlayer1;
  ASSERT_EQ(shownFrame(picker), 0);
  QSlider *scrub = player.findChild<QSlider *>("scrubBar");
  QTest::mouseClick(scrub, Qt::LeftButton, {},
                    QPoint(scrub->width() * 7 / 10, scrub->height() / 2));
  // Within a handle's width of 70 % of the movie's 90 frames.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(shownFrame(picker) - 63) <= 7; }, 5000))
      << "shows frame " << shownFrame(picker) << " at " << player.position() << " s";
  EXPECT_NEAR(player.position(), shownFrame(picker) * 1001 / 30000.0, 1e-6);
}

// While the picker is the active window, Space plays and pauses and the arrows step one frame.
TEST_F(PickerScreen, SpacePlaysAndPausesAndTheArrowKeysStep) {
  static QTemporaryDir shared;
  static const QString numbered =
      testmovies::makeNumberedMovie(shared.filePath("numbered.mp4"), "10", 90);
  WindowQT &picker = openPicker(numbered);
  platform::MoviePlayer &player = *picker.MoviePlayer1;
  ASSERT_TRUE(QTest::qWaitForWindowActive(&picker));
  ASSERT_EQ(shownFrame(picker), 0);
  for (const int frame : {1, 2, 3}) {
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_TRUE(waitForFrame(picker, frame)) << "shows frame " << shownFrame(picker);
  }
  QTest::keyClick(&picker, Qt::Key_Left);
  EXPECT_TRUE(waitForFrame(picker, 2)) << "shows frame " << shownFrame(picker);

  QTest::keyClick(&picker, Qt::Key_Space);
  EXPECT_TRUE(player.isPlaying());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shownFrame(picker) >= 5; }, 10000))
      << "shows frame " << shownFrame(picker);
  QTest::keyClick(&picker, Qt::Key_Space);
  EXPECT_FALSE(player.isPlaying());
}

struct OneFrameCase {
  const char *name;
  const char *file;
  QStringList encoding;
};

void PrintTo(const OneFrameCase &c, std::ostream *os) { *os << c.name; }

class PickerOneFrame : public PickerScreen, public ::testing::WithParamInterface<OneFrameCase> {};

// A movie of one frame opens in the picker, shows its frame, and "Get Picture" takes it.
TEST_P(PickerOneFrame, ShowsItsFrameAndGetPictureTakesIt) {
  const OneFrameCase &c = GetParam();
  const QString path =
      testmovies::makeOneFrameMovie(dir.filePath(QString::fromLatin1(c.file)), 17, c.encoding);
  ASSERT_FALSE(path.isEmpty());
  WindowQT &picker = importIntoPicker(platform::FolderItem::fromPath(path));
  ASSERT_TRUE(picker.isVisible()) << dialogs.messages.join('\n').toStdString();
  EXPECT_EQ(shownFrame(picker), 17);
  EXPECT_EQ(testmovies::frameNumberOf(takePicture(picker, QSize(64, 48))), 17);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  EXPECT_TRUE(picker.isClosed());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codecs, PickerOneFrame,
    ::testing::Values(
        OneFrameCase{"H264", "one-h264.mov", testmovies::kH264},
        OneFrameCase{"MJPEG", "one-mjpeg.mov", {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}},
        OneFrameCase{"PNG", "one-png.mov", {"-c:v", "png", "-pix_fmt", "rgb24"}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
