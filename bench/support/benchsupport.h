#pragma once

// What every benchmark here shares: the rounds, the medians, the child processes and their own
// memory, the display the windows are shown on, and the summary row each measure prints.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <sys/types.h>
#include <vector>

namespace bench {

// "--rounds N" among the arguments, else `fallback`.
int roundsArgument(const QStringList &arguments, int fallback);

double median(std::vector<double> values);

// The two sides of a measure take turns at going first, so that neither always finds the disk
// cache, the CPU's clock or the other's leftovers in its favour.
inline bool anchorFirst(int round) { return round % 2 == 1; }

// One row of the summary table (scripts/bench.sh gathers them): the measure, our figure, what we
// are measured against and its figure, their unit and the goal for the ratio (0: none).
void printRow(const QString &measure, double ours, const QString &anchorName, double anchor,
              const QString &unit, double goal);

// Peak and current resident memory of a process, in KiB, from its own memory map (VmHWM, VmRSS).
// getrusage's ru_maxrss is no use for a child: exec keeps the peak of the image it replaces, so a
// child started from a large parent reports the parent's peak. -1 when the process is gone.
long peakKiB(pid_t pid);
long residentKiB(pid_t pid);
// Restarts this process's peak at its present size, so that what follows is measured alone.
bool resetOwnPeak();

// The offscreen platform warns of every window it cannot size for a window manager; a child that
// shows windows there keeps its other messages only.
void dropOffscreenSizeWarnings();

// Starts a program with the given environment and returns its process id (-1 on failure). With
// `quiet`, its output goes nowhere. `inheritFd` stays open in the child.
pid_t spawn(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment, bool quiet = false, int inheritFd = -1);
// Waits for a process and tells whether it exited with status 0.
bool waitSucceeded(pid_t pid);
// Runs a program to its end with this process's environment; true when it succeeded.
bool runProgram(const QString &program, const QStringList &arguments);

// The display the GUI benchmarks show their windows on: a private Xvfb when one can be started,
// else Qt's offscreen platform, where no window can be watched from outside.
class Display {
public:
  Display();
  ~Display();
  Display(const Display &) = delete;
  Display &operator=(const Display &) = delete;

  bool isX11() const { return xvfb_ > 0; }
  // ":N" for Xvfb, empty offscreen.
  QString name() const { return name_; }
  // What the output says about the display.
  QString description() const;
  // This process's environment with the display chosen, for a child that shows windows.
  QProcessEnvironment environment() const;

private:
  pid_t xvfb_ = -1;
  QString name_;
};

} // namespace bench
