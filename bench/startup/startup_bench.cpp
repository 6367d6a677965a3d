// Starts the application and, in turns, a bare Qt program with two main windows on the same
// display, and measures for each the time from exec until both windows are shown and its event
// loop is idle, and its peak memory at that moment.
//
// Both are watched from outside, the same way, so that the shipped executable carries nothing for
// the benchmark: the X server reports each window the process maps (no window manager, so every
// top-level window is a child of the root), and the process's main thread, the one that runs the
// event loop, counts as idle once it has used no CPU and waited for none for kQuiet. The time
// reported is the end of its last busy moment, not the end of the quiet wait.

#include "buildinfo.h"
#include "shell/app.h"
#include "shell/norveasyprefs.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <set>
#include <sys/wait.h>

namespace {

using Clock = std::chrono::steady_clock;

auto kQuiet = std::chrono::milliseconds(200);
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr int kWindows = 2;

const QString kApplication = QStringLiteral(KELVORY_APPLICATION);
const QString kBare = QStringLiteral(KELVORY_BARE_QT);

double millisecondsOf(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The main thread's CPU time in nanoseconds and whether it is running or waiting to run (or
// for the disk); -1 when they cannot be read.
struct ThreadState {
  long long runtime = -1;
  bool busy = false;
};

ThreadState mainThread(pid_t pid) {
  ThreadState state;
  QFile schedstat(QStringLiteral("/proc/%1/schedstat").arg(pid));
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!schedstat.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
    return state;
  state.runtime = schedstat.readAll().split(' ').value(0).toLongLong();
  // The state follows the command's closing parenthesis, which may itself hold blanks.
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  const char letter = close >= 0 && close + 2 < line.size() ? line[close + 2] : 'S';
  state.busy = letter == 'R' || letter == 'D';
  return state;
}

struct Start {
  bool ok = false;
  QString failure;
  double milliseconds = 0;
  double mebibytes = 0;
  QStringList windows; // title and size of each window shown
};

class Watcher {
public:
  Watcher(const bench::Display &display, const QProcessEnvironment &environment)
      : environment_(environment) {
    if (!display.isX11())
      return;
    connection_ = xcb_connect(display.name().toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) {
      xcb_disconnect(connection_);
      connection_ = nullptr;
      return;
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    pidAtom_ = internAtom("_NET_WM_PID");
    nameAtom_ = internAtom("_NET_WM_NAME");
    utf8Atom_ = internAtom("UTF8_STRING");
    xcb_flush(connection_);
  }
  ~Watcher() {
    if (connection_)
      xcb_disconnect(connection_);
  }
  Watcher(const Watcher &) = delete;
  Watcher &operator=(const Watcher &) = delete;

  bool watchesWindows() const { return connection_ != nullptr; }

  Start measure(const QString &program, const QStringList &arguments = {}) {
    Start result;
    drainEvents();
    const Clock::time_point started = Clock::now();
    const pid_t pid = bench::spawn(program, arguments, environment_, true);
    if (pid < 0) {
      result.failure = QStringLiteral("could not be started");
      return result;
    }
    std::set<xcb_window_t> shown;
    Clock::time_point lastShown = started;
    Clock::time_point lastBusy = started;
    long long runtime = -1;
    for (;;) {
      waitForEvents();
      const Clock::time_point now = Clock::now();
      while (xcb_generic_event_t *event = connection_ ? xcb_poll_for_event(connection_) : nullptr) {
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
          const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
          if (!map->override_redirect && windowPid(map->window) == pid) {
            shown.insert(map->window);
            lastShown = now;
          }
        }
        free(event);
      }
      const ThreadState state = mainThread(pid);
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        result.failure = QStringLiteral("ended before it was idle");
        return result;
      }
      if (state.runtime != runtime || state.busy) {
        runtime = state.runtime;
        lastBusy = now;
      }
      const bool allShown = !connection_ || shown.size() >= std::size_t(kWindows);
      const Clock::time_point settled = std::max(lastBusy, lastShown);
      if (allShown && now - settled >= kQuiet) {
        result.ok = true;
        result.milliseconds = millisecondsOf(settled - started);
        result.mebibytes = bench::peakKiB(pid) / 1024.0;
        for (const xcb_window_t window : shown)
          result.windows << describe(window);
        break;
      }
      if (now - started > kGiveUp) {
        result.failure = QStringLiteral("showed %1 of %2 windows or never went idle in %3 s")
                             .arg(shown.size())
                             .arg(kWindows)
                             .arg(std::chrono::seconds(kGiveUp).count());
        break;
      }
    }
    ::kill(pid, SIGKILL);
    bench::waitSucceeded(pid);
    return result;
  }

private:
  xcb_atom_t internAtom(const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
  }

  QByteArray propertyOf(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, 256), nullptr);
    QByteArray value;
    if (reply)
      value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                         xcb_get_property_value_length(reply));
    free(reply);
    return value;
  }

  pid_t windowPid(xcb_window_t window) {
    const QByteArray value = propertyOf(window, pidAtom_, XCB_ATOM_CARDINAL);
    return value.size() == 4 ? pid_t(*reinterpret_cast<const uint32_t *>(value.constData())) : -1;
  }

  QString describe(xcb_window_t window) {
    const QString title = QString::fromUtf8(propertyOf(window, nameAtom_, utf8Atom_));
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const QString size =
        geometry ? QStringLiteral("%1 x %2").arg(geometry->width).arg(geometry->height) : "?";
    free(geometry);
    return QStringLiteral("\"%1\" %2").arg(title, size);
  }

  // Sleeps until the X server has something to say, or a millisecond has passed: the main
  // thread's state is sampled once a millisecond.
  void waitForEvents() {
    pollfd ready{connection_ ? xcb_get_file_descriptor(connection_) : -1, POLLIN, 0};
    poll(&ready, connection_ ? 1 : 0, 1);
  }

  void drainEvents() {
    while (xcb_generic_event_t *event = connection_ ? xcb_poll_for_event(connection_) : nullptr)
      free(event);
  }

  QProcessEnvironment environment_;
  xcb_connection_t *connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
  xcb_atom_t nameAtom_ = XCB_ATOM_NONE;
  xcb_atom_t utf8Atom_ = XCB_ATOM_NONE;
};

