#pragma once

#include "platform/window.h"

class QLabel;
class QProgressBar;

// The small window that says the export is working. The export run shows it and closes it, and
// every run gets a new one. While it shows it holds every other window up, and only the run may
// close it: a close asked for elsewhere would leave the run going with nothing to say so.
class WindowBusy : public platform::Window {
public:
  WindowBusy();

  QProgressBar *ProgressBar1 = nullptr;
  QLabel *StaticText1 = nullptr;

  void AddMenuHandlers() {}

  // The run's own bracket: from startRun on, a close from anywhere else is refused; endRun closes.
  void startRun() { running_ = true; }
  void endRun();

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();

  bool running_ = false;
};

// The progress window's one instance; the first reference after a close builds and shows a new one.
WindowBusy &windowBusy();
