#pragma once

#include "platform/window.h"

// The about box: the header picture, the version, the credits and the product link.
class AboutBoxWin : public platform::Window {
public:
  AboutBoxWin();
};

AboutBoxWin &aboutBoxWin();
