#include "composer/importfixtures.h"

#include "support/testmovies.h"
#include "support/testscreen.h"

#include "composer/windowqt.h"
#include "platform/media/movieplayer.h"
#include "shell/app.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

namespace {

class FramePicker : public ImportTest {
protected:
  static QString qvga() {
    static QTemporaryDir shared;
    static const QString path = testmovies::makeMovie(shared.filePath("qvga.mov"), 320, 240);
    return path;
  }

  static WindowQT &openPicker(const QString &movie) {
    composer().MovieSource = platform::FolderItem::fromPath(movie);
    WindowQT &picker = windowQT();
    picker.Show();
    return picker;
  }

  // Clicks "Get Picture"; the picker may be gone afterwards, so it is not touched again here.
  static void getPicture(WindowQT &picker) {
    QTest::mouseClick(picker.findChild<QPushButton *>("BevelButton1"), Qt::LeftButton);
  }
};

TEST_F(FramePicker, WithoutAMovieItSaysSoAndCloses) {
  QPointer<WindowQT> picker = &windowQT();
  EXPECT_TRUE(picker->isClosed());
  picker->Show();
  EXPECT_FALSE(picker->isVisible());
  EXPECT_EQ(dialogs.messages, QStringList{"Please import a movie file!"});
  settle();
  EXPECT_TRUE(picker.isNull());
}

TEST_F(FramePicker, TakesTheMoviesSizeWithTheButtonRowBelow) {
  WindowQT &picker = openPicker(qvga());
  EXPECT_EQ(picker.windowTitle(), "Choose Picture");
  EXPECT_EQ(picker.MoviePlayer1->size(), QSize(320, 256));
  EXPECT_EQ(picker.content()->size(), QSize(320, 288));
  // 4 pixels from the right edge, 5 below the player.
  EXPECT_EQ(picker.BevelButton1->geometry(), QRect(154, 261, 162, 22));
  EXPECT_GE(picker.BevelButton2->y(), picker.content()->height());
  picker.close();
}

// The sound of a movie is no picture: the picker refuses it before it opens.
TEST_F(FramePicker, MovieWithSoundOnlyIsRefusedAndNoPickerOpens) {
  setImageFromMovie(true);
  dialogs.answerOpen(soundOnly("tone.mov"));
  app()._ImportMovie_Action();
  EXPECT_EQ(
      dialogs.messages,
      QStringList{"No picture can be taken from the movie \"tone.mov\": it has no video track."});
  settle();
  for (QWidget *window : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<WindowQT *>(window) && window->isVisible());
  EXPECT_EQ(composer().MovieSource.Name(), "tone.mov");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
}

// A movie none of whose frames decodes has no picture to show either: the picker says so when
// it opens, rather than showing an empty window.
TEST_F(FramePicker, MovieWhoseFramesDoNotDecodeIsRefusedAndThePickerCloses) {
  const QString path = testmovies::makeMovie(dir.filePath("blank.mov"), 320, 240, 1.0, 10,
                                             {"-movflags", "+faststart"});
  QByteArray bytes = readFile(path);
  // The index comes first and stays whole; every coded frame after it becomes zeros.
  const qsizetype frames = bytes.indexOf("mdat");
  ASSERT_GT(frames, bytes.indexOf("moov"));
  bytes.replace(frames + 4, bytes.size() - frames - 4, QByteArray(bytes.size() - frames - 4, '\0'));
  ASSERT_NO_FATAL_FAILURE(writeFile(path, bytes));

  setImageFromMovie(true);
  dialogs.answerOpen(path);
  app()._ImportMovie_Action();
  EXPECT_EQ(dialogs.messages, QStringList{"No picture can be taken from the movie \"blank.mov\": "
                                          "none of its frames can be decoded."});
  settle();
  for (QWidget *window : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<WindowQT *>(window) && window->isVisible());
}

// A movie on a screen of a user's size. `content` is the picker's exact size where the movie
// fits the screen; an invalid size where it must be shown smaller.
struct ScreenCase {
  const char *name;
  QSize screen;
  QSize movie;
  QSize content;
};

void PrintTo(const ScreenCase &c, std::ostream *os) { *os << c.name; }

class FramePickerOnScreen : public FramePicker, public ::testing::WithParamInterface<ScreenCase> {
protected:
  static QRect onScreen(const QWidget *control) {
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
  }
};

TEST_P(FramePickerOnScreen, ShowsTheControllerAndGetPictureAndTakesTheFrameAtFullSize) {
  const ScreenCase &c = GetParam();
  const ScreenSize screen(c.screen);
  ASSERT_TRUE(screen.applied()) << "the screen's size is set through the offscreen platform";
  setController(true);
  const QString file =
      testmovies::makeMovie(dir.filePath("movie.mp4"), c.movie.width(), c.movie.height(), 0.3);
  WindowQT &picker = openPicker(file);
  settle();

  const QRect available = picker.screen()->availableGeometry();
  const auto *controller = picker.MoviePlayer1->findChild<QWidget *>("movieController");
  ASSERT_NE(controller, nullptr);
  EXPECT_TRUE(available.contains(picker.frameGeometry()))
      << "window at " << picker.frameGeometry().x() << "," << picker.frameGeometry().y() << " "
      << picker.frameGeometry().width() << " x " << picker.frameGeometry().height();
  EXPECT_TRUE(controller->isVisible());
  EXPECT_EQ(controller->height(), 16);
  EXPECT_TRUE(available.contains(onScreen(controller)));
  EXPECT_TRUE(available.contains(onScreen(picker.BevelButton1)));
  // "Get Picture" below the player, in the window.
  EXPECT_GE(picker.BevelButton1->y(), picker.MoviePlayer1->height() + 5);
  EXPECT_TRUE(picker.content()->rect().contains(picker.BevelButton1->geometry()));

  const QSize picture = picker.MoviePlayer1->size() - QSize(0, 16);
  if (c.content.isValid()) {
    EXPECT_EQ(picture, c.movie);
    EXPECT_EQ(picker.content()->size(), c.content);
  } else {
    // Smaller in proportion, with the button row below, and as large as the screen allows on
    // one side.
    EXPECT_EQ(picker.content()->size(), picker.MoviePlayer1->size() + QSize(0, 32));
    EXPECT_LE(std::abs(picture.width() * c.movie.height() - picture.height() * c.movie.width()),
              std::max(c.movie.width(), c.movie.height()));
    const QRect frame = picker.frameGeometry();
    EXPECT_GE(std::max(frame.width() - available.width(), frame.height() - available.height()), -1);
  }

  getPicture(picker);
  EXPECT_EQ(composer().CanvasImg->pic.image().size(), c.movie + QSize(0, 16));
  EXPECT_EQ(inspector().FieldmovieWidth->text(), QString::number(c.movie.width()));
  EXPECT_EQ(inspector().FieldmovieHeight->text(), QString::number(c.movie.height() + 16));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Screens, FramePickerOnScreen,
    ::testing::Values(
        ScreenCase{"hd_on_1920x1080", {1920, 1080}, {1280, 720}, {1280, 768}},
        ScreenCase{"hd_on_1600x1200", {1600, 1200}, {1280, 720}, {1280, 768}},
        ScreenCase{"small_on_1920x1080", {1920, 1080}, {160, 120}, {320, 240}},
        ScreenCase{"uhd_on_1920x1080", {1920, 1080}, {3840, 2160}, {}},
        ScreenCase{"wide_on_1920x1080", {1920, 1080}, {2880, 480}, {}},
        ScreenCase{"uhd_on_1600x1200", {1600, 1200}, {3840, 2160}, {}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

struct ControllerCase {
  const char *name;
  bool controller;
  const char *height;
};

void PrintTo(const ControllerCase &c, std::ostream *os) { *os << c.name; }

class FramePickerController : public FramePicker,
                              public ::testing::WithParamInterface<ControllerCase> {};

// The background is always 16 rows taller than the frame; the controller bar decides whether
// the frame is stretched over them.
TEST_P(FramePickerController, GetPictureMakesTheFrameTheBackground) {
  const ControllerCase &c = GetParam();
  setController(c.controller);
  composer().CanvasMovie->move(50, 60);
  WindowQT &picker = openPicker(qvga());
  getPicture(picker);

  const QImage &pic = composer().CanvasImg->pic.image();
  EXPECT_EQ(pic.size(), QSize(320, 256));
  EXPECT_EQ(inspector().FieldMovieName->text(), "qvga.mov");
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "320");
  EXPECT_EQ(inspector().FieldmovieHeight->text(), QString::fromLatin1(c.height));
  EXPECT_EQ(composer().CanvasMovie->pos(), QPoint(0, 0));
  EXPECT_TRUE(composer().resetwindow);
  EXPECT_TRUE(composer().ImageSource.isNull());
  EXPECT_TRUE(picker.isClosed());

  // The test pattern's lowest rows are never plain white; the new picture starts white.
  const bool bandIsWhite =
      pic.pixel(10, 250) == qRgb(255, 255, 255) && pic.pixel(300, 255) == qRgb(255, 255, 255);
  EXPECT_EQ(bandIsWhite, !c.controller);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Controller, FramePickerController,
    ::testing::Values(
        ControllerCase{"on", true, "256"},
        ControllerCase{"off", false, "240"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(FramePicker, TakesTheFrameThePlayerIsOn) {
  static QTemporaryDir shared;
  const QString numbered = testmovies::makeNumberedMovie(shared.filePath("numbered.mp4"));
  WindowQT &picker = openPicker(numbered);
  auto *forward = picker.MoviePlayer1->findChild<QToolButton *>("stepForwardButton");
  for (int i = 0; i < 13; ++i)
    QTest::mouseClick(forward, Qt::LeftButton);
  getPicture(picker);
  const QImage top = composer().CanvasImg->pic.image().copy(0, 0, 64, 48);
  EXPECT_EQ(testmovies::frameNumberOf(top), 13);
}

TEST_F(FramePicker, MovieThatCannotBeReadLeavesTheDocumentAlone) {
  const QByteArray whole = readFile(qvga());
  ASSERT_FALSE(whole.isEmpty());
  const QString broken = dir.filePath("broken.mov");
  ASSERT_NO_FATAL_FAILURE(writeFile(broken, whole.left(whole.size() / 2)));
  const QImage before = composer().CanvasImg->pic.image();

  WindowQT &picker = openPicker(broken);
  EXPECT_FALSE(picker.MoviePlayer1->hasMovie());
  getPicture(picker);
  EXPECT_EQ(dialogs.messages,
            QStringList{"No picture can be taken from the movie \"broken.mov\" at this position."});
  EXPECT_EQ(composer().CanvasImg->pic.image(), before);
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
  EXPECT_FALSE(picker.isClosed());
  picker.close();
}

// In "Get image from movie" mode a movie whose name is not UTF-8 plays in the picker and gives
// its frame.
TEST_F(FramePicker, MovieWhoseNameIsNotUtf8PlaysAndGivesItsFrame) {
  setImageFromMovie(true);
  setController(true);
  dialogs.answerOpen(copyNamed(qvga(), "\xE9t\xE9.mov"));
  app()._ImportMovie_Action();
  WindowQT &picker = windowQT();
  ASSERT_TRUE(picker.isVisible());
  // Playing reads the file through Qt Multimedia, whose frames move the position.
  QTest::mouseClick(picker.MoviePlayer1->findChild<QToolButton *>("playButton"), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return picker.MoviePlayer1->position() > 0.0; }, 10000))
      << "the player never played";
  getPicture(picker);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('\n').toStdString();
  EXPECT_EQ(composer().CanvasImg->pic.image().size(), QSize(320, 256));
  EXPECT_EQ(inspector().FieldMovieName->text(), QStringLiteral("\uFFFDt\uFFFD.mov"));
}

TEST_F(FramePicker, ClosingWithoutGetPictureChangesNothing) {
  const QImage before = composer().CanvasImg->pic.image();
  WindowQT &picker = openPicker(qvga());
  picker.close();
  EXPECT_EQ(composer().CanvasImg->pic.image(), before);
  EXPECT_EQ(inspector().FieldmovieWidth->text(), "x");
}

// The composer fits itself to the new picture at its next paint, which after "Get Picture"
// is a paint of its canvas alone.
TEST_F(FramePicker, GetPictureFitsTheComposerAtItsNextPaint) {
  setController(true);
  MainWin &window = composer();
  ASSERT_EQ(QSize(window.contentWidth(), window.contentHeight()), QSize(494, 355));
  getPicture(openPicker(qvga()));
  settle();
  EXPECT_FALSE(window.resetwindow);
  EXPECT_EQ(window.CanvasImg->size(), QSize(320, 256));
  EXPECT_EQ(QSize(window.contentWidth(), window.contentHeight()), QSize(336, 272));
  EXPECT_EQ(window.ScrollBarHor->maximum(), 0);
  EXPECT_EQ(window.ScrollBarVert->maximum(), 0);
}

// The user opened the picker from the inspector; taking the frame shows the composer in front
// with the movie's frame drawn at the movie's size.
TEST_F(FramePicker, GetPictureRedrawsTheFrameAndBringsTheComposerForward) {
  setController(false);
  MainWin &window = composer();
  ASSERT_EQ(window.CanvasMovie->size(), QSize(239, 196));
  ASSERT_FALSE(window.CanvasMovie->Backdrop().has_value());
  inspector().activateWindow();
  settle();
  WindowQT &picker = openPicker(qvga());
  settle();
  ASSERT_EQ(QApplication::activeWindow(), &picker);
  getPicture(picker);
  settle();
  EXPECT_EQ(window.CanvasMovie->size(), QSize(320, 240));
  ASSERT_TRUE(window.CanvasMovie->Backdrop().has_value());
  EXPECT_EQ(window.CanvasMovie->Backdrop()->image().size(), QSize(320, 240));
  EXPECT_EQ(QApplication::activeWindow(), &window);
}

} // namespace
