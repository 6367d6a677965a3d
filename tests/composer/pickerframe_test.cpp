#include "composer/importfixtures.h"

#include "support/testmovies.h"
#include "support/testpictures.h"

#include "composer/windowqt.h"
#include "platform/media/movieplayer.h"

#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <cmath>
#include <map>
#include <string>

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

  static QVideoSink *screen(WindowQT &picker) {
    return picker.MoviePlayer1->findChild<QVideoWidget *>("moviePicture")->videoSink();
  }

  // The last frame the player gave its video widget, once it has one.
  static QImage shown(WindowQT &picker) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen(picker)->videoFrame().isValid(); }, 10000))
        << "the picker never showed a picture";
    return screen(picker)->videoFrame().toImage().convertToFormat(QImage::Format_RGB32);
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return testmovies::frameNumberOf(shown(picker)) >= 12 || !player.isPlaying(); },
        20000))
        << "playing never got past frame 12";
    click(picker, "playButton");
    ASSERT_FALSE(player.isPlaying());
    break;
  case Move::ScrubClick: {
    // A click in the groove right of the handle moves the handle by a page.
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

  const int onScreen = testmovies::frameNumberOf(shown(picker));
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
  EXPECT_GE(testmovies::frameNumberOf(shown(picker)), 10);

  click(picker, "playButton");
  EXPECT_LT(testmovies::frameNumberOf(shown(picker)), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.isPlaying(); }, 20000)) << "never ended";
  settle(100);
  const int onScreen = testmovies::frameNumberOf(shown(picker));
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
  const QImage onScreen = shown(picker);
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

} // namespace
