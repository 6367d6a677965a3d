#include "composer/composerfixture.h"
#include "support/testmovies.h"

#include "composer/windowqt.h"
#include "platform/application.h"
#include "shell/appresources.h"

#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace composerfixture;

namespace {

// Mouse events as the window system hands them to the frame: positions in the frame's own
// coordinates at the moment of the event, the frame having moved in between.
void mouse(QWidget *frame, QEvent::Type type, QPoint at) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), frame->mapToGlobal(QPointF(at)), button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(frame, &event);
}

// Presses at a point of the frame, moves the mouse by an offset and lets go.
void drag(QPoint from, QPoint by) {
  QWidget *frame = mainWin().CanvasMovie;
  mouse(frame, QEvent::MouseButtonPress, from);
  mouse(frame, QEvent::MouseMove, from + by);
  settle();
  // The frame has moved under the mouse, which stays where it was.
  const QPoint local = frame->mapFromGlobal(frame->mapToGlobal(from + by));
  mouse(frame, QEvent::MouseButtonRelease, local);
  settle();
}

// The frame's position on the picture, from the frame itself.
QPoint onPicture() {
  const MainWin &composer = mainWin();
  return frameCorner() - QPoint(composer.jLeft, composer.jTop + composer.CanvasImg->y());
}

// Whether the whole frame lies on the picture.
bool frameOnPicture() {
  const MainWin &composer = mainWin();
  const QRect picture(0, 0, composer.CanvasImg->pic.Width(), composer.CanvasImg->pic.Height());
  return picture.contains(QRect(onPicture(), composer.CanvasMovie->size()));
}

// A press and release of one arrow key on the frame, as the keyboard sends them.
void arrow(Qt::Key key) {
  QTest::keyPress(mainWin().CanvasMovie, key);
  QTest::keyRelease(mainWin().CanvasMovie, key);
}

class Placement : public ::testing::Test {
protected:
  ScriptedDialogs dialogs; // before the application, which greets a new preferences file
  RunningApp app;
  QTemporaryDir dir;

  void importPicture(QSize size) { importBackground(dialogs, dir.path(), size); }

  // "Get Picture" in the frame picker on the first frame of a movie of that size.
  static void takePictureFromMovie(QSize movie) {
    static QTemporaryDir movies;
    const QString path = testmovies::makeMovie(
        movies.filePath(QStringLiteral("%1x%2.mov").arg(movie.width()).arg(movie.height())),
        movie.width(), movie.height());
    mainWin().MovieSource = platform::FolderItem::fromPath(path);
    WindowQT &picker = windowQT();
    picker.Show();
    QTest::mouseClick(picker.BevelButton1, Qt::LeftButton);
  }
};

TEST_F(Placement, LabelsShowTheFramePositionFromTheFirstPaint) {
  settle();
  EXPECT_EQ(frameCorner(), QPoint(120, 74));
  EXPECT_EQ(windowInfo().Posx->text(), QStringLiteral("120"));
  EXPECT_EQ(windowInfo().Posy->text(), QStringLiteral("74"));
}

struct DragCase {
  const char *what;
  QSize picture;
  QSize movie;       // empty: the frame keeps its design size of 239 x 196
  int scrolledRight; // value of the horizontal scroll bar before the drag
  QPoint by;
  QPoint expectedOnPicture;
  int expectedLeft; // the frame's left in window coordinates
};

