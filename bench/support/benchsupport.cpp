/*
 * Helpers shared by the benchmarks: reading a process's memory and CPU figures from /proc,
 * starting programs with posix_spawn and reaping them, timing a run, keeping cores busy with
 * spinning child processes, drawing a photo-like test picture and moving it through PPM files, and
 * providing an X display with the environment that points Qt at it. Display either takes a display
 * it is given or starts its own Xvfb and ends it in its destructor, so its name and environment()
 * hold only while the object lives.
 */
#include "support/benchsupport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace bench {
namespace {

// Finds the line "field:" and returns the first word after the colon as a number, e.g. "VmHWM:
// 12345 kB" gives 12345; -1 when the file cannot be opened or has no such line.
long statusField(pid_t pid, const QByteArray &field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n')) {
    if (line.startsWith(field + ':'))
      return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

std::vector<QByteArray> bytesOf(const QStringList &texts) {
  std::vector<QByteArray> bytes;
  for (const QString &text : texts)
    bytes.push_back(text.toLocal8Bit());
  return bytes;
}

// The pointers point into `bytes`, which must outlive them and not be resized; the final null ends
// the list as argv and envp require.
std::vector<char *> pointersTo(std::vector<QByteArray> &bytes) {
  std::vector<char *> pointers;
  for (QByteArray &b : bytes)
    pointers.push_back(b.data());
  pointers.push_back(nullptr);
  return pointers;
}

double secondsOf(const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; }

// The noise of the photo-like pictures: a hash of the pixel's place, so that every band of rows
// can be made on a thread of its own and the picture still comes out the same.
uint32_t hashOf(uint32_t x, uint32_t y, uint32_t seed) {
  // Each coordinate and the seed are multiplied by a constant of their own and combined, then
  // mixed by shifts and multiplications, so the value depends only on (x, y, seed) and not on
  // which thread computes it.
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 16;
  h *= 0x7feb352du;
  h ^= h >> 15;
  h *= 0x846ca68bu;
  h ^= h >> 16;
  return h;
}

// A value from -1 to 1 at each point of a lattice.
float latticeValue(int x, int y, uint32_t seed) {
  // The top 24 bits scaled by 2 / 2^24 give 0 up to just under 2, so the result runs from -1 to
  // just under 1; e.g. top bits 8388608 give 0.
  return float(hashOf(uint32_t(x), uint32_t(y), seed) >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// Value noise: the lattice's values blended smoothly between its points, one lattice step being
// `scale` pixels.
float valueNoise(int x, int y, float scale, uint32_t seed) {
  const float fx = float(x) / scale;
  const float fy = float(y) / scale;
  // floor, not truncation, so that negative coordinates still land on the lattice point below.
  const int x0 = int(std::floor(fx));
  const int y0 = int(std::floor(fy));
  // Smoothstep: e.g. scale 400 and x 100 give a fraction of 0.25, smoothed to 0.15625; the weights
  // have zero slope at the lattice points, so no creases show.
  const auto smooth = [](float t) { return t * t * (3 - 2 * t); };
  const float tx = smooth(fx - float(x0));
  const float ty = smooth(fy - float(y0));
  // Blends the four surrounding lattice values, first along x on the top and bottom rows, then
  // between those along y.
  const float top = latticeValue(x0, y0, seed) +
                    (latticeValue(x0 + 1, y0, seed) - latticeValue(x0, y0, seed)) * tx;
  const float bottom = latticeValue(x0, y0 + 1, seed) +
                       (latticeValue(x0 + 1, y0 + 1, seed) - latticeValue(x0, y0 + 1, seed)) * tx;
  return top + (bottom - top) * ty;
}

// Fills rows from `from` up to but not including `to`; threads given disjoint ranges write
// disjoint scanlines.
void drawPhotoLikeRows(QImage &image, int from, int to) {
  for (int y = from; y < to; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // Light and shade at four scales, from broad shapes down to fine texture.
      float light = 60 * valueNoise(x, y, 400, 1) + 30 * valueNoise(x, y, 90, 2) +
                    14 * valueNoise(x, y, 20, 3) + 6 * valueNoise(x, y, 5, 4);
      // Hard edges where a field of middle scale crosses zero.
      light += valueNoise(x, y, 150, 5) > 0 ? 25 : -25;
      const float red = 40 * valueNoise(x, y, 600, 6) + 10 * valueNoise(x, y, 60, 8);
      const float blue = 40 * valueNoise(x, y, 500, 7) + 10 * valueNoise(x, y, 50, 9);
      // Grain: the sum of two uniform values, -20 to 20, most often near 0.
      const uint32_t n = hashOf(uint32_t(x), uint32_t(y), 11);
      // Each byte is 0 to 255, their sum 0 to 510, divided by 255 it is 0 to 2, so grain runs from
      // -20 to 20.
      const float grain = 20 * (float((n & 0xff) + ((n >> 8) & 0xff)) / 255.0f - 1);
      const float base = 120 + light + grain;
      // Red adds to the red channel and takes from green, blue adds to blue and takes from green;
      // each channel is clamped to 0..255.
      line[x] = qRgb(std::clamp(int(base + red), 0, 255),
                     std::clamp(int(base - 0.4f * red - 0.3f * blue), 0, 255),
                     std::clamp(int(base + blue), 0, 255));
    }
  }
}

} // namespace

// Reads the number after --rounds; with no flag, or the flag last, the fallback; anything below 1,
// or not a number, gives 1.
int roundsArgument(const QStringList &arguments, int fallback) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--rounds"));
  if (at < 0 || at + 1 >= arguments.size())
    return fallback;
  return std::max(1, arguments[at + 1].toInt());
}

// Takes a copy, so the caller's order is kept; an even count averages the two middle values, e.g.
// {3, 1, 4, 2} gives 2.5; an empty list gives 0.
double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printRow(const QString &measure, double ours, const QString &anchorName, double anchor,
              const QString &unit, double goal) {
  // One tab-separated ROW line per measure, flushed at once so that a reader of the pipe sees it
  // without waiting for the buffer.
  std::printf("ROW\t%s\t%.6g\t%s\t%.6g\t%s\t%.6g\n", qPrintable(measure), ours,
              qPrintable(anchorName), anchor, qPrintable(unit), goal);
  std::fflush(stdout);
}

void printRow(const QString &measure, double ours, const QString &anchorName, double anchor,
              const QString &unit, double goal, Goal kind) {
  // Indexed by the Goal value, so this order must match the order of Goal's values.
  const char *kinds[] = {"ratio<=", "ratio>=", "<=", "+<="};
  std::printf("ROW\t%s\t%.6g\t%s\t%.6g\t%s\t%.6g\t%s\n", qPrintable(measure), ours,
              qPrintable(anchorName), anchor, qPrintable(unit), goal, kinds[int(kind)]);
  std::fflush(stdout);
}

// VmHWM is the peak resident size and VmRSS the current one, both in KiB; -1 when the process or
// field cannot be read.
long peakKiB(pid_t pid) { return statusField(pid, "VmHWM"); }

long residentKiB(pid_t pid) { return statusField(pid, "VmRSS"); }

void dropOffscreenSizeWarnings() {
  // Every message except warnings mentioning propagateSizeHints goes to stderr as its bare text.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type != QtWarningMsg || !text.contains(QStringLiteral("propagateSizeHints")))
      std::fprintf(stderr, "%s\n", qPrintable(text));
  });
}

