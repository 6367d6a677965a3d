#include "export/run/runguard.h"

#include "composer/mainwin.h"
#include "platform/application.h"

namespace exporter {
namespace {

bool runGoing = false;
QPointer<MainWin> runComposer;

} // namespace

RunGuard::RunGuard(MainWin *composer) {
  runGoing = true;
  runComposer = composer;
}

RunGuard::~RunGuard() {
  runGoing = false;
  runComposer.clear();
}

bool RunGuard::running() { return runGoing; }

void checkComposer() {
  // Outside a run (a step called on its own) there is nothing to lose.
  if (runGoing && !runComposer)
    throw RunAbandoned{};
}

void yieldDuringRun() {
  platform::YieldToNextThread();
  checkComposer();
}

} // namespace exporter