TEST_F(Placement, DragKeepsTheFrameOnThePicture) {
  const std::vector<DragCase> cases = {
      // clang-format off
      {"left edge, bar at 50", {1000, 800}, {}, 50, {-500, 0}, {0, 74}, -50},
      {"right edge of a 600-pixel picture, 320-pixel frame", {600, 400}, {320, 240}, 0, {1000, 0}, {280, 74}, 280},
      {"bottom edge", {600, 400}, {320, 240}, 0, {0, 1000}, {120, 160}, 120},
      {"top edge", {600, 400}, {320, 240}, 0, {0, -1000}, {120, 0}, 120},
      {"frame wider and taller than the picture", {100, 100}, {}, 0, {5, 5}, {-139, -96}, -139},
      {"frame wider than the picture, dragged left", {100, 100}, {}, 0, {-5, 0}, {-139, -96}, -139},
      // clang-format on
  };
  for (const DragCase &c : cases) {
    SCOPED_TRACE(c.what);
    MainWin &composer = mainWin();
    restoreDesignSize();
    composer.ScrollBarHor->setValue(0);
    composer.ScrollBarVert->setValue(0);
    setBackground(c.picture.width(), c.picture.height());
    settle();
    composer.CanvasMovie->setFixedSize(239, 196);
    composer.CanvasMovie->setMinimumSize(0, 0);
    composer.CanvasMovie->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    composer.CanvasMovie->move(120, 74);
    setMovie(239, 196);
    if (!c.movie.isEmpty()) {
      setMovie(c.movie.width(), c.movie.height());
      composer.AfficheMovie();
    }
    composer.ScrollBarHor->setValue(c.scrolledRight);
    ASSERT_EQ(composer.jLeft, -c.scrolledRight);
    settle();

    drag({10, 10}, c.by);
    EXPECT_EQ(labelPosition(), c.expectedOnPicture);
    EXPECT_EQ(frameCorner().x(), c.expectedLeft);
  }
}

TEST_F(Placement, DragAnchorStaysUnderTheMouseAndCursorsFollowTheButton) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  settle();
  setMovie(200, 100);
  composer.AfficheMovie();
  QWidget *frame = composer.CanvasMovie;

  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), frame->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(frame, &enter);
  EXPECT_EQ(frame->cursor().shape(), openhand()->shape());

  mouse(frame, QEvent::MouseButtonPress, {30, 20});
  EXPECT_EQ(composer.oldx, 30);
  EXPECT_EQ(composer.oldy, 20);
  mouse(frame, QEvent::MouseMove, {40, 25});
  EXPECT_EQ(frame->cursor().shape(), closehand()->shape());
  EXPECT_EQ(frameCorner(), QPoint(130, 79));
  // The next move is measured from the moved frame: the anchor has not changed.
  mouse(frame, QEvent::MouseMove, {31, 21});
  EXPECT_EQ(frameCorner(), QPoint(131, 80));
  EXPECT_EQ(composer.oldx, 30);
  mouse(frame, QEvent::MouseButtonRelease, {30, 20});
  EXPECT_EQ(frame->cursor().shape(), openhand()->shape());
  settle();
  EXPECT_EQ(labelPosition(), QPoint(131, 80));
}

TEST_F(Placement, DragWithoutMovementStillRewritesTheLabels) {
  MainWin &composer = mainWin();
  setMovie(239, 196);
  settle();
  windowInfo().Posx->setText(QStringLiteral("stale"));
  windowInfo().Posy->setText(QStringLiteral("stale"));
  mouse(composer.CanvasMovie, QEvent::MouseButtonPress, {10, 10});
  mouse(composer.CanvasMovie, QEvent::MouseMove, {10, 10});
  settle();
  EXPECT_EQ(windowInfo().Posx->text(), QStringLiteral("120"));
  EXPECT_EQ(windowInfo().Posy->text(), QStringLiteral("74"));
}

TEST_F(Placement, WithoutAMovieTheMouseTakesTheFocusButMovesNothing) {
  MainWin &composer = mainWin();
  QWidget *frame = composer.CanvasMovie;
  const Qt::CursorShape before = frame->cursor().shape();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), frame->mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(frame, &enter);
  mouse(frame, QEvent::MouseButtonPress, {12, 13});
  mouse(frame, QEvent::MouseMove, {80, 90});
  mouse(frame, QEvent::MouseButtonRelease, {80, 90});
  settle();
  EXPECT_EQ(composer.oldx, 12);
  EXPECT_EQ(composer.oldy, 13);
  EXPECT_EQ(composer.focusWidget(), frame);
  EXPECT_EQ(frameCorner(), QPoint(120, 74));
  EXPECT_EQ(frame->cursor().shape(), before);
}

