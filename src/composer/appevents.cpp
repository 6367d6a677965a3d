// The application object's events and commands that reach into the composer and the inspector,
// and the start-up's making of the inspector: the shell runs them, but includes no window of this
// room, so this room hands them over.
#include "composer/appevents.h"

#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/menu.h"
#include "shell/norveasyprefs.h"
#include "shell/startup.h"

#include <QLabel>

namespace {

void Event_Open() {
  using namespace NorvEasyPrefs;
  App &application = app();
  InitPrefFile(QStringLiteral("KelvoryPrefs"));
  const QString digits = App::versionDigits(application.MajorVersion(), application.MinorVersion(),
                                            application.BugVersion());
  if (GetPrefString(QStringLiteral("PrefVersion"), QStringLiteral("0")) != digits) {
    // The entries in memory survive the renewal; the new file receives them at quit.
    SetPrefString(QStringLiteral("PrefVersion"), digits);
    platform::MsgBox(QStringLiteral("Preferences updated"));
    DeletePrefFile(QStringLiteral("KelvoryPrefs"));
    InitPrefFile(QStringLiteral("KelvoryPrefs"));
  }
  application.MyImgfromMovie = GetPrefBoolean(QStringLiteral("imgfromMovie"), false);
  application.setMouseCursor(std::nullopt);
  windowInfo().version->setText(application.LongVersion());
}

void Event_EnableMenuItems() {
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

bool _Export_Action() {
  startExport();
  return false;
}

} // namespace

void registerComposerHandlers() {
  App::Event_Open = Event_Open;
  App::Event_EnableMenuItems = Event_EnableMenuItems;
  App::_FileImportImage_Action = _FileImportImage_Action;
  App::_ImportMovie_Action = _ImportMovie_Action;
  App::_Export_Action = _Export_Action;
  openDefaultWindow = [] { windowInfo(); };
}
