#pragma once

// What every benchmark here shares: the rounds, the medians, the child processes, their own
// memory and CPU time, the busy cores, the photo-like pictures, the display the windows are shown
// on, and the summary row each measure prints.

#include <QImage>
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

// How a row's goal reads, where it is not an upper bound of the ratio: a lower bound of the
// ratio, a bound of our figure itself (in the row's unit), or how far our figure may rise above
// the anchor's.
enum class Goal { RatioAtMost, RatioAtLeast, AtMost, AboveAnchorAtMost };
void printRow(const QString &measure, double ours, const QString &anchorName, double anchor,
              const QString &unit, double goal, Goal kind);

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

// Lets the event loop run for half a second: an application started just before is shown and
// idle well before that, as the start-up benchmark finds.
void settle();
// The title of a window that is shown but that the display has not exposed; empty when every
// shown window is exposed.
QString unexposedWindow();

// Starts a program with the given environment and returns its process id (-1 on failure). With
// `quiet`, its output goes nowhere. `inheritFd` stays open in the child.
pid_t spawn(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment, bool quiet = false, int inheritFd = -1);
// Waits for a process and tells whether it exited with status 0.
bool waitSucceeded(pid_t pid);
// Runs a program to its end with this process's environment; true when it succeeded.
bool runProgram(const QString &program, const QStringList &arguments);

// A program run to its end, timed: wall time, and the CPU time (user + system) of the process.
struct TimedRun {
  bool ok = false;
  double seconds = 0;
  double cpuSeconds = 0;
};
TimedRun runTimed(const QString &program, const QStringList &arguments);

// The CPU time (user + system, every thread) this process has used, in seconds.
double ownCpuSeconds();
// The same of another process, from its own record (-1 when it is gone): a child still
// running, which wait4 cannot report.
double processCpuSeconds(pid_t pid);

// The cores this process may run on, as nproc counts them (its CPU affinity).
int usableCores();

// Keeps `count` cores busy with spinning processes for as long as it lives; they are killed
// when it goes (and with this process, should it end first).
class BusyCores {
public:
  explicit BusyCores(int count);
  ~BusyCores();
  BusyCores(const BusyCores &) = delete;
  BusyCores &operator=(const BusyCores &) = delete;

  int count() const { return int(spinners_.size()); }

private:
  std::vector<pid_t> spinners_;
};

// A picture that JPEG finds as hard as a photograph: shapes and shading at several scales, hard
// edges, colour, and grain in every pixel. cjpeg -quality 90 makes about 2.8 bits a pixel of it,
// whatever its size. The same size always gives the same pixels.
QImage photoLikePicture(int width, int height);

// A picture as a binary PPM file (what cjpeg reads), written and read back whole, far faster than
// Qt's own PPM handler. The picture read is 32-bit RGB; null when the file is no such PPM.
bool writePpm(const QImage &image, const QString &path);
QImage readPpm(const QString &path);

// The display the GUI benchmarks show their windows on: the one given by "--display NAME" among
// the arguments or by KELVORY_BENCH_DISPLAY (an X display with no window manager, such as an Xvfb
// of one's own), else a private Xvfb started here on a free display number, else Qt's offscreen
// platform, where no window can be watched from outside.
class Display {
public:
  explicit Display(const QStringList &arguments);
  ~Display();
  Display(const Display &) = delete;
  Display &operator=(const Display &) = delete;

  bool isX11() const { return xvfb_ > 0 || given_; }
  // ":N" for Xvfb, empty offscreen.
  QString name() const { return name_; }
  // What the output says about the display.
  QString description() const;
  // This process's environment with the display chosen, for a child that shows windows.
  QProcessEnvironment environment() const;

private:
  pid_t xvfb_ = -1;
  bool given_ = false;
  QString name_;
};

} // namespace bench