struct KeyCase {
  const char *what;
  QPoint start; // frame corner in window coordinates; -1 stands for "against the far edge"
  std::vector<Qt::Key> held; // pressed in this order, the last one raising the event looked at
  QPoint expected;
};

TEST_F(Placement, ArrowKeysNudgeTheFrameWithinTheCanvas) {
  MainWin &composer = mainWin();
  setMovie(239, 196);
  settle();
  const int cw = composer.CanvasImg->width();
  const int ch = composer.CanvasImg->height();
  const int right = cw - 239;
  const int bottom = ch - 196;
  const std::vector<KeyCase> cases = {
      // clang-format off
      {"left", {100, 50}, {Qt::Key_Left}, {99, 50}},
      {"right", {100, 50}, {Qt::Key_Right}, {101, 50}},
      {"down", {100, 50}, {Qt::Key_Down}, {100, 51}},
      {"up", {100, 50}, {Qt::Key_Up}, {100, 49}},
      {"left at the left edge", {0, 50}, {Qt::Key_Left}, {0, 50}},
      {"right against the right edge", {right, 50}, {Qt::Key_Right}, {right, 50}},
      {"down against the bottom", {100, bottom}, {Qt::Key_Down}, {100, bottom}},
      {"up at the top", {100, 0}, {Qt::Key_Up}, {100, 0}},
      // The first press moves left; the second event finds both arrows down.
      {"left and up held together", {100, 50}, {Qt::Key_Left, Qt::Key_Up}, {98, 49}},
      {"another key while left is held", {100, 50}, {Qt::Key_Left, Qt::Key_A}, {98, 50}},
      {"a key that is no arrow", {100, 50}, {Qt::Key_A}, {100, 50}},
      {"left puts back a frame left outside", {-30, 50}, {Qt::Key_Left}, {0, 50}},
      {"right puts back a frame right outside", {right + 40, 50}, {Qt::Key_Right}, {right, 50}},
      {"down puts back a frame below", {100, bottom + 25}, {Qt::Key_Down}, {100, bottom}},
      {"up puts back a frame above", {100, -25}, {Qt::Key_Up}, {100, 0}},
      // clang-format on
  };
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(c.what);
    platform::resetKeyState();
    composer.CanvasMovie->move(c.start);
    for (Qt::Key key : c.held)
      QTest::keyPress(composer.CanvasMovie, key);
    EXPECT_EQ(frameCorner(), c.expected);
    for (Qt::Key key : c.held)
      QTest::keyRelease(composer.CanvasMovie, key);
    settle();
    EXPECT_EQ(labelPosition(), c.expected);
  }
}

TEST_F(Placement, ArrowKeysPutBackAFrameThatADragLeftOutside) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  settle();
  setMovie(239, 196);
  settle();
  // The picture goes on to the right, out of view: the drag may take the frame there.
  drag({10, 10}, {400, 0});
  ASSERT_EQ(frameCorner().x(), 520);
  ASSERT_GT(frameCorner().x() + 239, composer.CanvasImg->width());
  QTest::keyPress(composer.CanvasMovie, Qt::Key_Right);
  QTest::keyRelease(composer.CanvasMovie, Qt::Key_Right);
  EXPECT_EQ(frameCorner().x(), composer.CanvasImg->width() - 239);
}

