// The application object's events and commands that reach into the composer and the inspector,
// and the start-up's making of the inspector: the shell declares them and runs them, but includes
// no window of this room.
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "shell/norveasyprefs.h"
#include "shell/startup.h"

#include <QLabel>

void App::Event_Open() {
  using namespace NorvEasyPrefs;
  InitPrefFile(QStringLiteral("KelvoryPrefs"));
  const QString digits = versionDigits(MajorVersion(), MinorVersion(), BugVersion());
  if (GetPrefString(QStringLiteral("PrefVersion"), QStringLiteral("0")) != digits) {
    // The entries in memory survive the renewal; the new file receives them at quit.
    SetPrefString(QStringLiteral("PrefVersion"), digits);
    platform::MsgBox(QStringLiteral("Preferences updated"));
    DeletePrefFile(QStringLiteral("KelvoryPrefs"));
    InitPrefFile(QStringLiteral("KelvoryPrefs"));
  }
  MyImgfromMovie = GetPrefBoolean(QStringLiteral("imgfromMovie"), false);
  setMouseCursor(std::nullopt);
  windowInfo().version->setText(LongVersion());
}

void App::Event_EnableMenuItems() {
  aboutbox()->setEnabled(true);
  FileImportImage()->setEnabled(true);
  // Once quitting has begun the composer may already be gone, and asking for it would build a
  // new one that nothing closes; Export has no use by then.
  if (platform::isQuitting())
    return;
  MainWin &composer = mainWin();
  if (!composer.MovieSource.isNull() && !composer.ImageSource.isNull())
    ExportMenuItem()->setEnabled(true);
}

bool App::_Export_Action() {
  mainWin().Export();
  return false;
}

void openDefaultWindow() { windowInfo(); }
