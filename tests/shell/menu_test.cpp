/*
 * Tests the menu bar built at startup against a table of expected items. It then tests the
 * enabling rule applied by updateMenuItems: Export is enabled only when both a movie source and an
 * image source are set. The rule must be applied again before a shortcut fires, while the
 * application quits, and after a failed Open event. Each MenuBarTest runs on a started application
 * with scripted dialogs. enabled() refreshes the menus before it reads an item, so a test can
 * change the sources and query straight away.
 */
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/menus.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "shell/norveasyprefs.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One expected menu entry: the parent title's name (null for a top-level title), the item name,
// the caption, the shortcut text and the AutoEnable flag.
struct ItemRow {
  const char *title;
  const char *name;
  const char *caption;
  const char *shortcut;
  bool autoEnable;
};

// The bar as the user must see it, captions byte for byte ("\u2026" is the ellipsis).
const std::vector<ItemRow> kRows = {
    {nullptr, "UntitledMenu2", "File", "", false},
    {"UntitledMenu2", "FileImportImage", "Import Image \u2026", "", true},
    {"UntitledMenu2", "ImportMovie", "Import Movie \u2026", "", true},
    {"UntitledMenu2", "UntitledMenu4", "-", "", true},
    {"UntitledMenu2", "Export", "Export \u2026", "Cmd+E", false},
    {"UntitledMenu2", "UntitledMenu3", "-", "", true},
    {nullptr, "UntitledMenu0", "Edit", "", false},
    {"UntitledMenu0", "EditUndo", "Undo", "Cmd+Z", false},
    {"UntitledMenu0", "UntitledMenu1", "-", "", false},
    {"UntitledMenu0", "EditCut", "Cut", "Cmd+X", false},
    {"UntitledMenu0", "EditCopy", "Copy", "Cmd+C", false},
    {"UntitledMenu0", "EditPaste", "Paste", "Cmd+V", false},
    {"UntitledMenu0", "EditClear", "Clear", "", false},
    {nullptr, "HrlpMenu", "Help", "", true},
    {"HrlpMenu", "updates", "Check for updates...", "", true},
    {"HrlpMenu", "aboutbox", "About Kelvory ...", "Cmd+i", false},
};

class MenuBarTest : public ::testing::Test {
protected:
  ScriptedDialogs dialogs;
  RunningApp running;

  // Applies the enabling rule first, because an item's state changes only when the menus are
  // updated.
  bool enabled(const char *name) {
    platform::updateMenuItems();
    return menu().findItem(QString::fromLatin1(name))->isEnabled();
  }
};

