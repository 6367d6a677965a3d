// The application object's menu commands that open this room's windows: the shell declares and
// registers them, but includes no window of this room.
#include "about/aboutboxwin.h"
#include "about/updatewindow.h"
#include "shell/app.h"

bool App::_aboutbox_Action() {
  aboutBoxWin().show();
  return false;
}

bool App::_updates_Action() {
  updateWindow().show();
  return false;
}
