/*
 * Drives the application shell from end to end under gtest. Each fixture starts the real
 * application through RunningApp, while ScriptedDialogs records every message box. The tests check
 * the order of the startup routines, the preference renewal that follows a version change, the
 * quit path that writes the preferences back, and a refusal reached through a menu. Tests remove
 * or pre-write the preferences file before the application starts, because startup reads that file
 * and closing the composer or the inspector writes it. The pure helpers versionDigits and
 * colorashexa are checked against tables of values, with no running application.
 */
#include "about/appcommands.h"
#include "buildinfo.h"
#include "composer/appevents.h"
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/menus.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "shell/prefsfile.h"
#include "shell/startup.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// The version text that the current build stores under PrefVersion. A file that already holds it
// counts as current, so startup shows no renewal message.
const QString kDigits =
    App::versionDigits(buildinfo::kMajorVersion, buildinfo::kMinorVersion, buildinfo::kBugVersion);

using prefsfile::readPlainLines;
using prefsfile::writePlainLines;

class Startup : public ::testing::Test {
protected:
  // Every Startup test begins with no preferences file. A test that wants one must write it in its
  // own body, after this runs and before RunningApp starts.
  void SetUp() override { QFile::remove(preferencesPath()); }
  // As a fixture member, it is constructed before any RunningApp in a test body, so message boxes
  // raised during startup are already scripted and recorded.
  ScriptedDialogs dialogs;
};

TEST_F(Startup, RunsItsStepsInOrderAndLoadsPreferencesBeforeTheInspector) {
  // Startup has finished by the time the constructor returns, which the checks below rely on.
  RunningApp running;
  // Event_Open, which loads the preferences, comes before _MakeDefaultView, so the inspector is
  // built only after the preferences are in memory.
  EXPECT_EQ(startupSteps(),
            (QStringList{"_InitFileTypes", "_NewAppInstance", "_ApplicationAddMenuHandlers",
                         "Event_Open", "_MakeDefaultView"}));
  EXPECT_TRUE(windowInfo().isVisible());
  EXPECT_TRUE(mainWin().isVisible());
  // The label uses the short build version, not the joined digits in kDigits.
  EXPECT_EQ(windowInfo().version->text(),
            QStringLiteral("Kelvory %1").arg(buildinfo::kShortVersion));
}

// The whole of _Main: its routines, then the event loop, which runs until the user closes the
// inspector; the application's Close event has written the preferences by the time it returns.
TEST_F(Startup, MainRunsItsRoutinesThenTheEventLoopUntilTheApplicationQuits) {
  // A current file, so no renewal box interrupts _Main and the list of messages stays empty.
  writePlainLines({"PrefVersion", kDigits});
  QStringList stepsInTheLoop;
  bool inspectorShown = false;
  // Queued, so the lambda runs only once _Main is inside its event loop. It records the steps seen
  // there, then closes the inspector, which ends the loop.
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        stepsInTheLoop = startupSteps();
        inspectorShown = windowInfo().isVisible();
        windowInfo().close();
      },
      Qt::QueuedConnection);
  // _Main is called directly here, so the composer and about handlers are registered before it
  // starts dispatching.
  registerComposerHandlers();
  registerAboutHandlers();
  const int status = _Main();
  finalizeApplication();
  EXPECT_EQ(status, 0);
  // EventLoop appears last only if the lambda ran inside the loop. Had it run earlier, the list
  // would end at _MakeDefaultView.
  EXPECT_EQ(stepsInTheLoop,
            (QStringList{"_InitFileTypes", "_NewAppInstance", "_ApplicationAddMenuHandlers",
                         "Event_Open", "_MakeDefaultView", "EventLoop"}));
  EXPECT_TRUE(inspectorShown);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(readPlainLines().contains(QStringLiteral("PrefVersion")));
}

// With no file present, the loaded version differs from kDigits, so startup reports a renewal.
TEST_F(Startup, FirstRunRenewsThePreferencesAndWritesThemAtQuit) {
  {
    RunningApp running;
    EXPECT_EQ(dialogs.messages, QStringList{"Preferences updated"});
    EXPECT_TRUE(QFileInfo::exists(preferencesPath()));
    // Startup creates an empty file and writes nothing to it. The contents arrive only at quit.
    EXPECT_EQ(QFileInfo(preferencesPath()).size(), 0);
    // Closing the inspector quits the application. settle lets the queued close and quit events
    // run before the scope ends.
    windowInfo().close();
    settle();
  }
  const QStringList lines = readPlainLines();
  ASSERT_GE(lines.size(), 2);
  // The file written at quit starts with PrefVersion and the current digits.
  EXPECT_EQ(lines.mid(0, 2), (QStringList{"PrefVersion", kDigits}));
}

