/*
 * Tests how the preview is drawn over the movie frame: a white veil at mask level 200 everywhere,
 * an opaque outline 4 pixels in, and a message whose size is fitted to the frame's width. The
 * fixture sets the option boxes with setChecked, so no action runs until AfficheMovie or
 * drawOverlay is called directly. Other cases cover the defaults stored when the message is drawn,
 * a frame pulled back onto a smaller picture, the window closing while the size is being fitted,
 * and size labels that hold no number. expectedTextSize measures the fitted size again, apart from
 * the drawing, so the two can be compared.
 */
#include "composer/composerfixture.h"

#include "composer/overlay.h"
#include "platform/picture.h"

#include <QCheckBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace composerfixture;

namespace {

class Overlay : public ::testing::Test {
protected:
  ScriptedDialogs dialogs; // before the application, which greets a new preferences file
  RunningApp app;

  void SetUp() override { settle(); }

  // setChecked raises no action, so each box's change takes effect only at the next drawing.
  static void options(bool frame, bool message) {
    windowInfo().CheckBoxFrame->setChecked(frame);
    windowInfo().CheckBoxAddTEXT->setChecked(message);
  }
  // Dereferences the overlay's optional picture, so it may only be called after a movie has been
  // shown.
  static const platform::Picture &backdrop() { return *mainWin().CanvasMovie->Backdrop(); }
  // Reads the overlay mask's gray: 0 is opaque, 200 is the veil.
  static int maskLevel(int x, int y) { return qGray(backdrop().mask()->pixel(x, y)); }
};

// The size the fitting must choose: the largest from 48 down at which the message leaves 28
// pixels of room, measured independently of the drawing.
double expectedTextSize(const QString &text, int width) {
  platform::Picture scratch(10, 10);
  platform::Graphics g = scratch.graphics();
  g.TextFont = QStringLiteral("verdana");
  g.Bold = true;
  // The size goes down by whole points from 48 and stops at the first one that leaves 28 pixels to
  // spare; past 2 the loop ends and 1 is returned as the floor.
  for (double size = 48; size > 1; --size) {
    g.TextSize = size;
    if (width >= g.StringWidth(text) + 28)
      return size;
  }
  return 1;
}

// The labels hold numbers, but with no movie source nothing is drawn, the frame keeps its 239 x
// 196 size, and neither default is stored.
TEST_F(Overlay, WithoutAMovieNothingChanges) {
  MainWin &composer = mainWin();
  windowInfo().FieldmovieWidth->setText(QStringLiteral("320"));
  windowInfo().FieldmovieHeight->setText(QStringLiteral("240"));
  composer.AfficheMovie();
  EXPECT_FALSE(composer.CanvasMovie->Backdrop().has_value());
  EXPECT_EQ(composer.CanvasMovie->size(), QSize(239, 196));
  EXPECT_TRUE(composer.QuelmMessage.isEmpty());
  EXPECT_TRUE(composer.WhichFont.isEmpty());
}

TEST_F(Overlay, VeilLightensTheBackgroundSeenThroughTheFrame) {
  MainWin &composer = mainWin();
  const QColor background(40, 120, 200);
  setBackground(1000, 800, background);
  settle();
  options(false, false);
  setMovie(200, 100);
  composer.AfficheMovie();
  settle();

  EXPECT_EQ(composer.CanvasMovie->size(), QSize(200, 100));
  EXPECT_EQ(backdrop().Width(), 200);
  EXPECT_EQ(backdrop().Height(), 100);
  // Only the veil: white everywhere, at level 200 everywhere.
  EXPECT_EQ(backdrop().image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(maskLevel(0, 0), 200);
  EXPECT_EQ(maskLevel(100, 50), 200);
  EXPECT_EQ(maskLevel(199, 99), 200);

  // On screen: the frame's area shows the background lightened, the rest as it is.
  const QImage shown = composer.CanvasImg->grab().toImage();
  // The frame sits at (120, 74) on the canvas, so this point is its centre.
  const QColor inside = shown.pixelColor(120 + 100, 74 + 50);
  EXPECT_EQ(inside, QColor(veiled(40), veiled(120), veiled(200)));
  // The values match white mixed in at 55 parts of 255 (255 - 200): 40 + 215 * 55 / 255 is about
  // 86, 120 + 135 * 55 / 255 about 149, 200 + 55 * 55 / 255 about 212.
  EXPECT_EQ(inside, QColor(86, 149, 212));
  // Column 119 is just left of the frame and column 320 just past its 200-pixel width; both show
  // the background unveiled.
  EXPECT_EQ(shown.pixelColor(119, 74), background);
  EXPECT_EQ(shown.pixelColor(120 + 200, 74), background);
}

TEST_F(Overlay, FrameRectangleLiesFourPixelsIn) {
  MainWin &composer = mainWin();
  setBackground(1000, 800, QColor(0, 0, 0));
  settle();
  options(true, false);
  composer.TextColor = QColor(255, 0, 0);
  setMovie(100, 60);
  composer.AfficheMovie();
  settle();

  const QImage &colour = backdrop().image();
  // The outline covers columns 4 and 95, rows 4 and 55: 92 x 52 pixels.
  for (const QPoint p : {QPoint(4, 4), QPoint(95, 4), QPoint(4, 55), QPoint(95, 55), QPoint(50, 4),
                         QPoint(50, 55), QPoint(4, 30), QPoint(95, 30)}) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    EXPECT_EQ(colour.pixel(p), qRgb(255, 0, 0));
    EXPECT_EQ(maskLevel(p.x(), p.y()), 0);
  }
  for (const QPoint p :
       {QPoint(3, 30), QPoint(5, 30), QPoint(94, 30), QPoint(96, 30), QPoint(50, 3), QPoint(50, 5),
        QPoint(50, 54), QPoint(50, 56), QPoint(3, 3)}) {
    SCOPED_TRACE(testing::Message() << p.x() << "," << p.y());
    EXPECT_EQ(colour.pixel(p), qRgb(255, 255, 255));
    EXPECT_EQ(maskLevel(p.x(), p.y()), 200);
  }
  // Opaque on screen: the outline hides the background.
  const QImage shown = composer.CanvasImg->grab().toImage();
  EXPECT_EQ(shown.pixelColor(120 + 4, 74 + 30), QColor(255, 0, 0));
  // Column 5 is inside the outline, so it shows the black background under the veil.
  EXPECT_EQ(shown.pixelColor(120 + 5, 74 + 30), QColor(veiled(0), veiled(0), veiled(0)));
}

TEST_F(Overlay, MessageIsFittedToA320PixelFrameAndCentredOnTheMiddleLine) {
  MainWin &composer = mainWin();
  setBackground(1000, 800, QColor(0, 0, 0));
  settle();
  options(false, true);
  composer.QuelmMessage = QStringLiteral("Click here to watch the whole movie");
  setMovie(320, 240);
  composer.AfficheMovie();

  const double size = expectedTextSize(composer.QuelmMessage, 320);
  // At size 48 or above the fitting would not be exercised.
  ASSERT_LT(size, 48) << "the message must be too wide for size 48 to show the fitting";
  platform::Picture scratch(10, 10);
  platform::Graphics g = scratch.graphics();
  g.TextFont = QStringLiteral("verdana");
  g.Bold = true;
  g.TextSize = size;
  const int sw = static_cast<int>(g.StringWidth(composer.QuelmMessage));

  // Where the mask is opaque is where the message was drawn.
  int left = 320, right = -1, top = 240, bottom = -1;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (maskLevel(x, y) < 100) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  const int x = (320 - sw) / 2;
  // Small tolerances allow for the glyphs' side bearings, by which the inked edges differ from the
  // measured advance.
  EXPECT_NEAR(left, x, 3);
  EXPECT_NEAR(right, x + sw, 4);
  // The baseline is the middle line: capitals stand on it, descenders go below.
  EXPECT_LT(top, 120 - size / 2);
  EXPECT_GE(top, 120 - size);
  EXPECT_LE(bottom, 120 + size / 3);
  // The colour plane carries the message in the front colour where the mask is opaque.
  const QImage &colour = backdrop().image();
  int opaqueWhite = 0;
  for (int yy = top; yy <= bottom; ++yy)
    for (int xx = left; xx <= right; ++xx)
      if (maskLevel(xx, yy) == 0)
        opaqueWhite += colour.pixel(xx, yy) == qRgb(255, 255, 255);
  // The message is drawn in the front colour, which is white by default.
  EXPECT_GT(opaqueWhite, 50);
}

TEST_F(Overlay, FittingStopsAtTheRuleAndAtTheFloor) {
  struct Case {
    const char *what;
    int width;
    QString text;
    double expected;
  };
  platform::Picture probe(10, 10);
  platform::Graphics measure = probe.graphics();
  measure.TextFont = QStringLiteral("verdana");
  measure.Bold = true;
  measure.TextSize = 48;
  const QString play = QStringLiteral("Click me to play");
  const double at48 = measure.StringWidth(play);
  // Rounding up makes "fits at 48" hold with 28 pixels to spare; room - 1 is then less than at48 +
  // 28, so size 48 no longer fits.
  const int room = static_cast<int>(std::ceil(at48 + 28));
  const std::vector<Case> cases = {
      // clang-format off
      {"fits at 48 exactly with 28 pixels to spare", room, play, 48},
      {"one pixel narrower", room - 1, play, expectedTextSize(play, room - 1)},
      {"the default message in a 320-pixel frame", 320, QString(), expectedTextSize(play, 320)},
      {"a frame narrower than the room", 20, QStringLiteral("Play"), 1},
      {"a frame of no width", 0, QStringLiteral("Play"), 1},
      {"a message too long even at the floor", 100, QString(2000, u'W'), 1},
      // clang-format on
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A picture needs a width of at least 1, even in the case of a frame with no width.
    platform::Picture target(std::max(c.width, 1), 60);
    platform::Graphics colour = target.graphics();
    platform::Graphics mask = target.maskGraphics();
    QString font;
    QString text = c.text;
    // The font and the text are passed by reference and filled in by the drawing, which the last
    // two checks read back.
    drawOverlay(colour, &mask, c.width, 60, false, true, Qt::black, font, text);
    EXPECT_EQ(colour.TextSize, c.expected);
    EXPECT_EQ(mask.TextSize, c.expected);
    EXPECT_EQ(font, QStringLiteral("verdana"));
    EXPECT_FALSE(text.isEmpty());
  }
}

// Drawing only the frame stores nothing; drawing the message stores the default text and font.
TEST_F(Overlay, DefaultsAreStoredOnlyWhenTheMessageIsDrawn) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  setMovie(320, 240);
  options(true, false);
  composer.AfficheMovie();
  EXPECT_TRUE(composer.QuelmMessage.isEmpty());
  EXPECT_TRUE(composer.WhichFont.isEmpty());

