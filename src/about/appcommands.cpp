// The application object's menu commands that open this room's windows: the shell registers them
// as menu handlers, but includes no window of this room, so this room hands them over.
#include "about/appcommands.h"

#include "about/aboutboxwin.h"
#include "about/updatewindow.h"
#include "shell/app.h"

namespace {

bool _aboutbox_Action() {
  aboutBoxWin().show();
  return false;
}

bool _updates_Action() {
  updateWindow().show();
  return false;
}

} // namespace

void registerAboutHandlers() {
  App::_aboutbox_Action = _aboutbox_Action;
  App::_updates_Action = _updates_Action;
}