TEST_F(Startup, RenewalKeepsEveryLoadedSetting) {
  // An old version "1" followed by other settings. Renewal must change only the version value and
  // carry every other pair across, in order.
  writePlainLines({"PrefVersion", "1", "imgfromMovie", "true", "custom", "kept"});
  {
    RunningApp running;
    EXPECT_EQ(dialogs.messages, QStringList{"Preferences updated"});
    // The stored true was loaded before the renewal, and the renewal does not reset it.
    EXPECT_TRUE(app().MyImgfromMovie);
    EXPECT_EQ(QFileInfo(preferencesPath()).size(), 0);
    // Here the composer is closed instead of the inspector; closing either one quits and writes
    // the file.
    mainWin().close();
    settle();
  }
  const QStringList lines = readPlainLines();
  ASSERT_GE(lines.size(), 6);
  // PrefVersion keeps its first position and only its value becomes kDigits, because setting a
  // name replaces its first entry in place.
  EXPECT_EQ(lines.mid(0, 6),
            (QStringList{"PrefVersion", kDigits, "imgfromMovie", "true", "custom", "kept"}));
}

TEST_F(Startup, SameVersionShowsNoMessage) {
  writePlainLines({"PrefVersion", kDigits});
  RunningApp running;
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // No entry sets imgfromMovie, so it keeps its false default.
  EXPECT_FALSE(app().MyImgfromMovie);
  // The file the test wrote is left in place, because startup creates an empty file only when none
  // exists.
  EXPECT_GT(QFileInfo(preferencesPath()).size(), 0);
}

// An upgrade whose user dismisses "Preferences updated" with a key. The key reaches the menus,
// as every key does; neither the composer nor the inspector may be built inside the box, ahead of
// the mode being loaded: the mode shown and used is the one on disk.
class PreferencesUpdatedByKey : public Startup, public ::testing::WithParamInterface<Qt::Key> {};

TEST_P(PreferencesUpdatedByKey, LeavesTheStoredGetImageFromMovieModeShownAndUsed) {
  // Version digits 0, 9 and 0 differ from kDigits, so the renewal box appears. The key given by
  // GetParam dismisses it.
  writePlainLines({"PrefVersion", App::versionDigits(0, 9, 0), "imgfromMovie", "true"});
  dialogs.answerMessageWithKey(GetParam());
  QStringList builtInsideTheBox;
  // Runs as the box is dismissed and lists every composer or inspector window that is already a
  // top-level widget at that moment. The expectation below requires none.
  dialogs.onMessageBoxDismissed = [&](const QString &) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
      if (dynamic_cast<MainWin *>(widget))
        builtInsideTheBox << QStringLiteral("composer");
      if (dynamic_cast<WindowInfo *>(widget))
        builtInsideTheBox << QStringLiteral("inspector");
    }
  };
  RunningApp running;
  ASSERT_EQ(dialogs.messages, QStringList{"Preferences updated"});
  // Joined into text so that a failure names the windows that were built too early.
  EXPECT_EQ(builtInsideTheBox.join(u' ').toStdString(), "");
  EXPECT_TRUE(app().MyImgfromMovie);
  // The checkbox shows the mode read from disk, which holds only if the inspector was built after
  // the load.
  EXPECT_TRUE(windowInfo().CheckBoxImgFromMovie->isChecked());

  // In this mode the background comes from a movie frame: File > Import Image refuses.
  menu().findItem(QStringLiteral("FileImportImage"))->trigger();
  // The refusal is the last message recorded, after the renewal message.
  EXPECT_EQ(dialogs.messages.last().toStdString(),
            "Disable 'Get image from movie' to be able to import image");
  // No file filter was recorded, so no open dialog was requested.
  EXPECT_TRUE(dialogs.openFilters.isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, PreferencesUpdatedByKey,
    ::testing::Values(
        Qt::Key_Return,
        Qt::Key_Escape,
        Qt::Key_Space),
    [](const ::testing::TestParamInfo<Qt::Key> &key) {
      // Each instance is named by the key's text as QKeySequence renders it.
      return QKeySequence(key.param).toString().toStdString();
    });
// clang-format on

TEST(VersionDigits, RunTheNumbersTogether) {
  // The three numbers are concatenated with no separator or padding, so 2, 0 and 10 give 2010.
  EXPECT_EQ(App::versionDigits(1, 2, 3), QStringLiteral("123"));
  EXPECT_EQ(App::versionDigits(2, 0, 10), QStringLiteral("2010"));
  // Since nothing separates the parts, 1.10.0 and 11.0.0 both give 1100.
  EXPECT_EQ(App::versionDigits(1, 10, 0), App::versionDigits(11, 0, 0));
}