TEST_F(MenuBarTest, HoldsEveryItemAsTheTableSays) {
  // Counts every title and item in the bar. Only AutoEnable is filled in, because the rows serve
  // just the size comparison below.
  std::vector<ItemRow> seen;
  for (platform::MenuItem *title : menu().titles()) {
    seen.push_back({nullptr, "", "", "", title->AutoEnable});
    for (platform::MenuItem *item : title->items())
      seen.push_back({"", "", "", "", item->AutoEnable});
  }
  // With equal counts and every row found by name below, the bar holds no entry beyond the table.
  ASSERT_EQ(seen.size(), kRows.size());
  for (const ItemRow &row : kRows) {
    SCOPED_TRACE(row.name);
    platform::MenuItem *item = menu().findItem(QString::fromLatin1(row.name));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Text(), QString::fromUtf8(row.caption));
    EXPECT_EQ(item->KeyboardShortcut(), QString::fromLatin1(row.shortcut));
    EXPECT_EQ(item->AutoEnable, row.autoEnable);
    // An item is a separator exactly when its caption is a single dash.
    EXPECT_EQ(item->isSeparator(), QString::fromLatin1(row.caption) == QStringLiteral("-"));
    if (row.title) {
      platform::MenuItem *title = menu().Child(QString::fromLatin1(row.title));
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->Child(QString::fromLatin1(row.name)), item);
    }
  }
  // The item's own text says Cmd+E, while the QKeySequence it carries is Ctrl+E.
  EXPECT_EQ(menu().findItem(QStringLiteral("Export"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+E")));
  EXPECT_EQ(menu().findItem(QStringLiteral("aboutbox"))->shortcut(),
            QKeySequence(QStringLiteral("Ctrl+I")));
}

TEST_F(MenuBarTest, AboutSitsInAnApplicationMenuOfItsOwnAndHelpHoldsOnlyTheUpdateCheck) {
  QMenuBar *bar = mainWin().findChild<QMenuBar *>(QStringLiteral("MenuBar"));
  ASSERT_NE(bar, nullptr);
  QStringList titles;
  for (QAction *action : bar->actions())
    titles << action->text();
  // The application menu's title comes first, ahead of the three titles from the table.
  EXPECT_EQ(titles, (QStringList{"Kelvory", "File", "Edit", "Help"}));
  QMenu *applicationMenu = bar->actions().first()->menu();
  ASSERT_NE(applicationMenu, nullptr);
  // aboutbox sits alone in the application menu, and Help keeps only updates.
  ASSERT_EQ(applicationMenu->actions().size(), 1);
  EXPECT_EQ(applicationMenu->actions().first()->objectName(), QStringLiteral("aboutbox"));
  const QList<QAction *> help = menu().Child(QStringLiteral("HrlpMenu"))->submenu()->actions();
  ASSERT_EQ(help.size(), 1);
  EXPECT_EQ(help.first()->objectName(), QStringLiteral("updates"));
  // The inspector window carries a menu bar of its own.
  EXPECT_NE(windowInfo().findChild<QMenuBar *>(QStringLiteral("MenuBar")), nullptr);
}

TEST_F(MenuBarTest, ExportIsEnabledOnlyWithBothAMovieAndAnImageFile) {
  MainWin &w = mainWin();
  EXPECT_TRUE(enabled("FileImportImage"));
  EXPECT_TRUE(enabled("ImportMovie"));
  EXPECT_TRUE(enabled("updates"));
  EXPECT_TRUE(enabled("aboutbox"));
  // With no sources set, Export stays off, as does EditCopy.
  EXPECT_FALSE(enabled("Export"));
  EXPECT_FALSE(enabled("EditCopy"));

  w.MovieSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/clip.mov"));
  EXPECT_FALSE(enabled("Export"));
  w.ImageSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/back.jpg"));
  EXPECT_TRUE(enabled("Export"));
  // Clearing either source turns Export off again.
  w.MovieSource = {};
  EXPECT_FALSE(enabled("Export"));
}

TEST_F(MenuBarTest, ControlEExportsOnlyWhileExportIsEnabled) {
  int exports = 0;
  // Counts the Export commands that reach the handler. The handler returns false, like the
  // application's own command actions.
  platform::addMenuHandler(QStringLiteral("Export"), [&] {
    ++exports;
    return false;
  });
  MainWin &w = mainWin();
  w.activateWindow();
  // The window must be active for the key click to reach its shortcut.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));

  // The last update of the menus left Export enabled; the rule must be applied afresh
  // before the shortcut fires.
  w.MovieSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/clip.mov"));
  w.ImageSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/back.jpg"));
  platform::updateMenuItems();
  // The last update left Export enabled even though the image is now gone. The shortcut must not
  // act on that stale state.
  w.ImageSource = {};
  QTest::keyClick(w.CanvasMovie, Qt::Key_E, Qt::ControlModifier);
  // The rule is applied again before the shortcut fires; it finds no image and nothing is
  // exported.
  EXPECT_EQ(exports, 0);

  w.ImageSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/back.jpg"));
  // No explicit update precedes this click. The rule applied for the shortcut finds both sources
  // and runs Export once.
  QTest::keyClick(w.CanvasMovie, Qt::Key_E, Qt::ControlModifier);
  EXPECT_EQ(exports, 1);
}

// The platform brings the menus up to date whenever a menu opens or a key is pressed, also
// while the application quits; the enabling rule must not bring the closed composer back.
TEST_F(MenuBarTest, UpdatingTheMenusWhileQuittingBuildsNoNewComposer) {
  mainWin().close(); // its close box quits the application
  settle();
  ASSERT_TRUE(platform::isQuitting());
  // Applies the rule after quitting has begun. It must read the sources without creating a
  // composer.
  platform::updateMenuItems();
  settle();
  for (QWidget *widget : QApplication::topLevelWidgets())
    EXPECT_EQ(dynamic_cast<MainWin *>(widget), nullptr) << "a composer was built after the quit";
  // With no composer left there are no sources, so Export is off while aboutbox stays enabled.
  EXPECT_FALSE(menu().findItem(QStringLiteral("Export"))->isEnabled());
  EXPECT_TRUE(menu().findItem(QStringLiteral("aboutbox"))->isEnabled());
}

// A failure inside the application's Open event ends it early; from then on the menus still
// follow the enabling rule.
TEST(MenusAfterAFailedOpen, FollowTheEnablingRule) {
  // Created before RunningApp, so the error raised during the Open event is recorded.
  ScriptedDialogs dialogs;
  {
    // Larger than any preferences file the store reads.
    QFile prefs(preferencesPath());
    ASSERT_TRUE(prefs.open(QIODevice::WriteOnly));
    // One byte past the store's limit makes loading throw. The Open event reports that as the
    // message below.
    ASSERT_TRUE(prefs.resize(NorvEasyPrefs::kLargestPrefsFile + 1));
  }
  {
    RunningApp running;
    ASSERT_EQ(dialogs.messages,
              QStringList{"An unexpected error occurred: The preferences file cannot be read."});
    MainWin &w = mainWin();
    // The rule keeps working after the failed Open: a movie alone leaves Export off, and adding
    // the image turns it on.
    w.MovieSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/clip.mov"));
    platform::updateMenuItems();
    EXPECT_FALSE(menu().findItem(QStringLiteral("Export"))->isEnabled());
    EXPECT_FALSE(menu().findItem(QStringLiteral("EditCopy"))->isEnabled());
    w.ImageSource = platform::FolderItem::fromPath(QStringLiteral("/tmp/back.jpg"));
    platform::updateMenuItems();
    EXPECT_TRUE(menu().findItem(QStringLiteral("Export"))->isEnabled());
  }
  // Removes the oversized file so that later tests do not start with it.
  QFile::remove(preferencesPath());
}

TEST_F(MenuBarTest, MenuCommandsReturnFalse) {
  // Each command action returns false, even with no sources set.
  EXPECT_FALSE(app()._Export_Action());
  EXPECT_FALSE(app()._aboutbox_Action());
  EXPECT_FALSE(app()._updates_Action());
}

} // namespace
