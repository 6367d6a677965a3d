/*
 * Tests the inspector's options: the defaults of a first run, what the preferences store keeps
 * across a restart, and what each check box, colour picker and button does to the document and the
 * movie preview. Every case starts its own RunningApp after SetUp has deleted the preferences
 * file, so each one begins as a first run. snapshot() reads every option into one Snapshot value,
 * so a whole state is checked with a single comparison. opaquePixels() counts the preview's fully
 * opaque mask pixels, which is how a test sees whether the frame or the message was drawn.
 */
#include "composer/composerfixture.h"

#include "composer/windowqt.h"
#include "composer/windowquelmmessage.h"
#include "platform/base/textnumber.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/norveasyprefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace composerfixture;

namespace {

// The greeting shown when the application creates a new preferences file; the restart test uses
// its absence on the second run as proof that the first run's file was read.
const QString kPreferencesUpdated = QStringLiteral("Preferences updated");

class Options : public ::testing::Test {
protected:
  // Every case starts as a first run: a case that quits or writes the store leaves its file
  // behind in the process's preferences folder, and the next case would load it.
  void SetUp() override { QFile::remove(preferencesPath()); }

  // Declared before any RunningApp a case builds, so the greeting for the new preferences file is
  // answered by the script.
  ScriptedDialogs dialogs; // before the application, which greets a new preferences file

