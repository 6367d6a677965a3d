#include "about/updatewindow.h"

// Placeholder until the update check lands.
UpdateWindow::UpdateWindow() { setObjectName(QStringLiteral("UpdateWindow")); }

UpdateWindow &updateWindow() { return platform::windowInstance<UpdateWindow>(false); }
