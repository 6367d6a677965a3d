#include "composer/windowquelmmessage.h"

// Placeholder until the message editor lands.
WindowQuelmMessage::WindowQuelmMessage() { setObjectName(QStringLiteral("WindowQuelmMessage")); }

WindowQuelmMessage &windowQuelmMessage() { return platform::windowInstance<WindowQuelmMessage>(false); }