// Runs the event loop for 500 ms so that pending events and timers are handled before measuring.
void settle() {
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
}

// The title of the first visible top-level window that is not yet exposed; empty when every
// visible one is exposed.
QString unexposedWindow() {
  for (const QWindow *window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && !window->isExposed())
      return window->title();
  }
  return {};
}

bool resetOwnPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  // Writing 5 to clear_refs resets the process's peak resident size, so a later VmHWM reading
  // starts from now; true only if the byte was written.
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The program is looked up in the benchmark's own PATH, not in `environment`; -1 when it is not
// found or cannot be started; `quiet` sends the child's stdout and stderr to /dev/null.
pid_t spawn(const QString &program, const QStringList &arguments,
            const QProcessEnvironment &environment, bool quiet, int inheritFd) {
  std::vector<QByteArray> argumentBytes = bytesOf(QStringList{program} + arguments);
  std::vector<QByteArray> environmentBytes = bytesOf(environment.toStringList());
  std::vector<char *> argv = pointersTo(argumentBytes);
  std::vector<char *> envp = pointersTo(environmentBytes);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // A descriptor opened with close-on-exec is handed over by duplicating it onto itself, which
  // clears the flag in the child only.
  if (inheritFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, inheritFd, inheritFd);
  const QByteArray path = QStandardPaths::findExecutable(program).toLocal8Bit();
  pid_t pid = -1;
  const int failed = path.isEmpty() ? ENOENT
                                    : posix_spawn(&pid, path.constData(), &actions, nullptr,
                                                  argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// Reaps the child, retrying when interrupted by a signal; true only for a normal exit with status
// 0, so a killed child counts as failed.
bool waitSucceeded(pid_t pid) {
  if (pid <= 0)
    return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool runProgram(const QString &program, const QStringList &arguments) {
  return waitSucceeded(spawn(program, arguments, QProcessEnvironment::systemEnvironment()));
}

// Wall time runs from before the spawn to the reap; CPU time is the child's user plus system time
// from wait4.
TimedRun runTimed(const QString &program, const QStringList &arguments) {
  TimedRun run;
  QElapsedTimer timer;
  timer.start();
  const pid_t pid = spawn(program, arguments, QProcessEnvironment::systemEnvironment());
  if (pid <= 0)
    return run;
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR)
      return run;
  }
  run.seconds = timer.nsecsElapsed() / 1e9;
  run.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

double ownCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
}

double processCpuSeconds(pid_t pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly))
    return -1;
  // The fields follow the command's closing parenthesis, which may itself hold blanks; user and
  // system time, in clock ticks, are the 12th and 13th after it.
  const QByteArray line = stat.readAll();
  // Field 0 after the parenthesis is the state, so the 12th and 13th are at indexes 11 and 12;
  // e.g. 250 and 50 ticks at 100 ticks a second give 3 s.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  if (fields.size() < 13)
    return -1;
  return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Counts the CPUs this process may run on; when the affinity mask cannot be read, the hardware's
