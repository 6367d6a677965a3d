#pragma once

#include "platform/window.h"

// The message editor: the text drawn on the movie frame and its font.
class WindowQuelmMessage : public platform::Window {
public:
  WindowQuelmMessage();
};

WindowQuelmMessage &windowQuelmMessage();