TEST_F(Placement, ScrollingMovesTheFrameWithThePictureAndKeepsItsPosition) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  settle();
  setMovie(239, 196);
  settle();
  const QPoint labels = labelPosition();
  ASSERT_EQ(labels, QPoint(120, 74));

  composer.ScrollBarHor->setValue(100);
  composer.ScrollBarVert->setValue(60);
  settle();
  EXPECT_EQ(composer.jLeft, -100);
  EXPECT_EQ(composer.jTop, -60);
  EXPECT_EQ(frameCorner(), QPoint(20, 14));
  EXPECT_EQ(labelPosition(), labels);

  composer.ScrollBarHor->setValue(30);
  settle();
  EXPECT_EQ(composer.jLeft, -30);
  EXPECT_EQ(frameCorner(), QPoint(90, 14));
  EXPECT_EQ(labelPosition(), labels);

  // The canvas shows the picture at the offsets: the image pixel (30, 60) is at its corner.
  composer.CanvasImg->pic.image().setPixel(30, 60, qRgb(255, 0, 0));
  composer.CanvasImg->repaint();
  const QImage shown = composer.CanvasImg->grab(QRect(0, 0, 4, 4)).toImage();
  EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(shown.pixel(1, 1)), QColor(40, 120, 200));
}

enum class Road { ImportImage, GetPicture };

struct FitCase {
  const char *what;
  Road road;
  QSize picture;
  QSize canvas;
  QSize window;
  int verticalMaximum;
  int horizontalMaximum;
};

TEST_F(Placement, WindowFitsItselfToANewPictureAtItsNextPaint) {
  // The composer made at 494 x 355. The narrowest width that fitting asks for is 240, and a
  // height below 240 may be asked for too; the window's own minimum of 320 x 240 holds them.
  // Only a frame taken from a small movie gives a picture below 320 x 240; with the
  // controller bar off it is the movie's size and 16 rows more.
  const std::vector<FitCase> cases = {
      // clang-format off
      {"imported 1000 x 800", Road::ImportImage, {1000, 800}, {478, 339}, {494, 355}, 461, 522},
      {"imported 400 x 300", Road::ImportImage, {400, 300}, {400, 300}, {416, 316}, 0, 0},
      {"imported 478 x 600", Road::ImportImage, {478, 600}, {478, 339}, {494, 355}, 261, 0},
      {"taken from a 200 x 134 movie", Road::GetPicture, {200, 150}, {200, 150}, {320, 240}, 0, 0},
      // clang-format on
  };
  MainWin &composer = mainWin();
  windowInfo().CheckBoxController->setChecked(false);
  for (const FitCase &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.road == Road::ImportImage)
      importPicture(c.picture);
    else
      takePictureFromMovie(c.picture - QSize(0, 16));
    ASSERT_EQ(composer.CanvasImg->pic.image().size(), c.picture);
    ASSERT_TRUE(composer.resetwindow);
    // The new picture arrives while the window has its design size; the fitting that
    // follows works from there.
    composer.resize(494 + composer.width() - composer.contentWidth(),
                    355 + composer.height() - composer.contentHeight());
    ASSERT_EQ(QSize(composer.contentWidth(), composer.contentHeight()), QSize(494, 355));
    settle();
    EXPECT_EQ(composer.CanvasImg->size(), c.canvas);
    EXPECT_EQ(QSize(composer.contentWidth(), composer.contentHeight()), c.window);
    EXPECT_EQ(composer.ScrollBarVert->maximum(), c.verticalMaximum);
    EXPECT_EQ(composer.ScrollBarHor->maximum(), c.horizontalMaximum);
    EXPECT_FALSE(composer.resetwindow);
    // The bars keep to the window's right and bottom edges.
    EXPECT_EQ(composer.ScrollBarVert->geometry().right(), composer.contentWidth() - 1);
    EXPECT_EQ(composer.ScrollBarHor->geometry().bottom(), composer.contentHeight() - 1);
  }
}

TEST_F(Placement, PaintWithoutARequestChangesNothing) {
  MainWin &composer = mainWin();
  settle();
  const QSize canvas = composer.CanvasImg->size();
  const QSize window = composer.size();
  composer.CanvasImg->pic = platform::Picture(100, 100, 32);
  composer.resetwindow = false;
  composer.CanvasImg->update();
  composer.content()->update();
  settle();
  EXPECT_EQ(composer.CanvasImg->size(), canvas);
  EXPECT_EQ(composer.size(), window);
}

