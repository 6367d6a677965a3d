// The movie frame's overlay. Placeholder: the composer's overlay work fills it in.
#include "composer/mainwin.h"

void MainWin::AfficheMovie(const QString &) {}
