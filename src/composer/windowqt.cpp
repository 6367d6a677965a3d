#include "composer/windowqt.h"

// Placeholder until the frame picker lands.
WindowQT::WindowQT() { setObjectName(QStringLiteral("WindowQT")); }

WindowQT &windowQT() { return platform::windowInstance<WindowQT>(false); }