  // The user's click on a control.
  static void click(QWidget *control) {
    // The point is 8 pixels from the left edge at half height, which lies inside any control wider
    // than 8 pixels.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    // Lets what the click set off run before the caller reads the state.
    settle();
  }
  // Dereferences the overlay's optional picture, so a movie must be shown first. A mask gray of 0
  // is fully opaque, and only the frame and the message are drawn that way over the veil.
  static int opaquePixels() {
    const platform::Picture &overlay = *mainWin().CanvasMovie->Backdrop();
    int count = 0;
    for (int y = 0; y < overlay.Height(); ++y)
      for (int x = 0; x < overlay.Width(); ++x)
        count += qGray(overlay.mask()->pixel(x, y)) == 0;
    return count;
  }
};

// Holds the encoding and embed indexes, the six option boxes, the document's back and front
// colours, and the two swatches that show those colours. The defaulted == compares every field.
struct Snapshot {
  int code, embed;
  bool frame, message, fade, protect, controller, imgFromMovie;
  QColor back, front, backSwatch, frontSwatch;
  bool operator==(const Snapshot &) const = default;
};

// The fields are filled in the order Snapshot declares them.
Snapshot snapshot() {
  WindowInfo &i = windowInfo();
  MainWin &c = mainWin();
  return {i.PopupMenuPageEncodage->currentIndex(),
          i.PopupMenuEmbedChoice->currentIndex(),
          i.CheckBoxFrame->isChecked(),
          i.CheckBoxAddTEXT->isChecked(),
          i.CheckBoxfade->isChecked(),
          i.CheckBoxProtect->isChecked(),
          i.CheckBoxController->isChecked(),
          i.CheckBoxImgFromMovie->isChecked(),
          c.BackgroundColor,
          c.TextColor,
          WindowInfo::fillColor(i.Rectangle1),
          WindowInfo::fillColor(i.Rectangle2)};
}

// Prints every field, so a failed comparison shows both states in full.
void PrintTo(const Snapshot &s, std::ostream *os) {
  *os << "code " << s.code << " embed " << s.embed << " shape " << s.frame << " message "
      << s.message << " fade " << s.fade << " protect " << s.protect << " controller "
      << s.controller << " imgfromMovie " << s.imgFromMovie << " back "
      << s.back.name().toStdString() << " front " << s.front.name().toStdString() << " swatches "
      << s.backSwatch.name().toStdString() << " " << s.frontSwatch.name().toStdString();
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

TEST_F(Options, FirstRunShowsTheDefaults) {
  RunningApp running;
  settle();
  EXPECT_EQ(snapshot(),
            (Snapshot{1, 0, true, true, true, true, true, false, kBlack, kWhite, kBlack, kWhite}));
  EXPECT_EQ(windowInfo().PopupMenuPageEncodage->currentText(),
            QStringLiteral("XHTML 1.0 (Use CSS)"));
  EXPECT_EQ(windowInfo().PopupMenuEmbedChoice->currentText(),
            QStringLiteral("1. Internal XML (simple - more compatible)"));
  EXPECT_TRUE(windowInfo().BevelButtonEditMessage->isEnabled());
  // Setting the boxes from the preferences is no user's change: the height label is untouched.
  EXPECT_EQ(windowInfo().FieldmovieHeight->text(), QStringLiteral("x"));
}

TEST_F(Options, OptionsSurviveARestartAndColoursDoNot) {
  {
    RunningApp running;
    settle();
    WindowInfo &i = windowInfo();
    i.PopupMenuPageEncodage->setCurrentIndex(0);
    i.PopupMenuEmbedChoice->setCurrentIndex(2);
    // Each click inverts a box that starts from the defaults, so five boxes go off and
    // image-from-movie goes on.
    for (QCheckBox *box : {i.CheckBoxFrame, i.CheckBoxAddTEXT, i.CheckBoxfade, i.CheckBoxProtect,
                           i.CheckBoxController, i.CheckBoxImgFromMovie})
      click(box);
    EXPECT_TRUE(app().MyImgfromMovie);
    dialogs.answerColor(QColor(10, 20, 30));
    click(i.CanvasBackColor);
    dialogs.answerColor(QColor(200, 0, 0));
    click(i.CanvasTextColor);
    // clang-format off
    const Snapshot changed{0, 2, false, false, false, false, false, true, QColor(10, 20, 30), QColor(200, 0, 0), QColor(10, 20, 30), QColor(200, 0, 0)};
    // clang-format on
    ASSERT_EQ(snapshot(), changed);
    // Quitting is what writes the store; the check after this block requires the file to exist.
    platform::Quit();
    settle();
  }
  ASSERT_TRUE(QFile::exists(preferencesPath()));
  dialogs.messages.clear();
  {
    RunningApp running;
    settle();
    EXPECT_FALSE(dialogs.messages.contains(kPreferencesUpdated))
        << "the file of the first run was read";
    // clang-format off
    EXPECT_EQ(snapshot(), (Snapshot{0, 2, false, false, false, false, false, true, kBlack, kWhite, kBlack, kWhite}));
    // clang-format on
    EXPECT_TRUE(app().MyImgfromMovie);
    // "Add message" came back off: the button follows it from the first activation on.
    windowInfo().activateWindow();
    // The button's state is applied on activation, so the test waits until the inspector is really
    // the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&windowInfo(), 2000));
    EXPECT_FALSE(windowInfo().BevelButtonEditMessage->isEnabled());
  }
}

TEST_F(Options, DamagedIndexFallsBackToTheDefault) {
  {
    RunningApp running;
    settle();
    // Index 7 lies past the encoding menu and -3 before the embed menu; on the next start both
    // fall back to their first-run indexes, 1 and 0.
    NorvEasyPrefs::SetPrefNumber(QStringLiteral("code"), 7);
    NorvEasyPrefs::SetPrefNumber(QStringLiteral("embedchoice"), -3);
    // Stored as they are; the inspector's Close would put valid ones back, so the file is
    // written without closing it.
    NorvEasyPrefs::WritePrefsFile();
  }
  RunningApp running;
  settle();
  EXPECT_EQ(windowInfo().PopupMenuPageEncodage->currentIndex(), 1);
  EXPECT_EQ(windowInfo().PopupMenuEmbedChoice->currentIndex(), 0);
}

// One click on the controller box and what must follow: the box's state, the height label's text,
// and the single expected message.
struct ControllerStep {
  const char *what;
  int pictureHeight;
  bool checkedAfter;
  const char *heightLabel;
  const char *message; // empty: none
};

// The movie is set up as 320 x 256, which is a 240-pixel movie plus the 16-pixel controller bar.
// Turning the bar off takes 16 from the label, giving 240. Turning it on needs a picture at least
// 256 high: at 256 it is taken, at 255 the box stays off with the label at 240 and the user is
// told the minimum size. A refused step leaves the state unchanged, so the step after it is
// refused the same way.
TEST_F(Options, ControllerBarMovesTheHeightLabelOrRefuses) {
  RunningApp running;
  settle();
  MainWin &composer = mainWin();
  WindowInfo &i = windowInfo();
  // A 320 x 240 movie loaded with the controller on.
  setBackground(320, 256);
  setMovie(320, 256);
  composer.AfficheMovie();
  ASSERT_TRUE(i.CheckBoxController->isChecked());

  const std::vector<ControllerStep> steps = {
      // clang-format off
      {"off", 256, false, "240", ""},
      {"on, a picture just tall enough", 256, true, "256", ""},
      {"off again", 256, false, "240", ""},
      {"on, a picture one pixel short", 255, false, "240", "Choose a bigger image ! minimum size required for this movie : 320 x 256"},
      {"on once more, still too short", 255, false, "240", "Choose a bigger image ! minimum size required for this movie : 320 x 256"},
      // clang-format on
  };
  for (const ControllerStep &step : steps) {
    SCOPED_TRACE(step.what);
    // The background is rebuilt only when a step asks for another height.
    if (composer.CanvasImg->pic.Height() != step.pictureHeight)
      setBackground(320, step.pictureHeight);
    dialogs.messages.clear();
    click(i.CheckBoxController);
    EXPECT_EQ(i.CheckBoxController->isChecked(), step.checkedAfter);
    EXPECT_EQ(i.FieldmovieHeight->text(), QString::fromLatin1(step.heightLabel));
    // The overlay must be redrawn at the height the label shows.
    EXPECT_EQ(composer.CanvasMovie->height(), platform::Val(i.FieldmovieHeight->text()))
        << "overlay redrawn";
    // Testing the first character treats an empty string as "no message expected".
    if (*step.message)
      EXPECT_EQ(dialogs.messages, QStringList{QString::fromLatin1(step.message)});
    else
      EXPECT_TRUE(dialogs.messages.isEmpty());
  }
}

// With no movie the label counts as 0, so turning the bar off writes 0 - 16 = -16, and no overlay
// is built.
TEST_F(Options, ControllerOffBeforeAnyMovieReadsTheLabelAsZero) {
  RunningApp running;
  settle();
  click(windowInfo().CheckBoxController);
  EXPECT_EQ(windowInfo().FieldmovieHeight->text(), QStringLiteral("-16"));
  EXPECT_FALSE(mainWin().CanvasMovie->Backdrop().has_value()) << "no movie: no overlay";
}

TEST_F(Options, AddMessageEnablesEditMessageAndRedrawsThePreview) {
  RunningApp running;
  settle();
  WindowInfo &i = windowInfo();
  setBackground(1000, 800);
  setMovie(320, 240);
  // With the frame off, only the message can make mask pixels opaque.
  i.CheckBoxFrame->setChecked(false);
  mainWin().AfficheMovie();
  ASSERT_GT(opaquePixels(), 0);

  click(i.CheckBoxAddTEXT);
  EXPECT_FALSE(i.BevelButtonEditMessage->isEnabled());
  EXPECT_EQ(opaquePixels(), 0);
  click(i.CheckBoxAddTEXT);
  EXPECT_TRUE(i.BevelButtonEditMessage->isEnabled());
  EXPECT_GT(opaquePixels(), 0);

  // A change made by the program raises no action; the next activation applies the rule.
  i.CheckBoxAddTEXT->setChecked(false);
  EXPECT_TRUE(i.BevelButtonEditMessage->isEnabled());
  mainWin().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWin(), 2000));
  i.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&i, 2000));
  EXPECT_FALSE(i.BevelButtonEditMessage->isEnabled());
}