// count, at least 1.
int usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0)
    return int(std::max(1u, std::thread::hardware_concurrency()));
  return std::max(1, CPU_COUNT(&set));
}

// Forks `count` spinning children; a failed fork is skipped, so fewer may spin than asked.
BusyCores::BusyCores(int count) {
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Only what is safe after fork in a process with threads: no allocation, no locks.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // The parent may have died before prctl took effect; then the child is an orphan and leaves
      // rather than spinning forever.
      if (getppid() == 1)
        _exit(0);
      // An empty statement the compiler must keep: the loop spins rather than being dropped.
      for (;;)
        __asm__ volatile("");
    }
    if (pid > 0)
      spinners_.push_back(pid);
  }
}

// Kills all spinners first and only then reaps them, so none keeps spinning while another is
// waited on.
BusyCores::~BusyCores() {
  for (const pid_t pid : spinners_)
    ::kill(pid, SIGKILL);
  for (const pid_t pid : spinners_)
    waitSucceeded(pid);
}

QImage photoLikePicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  // At least 1 band, since hardware_concurrency may report 0, and at most 16; e.g. height 1200 in
  // 16 bands gives rows 0 to 74 for the first band.
  const int bands = int(std::max(1u, std::min(std::thread::hardware_concurrency(), 16u)));
  std::vector<std::thread> threads;
  for (int band = 0; band < bands; ++band)
    threads.emplace_back(drawPhotoLikeRows, std::ref(image), height * band / bands,
                         height * (band + 1) / bands);
  for (std::thread &thread : threads)
    thread.join();
  return image;
}

