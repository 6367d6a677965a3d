#pragma once

#include "platform/window.h"

// The update check: asks the maker's feed for the newest version and offers it.
class UpdateWindow : public platform::Window {
public:
  UpdateWindow();
};

UpdateWindow &updateWindow();