TEST_F(Placement, AResizeAsksForAFitting) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  settle();
  composer.resize(composer.width() + 50, composer.height() + 20);
  EXPECT_TRUE(composer.resetwindow);
  settle();
  EXPECT_EQ(composer.CanvasImg->size(),
            QSize(composer.contentWidth() - 16, composer.contentHeight() - 16));
  EXPECT_EQ(composer.ScrollBarHor->maximum(), 1000 - composer.CanvasImg->width());
}

TEST_F(Placement, LoweredMaximumBringsTheOffsetBack) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  settle();
  composer.ScrollBarHor->setValue(500);
  ASSERT_EQ(composer.jLeft, -500);
  const QPoint onPicture = labelPosition();
  setBackground(600, 800);
  settle();
  EXPECT_EQ(composer.ScrollBarHor->maximum(), 600 - 478);
  EXPECT_EQ(composer.jLeft, -(600 - 478));
  EXPECT_EQ(labelPosition(), onPicture);
}

// The 1000 x 800 picture scrolled to (300, 200), where a new picture or a frame from the
// movie arrives; the frame's place is given on the new picture.
struct NewPictureCase {
  const char *what;
  Road road;
  QSize size; // the picture imported, or the movie the frame is taken from
  bool controller;
  QSize frame; // before the new picture
  QPoint expected;
};

TEST_F(Placement, ANewPictureInAScrolledComposerGetsTheFrameOnIt) {
  const std::vector<NewPictureCase> cases = {
      // clang-format off
      // An imported picture gets the frame centred on it, wherever the composer was scrolled.
      {"imported 640 x 480", Road::ImportImage, {640, 480}, false, {239, 196}, {200, 142}},
      {"imported 640 x 480, frame of a movie with its controller bar", Road::ImportImage, {640, 480}, false, {320, 256}, {160, 112}},
      {"imported 2000 x 1500", Road::ImportImage, {2000, 1500}, false, {239, 196}, {880, 652}},
      // Put at the window's corner, 300, 200 on the picture: wholly off it.
      {"taken from a 320 x 240 movie, controller bar on", Road::GetPicture, {320, 240}, true, {239, 196}, {0, 0}},
      {"taken from a 320 x 240 movie, controller bar off", Road::GetPicture, {320, 240}, false, {239, 196}, {0, 16}},
      // clang-format on
  };
  MainWin &composer = mainWin();
  for (const NewPictureCase &c : cases) {
    SCOPED_TRACE(c.what);
    windowInfo().CheckBoxController->setChecked(c.controller);
    composer.CanvasMovie->resize(c.frame);
    importPicture({1000, 800});
    settle();
    composer.ScrollBarHor->setValue(300);
    composer.ScrollBarVert->setValue(200);
    ASSERT_EQ(QPoint(composer.jLeft, composer.jTop), QPoint(-300, -200));

    if (c.road == Road::ImportImage)
      importPicture(c.size);
    else
      takePictureFromMovie(c.size);
    EXPECT_EQ(onPicture(), c.expected);
    EXPECT_EQ(labelPosition(), c.expected);
    // The fitting at the next paint may scroll back; the frame keeps its place on the picture.
    settle();
    EXPECT_EQ(onPicture(), c.expected);
    EXPECT_EQ(labelPosition(), c.expected);
    EXPECT_TRUE(frameOnPicture());
  }
}

struct BigFrameKeyCase {
  const char *what;
  QPoint scrolled; // scroll bar values
  QPoint start;    // the frame on the picture
  Qt::Key key;
  QPoint expected; // the frame on the picture after the press
};

