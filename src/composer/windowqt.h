#pragma once

#include "platform/window.h"

// The frame picker: plays the imported movie and takes one of its frames as the background.
class WindowQT : public platform::Window {
public:
  WindowQT();
};

WindowQT &windowQT();