TEST_F(Options, FrameOptionRedrawsThePreview) {
  RunningApp running;
  settle();
  WindowInfo &i = windowInfo();
  setBackground(1000, 800);
  setMovie(100, 60);
  i.CheckBoxAddTEXT->setChecked(false);
  mainWin().AfficheMovie();
  // The outline of a 100 x 60 frame lies 4 pixels in, tracing a 92 x 52 rectangle: 2*92 + 2*52 =
  // 288 pixels, minus the 4 corners counted twice, gives 284.
  EXPECT_EQ(opaquePixels(), 2 * 92 + 2 * 52 - 4);
  click(i.CheckBoxFrame);
  EXPECT_EQ(opaquePixels(), 0);
}

TEST_F(Options, ColourPickersChangeTheDocumentColours) {
  RunningApp running;
  settle();
  WindowInfo &i = windowInfo();
  MainWin &composer = mainWin();
  setBackground(1000, 800);
  setMovie(100, 60);
  i.CheckBoxAddTEXT->setChecked(false);
  composer.AfficheMovie();
  // Qt gives an image a new cache key when it is changed or replaced, so an equal key means the
  // preview was not redrawn.
  const qint64 before = composer.CanvasMovie->Backdrop()->image().cacheKey();

  // Cancelled: nothing changes.
  dialogs.answerColor(std::nullopt);
  click(i.CanvasTextColor);
  EXPECT_EQ(composer.TextColor, kWhite);
  EXPECT_EQ(composer.CanvasMovie->Backdrop()->image().cacheKey(), before);

  // The back colour is the page's only: the preview is not redrawn.
  dialogs.answerColor(QColor(0, 0, 255));
  click(i.CanvasBackColor);
  EXPECT_EQ(composer.BackgroundColor, QColor(0, 0, 255));
  EXPECT_EQ(WindowInfo::fillColor(i.Rectangle1), QColor(0, 0, 255));
  EXPECT_EQ(composer.CanvasMovie->Backdrop()->image().cacheKey(), before);

  // The front colour draws the frame: the preview is redrawn in it.
  dialogs.answerColor(QColor(0, 255, 0));
  click(i.CanvasTextColor);
  EXPECT_EQ(composer.TextColor, QColor(0, 255, 0));
  EXPECT_EQ(WindowInfo::fillColor(i.Rectangle2), QColor(0, 255, 0));
  // The point (4, 4) is the corner of the frame's outline, drawn in the new front colour.
  EXPECT_EQ(composer.CanvasMovie->Backdrop()->image().pixel(4, 4), qRgb(0, 255, 0));

  // Three prompts, because the cancelled pick asked the user too.
  EXPECT_EQ(dialogs.colorPrompts, QStringList(3, QStringLiteral("pick a color:")));
}

// Without a movie, the frame picker and the export each refuse with a message, while the message
// editor opens all the same.
TEST_F(Options, ButtonsOpenThePickerTheEditorAndTheExport) {
  RunningApp running;
  settle();
  WindowInfo &i = windowInfo();
  dialogs.messages.clear();

  click(i.BevelButton1);
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("First, import a movie file!")});
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<WindowQT *>(w) && w->isVisible())
        << "no frame picker without a movie";

  click(i.BevelButtonEditMessage);
  EXPECT_TRUE(windowQuelmMessage().isVisible());

  dialogs.messages.clear();
  click(i.BevelButtonExport);
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("You have to choose a movie file.")});
}

} // namespace