  options(false, true);
  composer.AfficheMovie();
  EXPECT_EQ(composer.QuelmMessage, QStringLiteral("Click me to play"));
  EXPECT_EQ(composer.WhichFont, QStringLiteral("verdana"));
}

TEST_F(Overlay, WithoutTheMessageNothingOpaqueIsDrawn) {
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  setMovie(320, 240);
  options(false, false);
  composer.AfficheMovie();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      ASSERT_EQ(maskLevel(x, y), 200) << x << "," << y;
}

TEST_F(Overlay, ResizedFrameIsPulledBackOntoThePicture) {
  struct Case {
    const char *what;
    QSize picture;
    QPoint start;
    QSize movie;
    QPoint expected;
  };
  const std::vector<Case> cases = {
      // clang-format off
      {"fits: not moved", {1000, 800}, {120, 74}, {320, 240}, {120, 74}},
      {"sticks out below and right", {300, 200}, {120, 74}, {239, 196}, {61, 4}},
      {"sticks out below only", {1000, 300}, {120, 74}, {320, 240}, {120, 60}},
      {"meets both edges exactly", {440, 314}, {120, 74}, {320, 240}, {120, 74}},
      // clang-format on
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    MainWin &composer = mainWin();
    setBackground(c.picture.width(), c.picture.height());
    composer.CanvasMovie->move(c.start);
    setMovie(c.movie.width(), c.movie.height());
    composer.AfficheMovie();
    EXPECT_EQ(frameCorner(), c.expected);
    EXPECT_EQ(composer.CanvasMovie->size(), c.movie);
  }
}

