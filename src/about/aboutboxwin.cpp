#include "about/aboutboxwin.h"

// Placeholder until the about box lands.
AboutBoxWin::AboutBoxWin() { setObjectName(QStringLiteral("AboutBoxWin")); }

AboutBoxWin &aboutBoxWin() { return platform::windowInstance<AboutBoxWin>(false); }