// One colour value paired with the six hex digits that colorashexa must return for it.
struct ColorCase {
  quint32 value;
  const char *expected;
};

// The value as eight hexadecimal digits, "FF01ABCD".
std::string colorCaseName(const ColorCase &c) {
  // Padding to eight digits keeps the names distinct when only the top byte differs: 0x01ABCD
  // becomes 0001ABCD and 0xFF01ABCD becomes FF01ABCD.
  return QStringLiteral("%1").arg(c.value, 8, 16, QLatin1Char('0')).toUpper().toStdString();
}

// Lets gtest print a failing parameter under the same eight-digit name.
void PrintTo(const ColorCase &c, std::ostream *os) { *os << colorCaseName(c); }

class ColorAsHexa : public ::testing::TestWithParam<ColorCase> {};

TEST_P(ColorAsHexa, GivesSixDigitsWithoutHash) {
  // Only the low 24 bits appear, with leading zeros kept. For example, 0x7F102030 gives 102030 and
  // 0x0A0B0C gives 0A0B0C.
  EXPECT_EQ(App::colorashexa(GetParam().value), QString::fromLatin1(GetParam().expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Colors, ColorAsHexa,
    ::testing::Values(
        ColorCase{0x000000, "000000"},
        ColorCase{0x01ABCD, "01ABCD"},
        ColorCase{0xFFFFFF, "FFFFFF"},
        ColorCase{0x0A0B0C, "0A0B0C"},
        ColorCase{0xFF01ABCD, "01ABCD"},
        ColorCase{0x7F102030, "102030"}),
    [](const auto &info) { return colorCaseName(info.param); });
// clang-format on

TEST(ColorAsHexaOfQColor, IgnoresTheAlphaBits) {
  // The channels 1, 171 and 205 are 0x01, 0xAB and 0xCD, so the QColor overload must give the same
  // digits as the number 0x01ABCD.
  EXPECT_EQ(App::colorashexa(QColor(1, 171, 205)), QStringLiteral("01ABCD"));
}

// Members are constructed in declaration order, so dialogs exists before running starts the
// application.
class RunningApplication : public ::testing::Test {
protected:
  ScriptedDialogs dialogs;
  RunningApp running;
};

TEST_F(RunningApplication, ClosingTheComposerQuitsAndWritesThePreferences) {
  // Removed after startup, so the file can exist afterwards only if the quit wrote it.
  QFile::remove(preferencesPath());
  mainWin().close();
  settle();
  EXPECT_TRUE(platform::isQuitting());
  EXPECT_TRUE(QFileInfo::exists(preferencesPath()));
  EXPECT_TRUE(readPlainLines().contains(QStringLiteral("PrefVersion")));
}

TEST_F(RunningApplication, TheComposerIsOneWindowWithTheMovieFrameOnItsCanvas) {
  MainWin &w = mainWin();
  // Repeated calls return the same window, not a new one.
  EXPECT_EQ(&w, &mainWin());
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kelvory"));
  // The movie canvas is a child of the image canvas, so the geometry below is relative to the
  // image canvas.
  EXPECT_EQ(w.CanvasMovie->parentWidget(), w.CanvasImg);
  EXPECT_EQ(w.CanvasMovie->geometry(), QRect(120, 74, 239, 196));
  EXPECT_EQ(w.ExportMenuItem()->objectName(), QStringLiteral("Export"));
}

TEST_F(RunningApplication, TheBackgroundCanvasOpensWithTheDefaultPicture) {
  MainWin &w = mainWin();
  const platform::Picture &pic = w.CanvasImg->pic;
  ASSERT_FALSE(pic.isNull());
  EXPECT_EQ(pic.image().format(), QImage::Format_RGB32);
  // Each scroll range is the picture size minus a visible area of 480 by 340. A 640 by 480 picture
  // would give 160 horizontally and 140 vertically.
  EXPECT_EQ(w.ScrollBarVert->maximum(), pic.Height() - 340);
  EXPECT_EQ(w.ScrollBarHor->maximum(), pic.Width() - 480);
}

TEST_F(RunningApplication, AnExceptionEscapingAHandlerIsReportedAndTheApplicationGoesOn) {
  struct Throwing : QObject {
    // Throws from inside Qt's event dispatch, so the exception passes through whatever the
    // application wraps around event handling.
    bool event(QEvent *) override { throw std::runtime_error("disk on fire"); }
  } object;
  // Cleared so that the count below holds only this exception's report and no startup messages.
  dialogs.messages.clear();
  QEvent event(QEvent::User);
  QCoreApplication::sendEvent(&object, &event);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages.first().contains(QStringLiteral("disk on fire")));
  // The inspector stays visible, so the report does not end the application.
  EXPECT_TRUE(windowInfo().isVisible());
}

} // namespace