TEST_F(Overlay, ClosingTheComposerWhileTheMessageIsFittedLeavesItAlone) {
  setBackground(1000, 800);
  setMovie(320, 240);
  options(false, false);
  // A long message makes the fitting go through many sizes, giving it many yields.
  mainWin().QuelmMessage =
      QStringLiteral("A message far longer than the frame is wide at any large size");
  // Held by a guarded pointer: mainWin() would build a new window once this one is gone.
  const QPointer<MainWin> window = &mainWin();
  bool closeAsked = false;
  // Runs at the fitting's first yield, as a close the window system delivered then would; the
  // window is freed at a later yield of the same fitting.
  QTimer::singleShot(0, [&] {
    closeAsked = true;
    window->close();
  });
  // click() raises the box's action, which redraws the preview and fits the message; the timer
  // fires during that fitting.
  windowInfo().CheckBoxAddTEXT->click();
  EXPECT_TRUE(closeAsked);
  // The QPointer becomes null once the window has been deleted.
  EXPECT_TRUE(window.isNull()) << "the close went through";
}

TEST_F(Overlay, SizeLabelsWithoutANumberNeitherFailNorHang) {
  MainWin &composer = mainWin();
  // The source is the test-data folder, which is no movie, and the size labels still hold their
  // non-numeric defaults.
  composer.MovieSource = platform::FolderItem::fromPath(QStringLiteral(KELVORY_TEST_DATA));
  options(true, true);
  composer.AfficheMovie();
  EXPECT_EQ(composer.CanvasMovie->size(), QSize(0, 0));
  // Only the greeting for a new preferences file may appear; the drawing adds no message of its
  // own.
  EXPECT_TRUE(dialogs.messages.isEmpty() ||
              dialogs.messages == QStringList{QStringLiteral("Preferences updated")});
}

} // namespace