// A frame larger than the visible canvas: the keys' clamps to the canvas push it off the
// picture, and it goes back against the picture's edge the way a drag would leave it.
TEST_F(Placement, ArrowKeysKeepAFrameLargerThanTheCanvasOnThePicture) {
  MainWin &composer = mainWin();
  importPicture({2000, 1500});
  settle();
  setMovie(1000, 700);
  composer.AfficheMovie();
  settle();
  ASSERT_GT(composer.CanvasMovie->width(), composer.CanvasImg->width());
  ASSERT_GT(composer.CanvasMovie->height(), composer.CanvasImg->height());
  const int cw = composer.CanvasImg->width();
  const int ch = composer.CanvasImg->height();
  const std::vector<BigFrameKeyCase> cases = {
      // clang-format off
      // The right edge put on the canvas's right edge: far left of the picture's.
      {"right, not scrolled", {0, 0}, {500, 400}, Qt::Key_Right, {0, 400}},
      {"down, not scrolled", {0, 0}, {500, 400}, Qt::Key_Down, {500, 0}},
      // Scrolled far enough, the canvas's edge lies on the picture: the keys' rule holds.
      {"right, scrolled", {600, 0}, {700, 400}, Qt::Key_Right, {600 + cw - 1000, 400}},
      {"down, scrolled", {0, 500}, {500, 600}, Qt::Key_Down, {500, 500 + ch - 700}},
      {"left, one pixel", {0, 0}, {500, 400}, Qt::Key_Left, {499, 400}},
      {"up, one pixel", {0, 0}, {500, 400}, Qt::Key_Up, {500, 399}},
      {"left at the picture's left edge", {0, 0}, {0, 400}, Qt::Key_Left, {0, 400}},
      // clang-format on
  };
  for (const BigFrameKeyCase &c : cases) {
    SCOPED_TRACE(c.what);
    platform::resetKeyState();
    composer.ScrollBarHor->setValue(c.scrolled.x());
    composer.ScrollBarVert->setValue(c.scrolled.y());
    composer.CanvasMovie->move(c.start + QPoint(composer.jLeft, composer.jTop));
    ASSERT_EQ(onPicture(), c.start);
    arrow(c.key);
    EXPECT_EQ(onPicture(), c.expected);
    EXPECT_TRUE(frameOnPicture());
    EXPECT_EQ(labelPosition(), c.expected);
  }
}

// The controller bar makes the frame 16 pixels taller; the overlay's pull-back works in the
// window, which is not the picture once scrolled.
TEST_F(Placement, ATallerFrameInAScrolledComposerStaysOnThePicture) {
  MainWin &composer = mainWin();
  WindowInfo &inspector = windowInfo();
  inspector.CheckBoxController->setChecked(false);
  importPicture({1000, 800});
  settle();
  setMovie(320, 240);
  composer.AfficheMovie();
  composer.ScrollBarVert->setValue(300);
  composer.CanvasMovie->move(100, 560 + composer.jTop);
  ASSERT_EQ(onPicture(), QPoint(100, 560));

  QTest::mouseClick(inspector.CheckBoxController, Qt::LeftButton);
  ASSERT_EQ(inspector.FieldmovieHeight->text(), QStringLiteral("256"));
  ASSERT_EQ(composer.CanvasMovie->height(), 256);
  EXPECT_EQ(onPicture(), QPoint(100, 544));
  EXPECT_EQ(labelPosition(), QPoint(100, 544));
}

TEST_F(Placement, LabelsFollowAFrameDraggedOutOfView) {
  MainWin &composer = mainWin();
  importPicture({1000, 800});
  settle();
  setMovie(239, 196);
  ASSERT_EQ(labelPosition(), QPoint(380, 302));
  // Past the canvas's right and bottom edges, still on the picture: the frame does not paint.
  drag({10, 10}, {300, 250});
  ASSERT_GT(frameCorner().x(), composer.CanvasImg->width());
  ASSERT_GT(frameCorner().y(), composer.CanvasImg->height());
  EXPECT_EQ(onPicture(), QPoint(680, 552));
  EXPECT_EQ(labelPosition(), QPoint(680, 552));
}

} // namespace
