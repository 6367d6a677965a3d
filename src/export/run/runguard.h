#pragma once

#include <QPointer>

class MainWin;

namespace exporter {

// The run yields to the event loop in its long loops, and what runs there may close the composer
// whose document the run reads and writes. The run then ends where it stands, touching nothing of
// the composer again; this is what it throws to get there.
struct RunAbandoned {};

// Held for the whole length of a run: names the composer it works on and marks the run as going.
class RunGuard {
public:
  explicit RunGuard(MainWin *composer);
  ~RunGuard();
  RunGuard(const RunGuard &) = delete;
  RunGuard &operator=(const RunGuard &) = delete;

  static bool running();
};

// Throws RunAbandoned when the composer of the current run went away.
void checkComposer();

// Lets pending events run, then checks the composer.
void yieldDuringRun();

} // namespace exporter
