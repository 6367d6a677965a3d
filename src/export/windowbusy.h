#pragma once

#include "platform/window.h"

class QLabel;
class QProgressBar;

// The small window that says the export is working. It has no behaviour: the export run shows
// it and closes it, and every run gets a new one.
class WindowBusy : public platform::Window {
public:
  WindowBusy();

  QProgressBar *ProgressBar1 = nullptr;
  QLabel *StaticText1 = nullptr;

  void AddMenuHandlers() {}

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
};

// The progress window's one instance; the first reference after a close builds and shows a new one.
WindowBusy &windowBusy();