// Writes binary P6: the header, then each row's width times 3 bytes, row by row because a scanline
// may carry padding; false on any short write.
bool writePpm(const QImage &image, const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  const QByteArray header =
      QStringLiteral("P6\n%1 %2\n255\n").arg(rgb.width()).arg(rgb.height()).toLatin1();
  if (file.write(header) != header.size())
    return false;
  const qint64 row = qint64(rgb.width()) * 3;
  for (int y = 0; y < rgb.height(); ++y) {
    if (file.write(reinterpret_cast<const char *>(rgb.constScanLine(y)), row) != row)
      return false;
  }
  return file.flush();
}

// Accepts only the header writePpm writes, three lines with no comments and a maximum of 255; a
// null image on any mismatch or short read.
QImage readPpm(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  // The header as writePpm writes it: three lines.
  QList<QByteArray> header;
  for (int i = 0; i < 3; ++i)
    header << file.readLine().trimmed();
  const QList<QByteArray> size = header[1].split(' ');
  if (header[0] != "P6" || header[2] != "255" || size.size() != 2)
    return {};
  QImage rgb(size[0].toInt(), size[1].toInt(), QImage::Format_RGB888);
  if (rgb.isNull())
    return {};
  const qint64 row = qint64(rgb.width()) * 3;
  for (int y = 0; y < rgb.height(); ++y) {
    if (file.read(reinterpret_cast<char *>(rgb.scanLine(y)), row) != row)
      return {};
  }
  return rgb.convertToFormat(QImage::Format_RGB32);
}

// A display named by --display, or else by KELVORY_BENCH_DISPLAY, is used as it stands and no Xvfb
// is started.
Display::Display(const QStringList &arguments) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--display"));
  const QString given = at >= 0 && at + 1 < arguments.size()
                            ? arguments[at + 1]
                            : qEnvironmentVariable("KELVORY_BENCH_DISPLAY");
  if (!given.isEmpty()) {
    given_ = true;
    name_ = given;
    return;
  }
  // Close-on-exec keeps both ends out of the child; only the write end is handed to Xvfb through
  // inheritFd.
  int ends[2];
  if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
      pipe2(ends, O_CLOEXEC) != 0)
    return;
  // Xvfb picks a free display itself and writes its number on the descriptor once it listens.
  const pid_t pid =
      spawn(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QString::number(ends[1]), QStringLiteral("-screen"),
             QStringLiteral("0"), QStringLiteral("1920x1200x24"), QStringLiteral("-nolisten"),
             QStringLiteral("tcp"), QStringLiteral("-noreset")},
            QProcessEnvironment::systemEnvironment(), true, ends[1]);
  ::close(ends[1]);
  QByteArray number;
  pollfd ready{ends[0], POLLIN, 0};
  // Reads a byte at a time until a newline, end of file or 10 s with nothing; e.g. "99\n" gives
  // the name ":99".
  while (pid > 0 && poll(&ready, 1, 10000) == 1) {
    char c = 0;
    if (::read(ends[0], &c, 1) != 1 || c == '\n')
      break;
    number += c;
  }
  ::close(ends[0]);
  // Without a number the Xvfb, if it started, is ended and reaped, and the name stays unset.
  if (number.isEmpty()) {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      waitSucceeded(pid);
    }
    return;
  }
  xvfb_ = pid;
  name_ = QStringLiteral(":") + QString::fromLatin1(number);
}

// Ends only an Xvfb this object started; a given display is left alone.
Display::~Display() {
  if (xvfb_ > 0) {
    ::kill(xvfb_, SIGTERM);
    waitSucceeded(xvfb_);
  }
}

QString Display::description() const {
  if (given_)
    return QStringLiteral("the display %1 given to the benchmark").arg(name_);
  return isX11() ? QStringLiteral("Xvfb %1, 1920 x 1200, no window manager").arg(name_)
                 : QStringLiteral("offscreen (no Xvfb here)");
}

// The benchmark's own environment with DISPLAY and the xcb platform set, or the offscreen platform
// when there is no X display.
QProcessEnvironment Display::environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (isX11()) {
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  } else {
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  return environment;
}

} // namespace bench