// A returning user's start: the preferences file of this version is in place, so the start
// shows no "Preferences updated" box. It is written by the application's own store.
bool PreparePreferences(const QString &configFolder) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder));
  try {
    NorvEasyPrefs::InitPrefFile(QStringLiteral("KelvoryPrefs"));
    NorvEasyPrefs::SetPrefString(QStringLiteral("PrefVersion"),
                                 App::versionDigits(buildinfo::kMajorVersion,
                                                    buildinfo::kMinorVersion,
                                                    buildinfo::kBugVersion));
    NorvEasyPrefs::WritePrefsFile();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "the preferences file could not be written: %s\n", e.what());
    return false;
  }
  NorvEasyPrefs::reset();
  return QFile::exists(QDir(configFolder).filePath(QStringLiteral("KelvoryPrefs")));
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  const int rounds = bench::roundsArgument(application.arguments(), 5);
  const qsizetype quietAt = application.arguments().indexOf(QStringLiteral("--quiet"));
  if (quietAt > 0 && quietAt + 1 < application.arguments().size())
    kQuiet = std::chrono::milliseconds(application.arguments()[quietAt + 1].toInt());

  QTemporaryDir home;
  const QString config = home.filePath(QStringLiteral("config"));
  const QString runtime = home.filePath(QStringLiteral("runtime"));
  QDir().mkpath(config);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!PreparePreferences(config))
    return 1;

  const bench::Display display(application.arguments());
  QProcessEnvironment environment = display.environment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  // The processes are killed once measured: what they leave in their temporary folder goes with
  // the benchmark's.
  environment.insert(QStringLiteral("TMPDIR"), home.path());
  Watcher watcher(display, environment);
  std::printf("start-up on %s, %d rounds, idle = main thread quiet for %lld ms\n",
              qPrintable(display.description()), rounds, static_cast<long long>(kQuiet.count()));
  if (display.isX11() && !watcher.watchesWindows()) {
    std::fprintf(stderr, "cannot connect to the display %s\n", qPrintable(display.name()));
    return 1;
  }
  if (!watcher.watchesWindows())
    std::printf("no window can be watched offscreen: the time is to the first idle moment\n");

  std::vector<double> oursTime, bareTime, oursPeak, barePeak, textTime, textPeak;
  for (int round = 0; round < rounds; ++round) {
    Start ours, bare, text;
    // The bare program with text always runs between the other two, which take turns at going
    // first.
    if (bench::anchorFirst(round)) {
      bare = watcher.measure(kBare);
      text = watcher.measure(kBare, {QStringLiteral("--text")});
      ours = watcher.measure(kApplication);
    } else {
      ours = watcher.measure(kApplication);
      text = watcher.measure(kBare, {QStringLiteral("--text")});
      bare = watcher.measure(kBare);
    }
    if (!ours.ok || !bare.ok || !text.ok) {
      std::fprintf(stderr, "round %d: the application %s; the bare program %s; with text %s\n",
                   round + 1, qPrintable(ours.ok ? QStringLiteral("started") : ours.failure),
                   qPrintable(bare.ok ? QStringLiteral("started") : bare.failure),
                   qPrintable(text.ok ? QStringLiteral("started") : text.failure));
      return 1;
    }
    if (round == 0 && watcher.watchesWindows())
      std::printf("windows: ours %s; bare %s\n", qPrintable(ours.windows.join(", ")),
                  qPrintable(bare.windows.join(", ")));
    oursTime.push_back(ours.milliseconds);
    bareTime.push_back(bare.milliseconds);
    textTime.push_back(text.milliseconds);
    oursPeak.push_back(ours.mebibytes);
    barePeak.push_back(bare.mebibytes);
    textPeak.push_back(text.mebibytes);
    std::printf("round %d (%s first): ours %.0f ms %.1f MiB, bare Qt %.0f ms %.1f MiB, "
                "bare Qt with text %.0f ms %.1f MiB\n",
                round + 1, bench::anchorFirst(round) ? "bare" : "ours", ours.milliseconds,
                ours.mebibytes, bare.milliseconds, bare.mebibytes, text.milliseconds,
                text.mebibytes);
  }

  const double t = bench::median(oursTime), tb = bench::median(bareTime);
  const double m = bench::median(oursPeak), mb = bench::median(barePeak);
  std::printf("median: start-up %.0f ms against %.0f ms, ratio %.2f (goal <= 1.3)\n", t, tb,
              t / tb);
  std::printf("median: peak memory %.1f MiB against %.1f MiB, ratio %.2f (goal <= 1.5)\n", m, mb,
              m / mb);
  const double tt = bench::median(textTime), mt = bench::median(textPeak);
  std::printf("the bare program with a menu bar and labels in its windows: %.0f ms, %.1f MiB; "
              "ours against it: ratio %.2f, %.2f\n",
              tt, mt, t / tt, m / mt);
  bench::printRow(display.isX11() ? QStringLiteral("start-up to both windows shown and idle")
                                  : QStringLiteral("start-up to idle (offscreen)"),
                  t, QStringLiteral("a bare Qt 6 program showing two main windows"), tb,
                  QStringLiteral("ms"), 1.3);
  bench::printRow(QStringLiteral("start-up peak memory"), m,
                  QStringLiteral("the same bare program"), mb, QStringLiteral("MiB"), 1.5);
  return 0;
}
