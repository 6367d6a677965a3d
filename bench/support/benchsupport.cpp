#include "support/benchsupport.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {
namespace {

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

std::vector<char *> pointersTo(std::vector<QByteArray> &bytes) {
  std::vector<char *> pointers;
  for (QByteArray &b : bytes)
    pointers.push_back(b.data());
  pointers.push_back(nullptr);
  return pointers;
}

} // namespace

int roundsArgument(const QStringList &arguments, int fallback) {
  const qsizetype at = arguments.indexOf(QStringLiteral("--rounds"));
  if (at < 0 || at + 1 >= arguments.size())
    return fallback;
  return std::max(1, arguments[at + 1].toInt());
}

double median(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printRow(const QString &measure, double ours, const QString &anchorName, double anchor,
              const QString &unit, double goal) {
  std::printf("ROW\t%s\t%.6g\t%s\t%.6g\t%s\t%.6g\n", qPrintable(measure), ours,
              qPrintable(anchorName), anchor, qPrintable(unit), goal);
  std::fflush(stdout);
}

long peakKiB(pid_t pid) { return statusField(pid, "VmHWM"); }

long residentKiB(pid_t pid) { return statusField(pid, "VmRSS"); }

void dropOffscreenSizeWarnings() {
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
    if (type != QtWarningMsg || !text.contains(QStringLiteral("propagateSizeHints")))
      std::fprintf(stderr, "%s\n", qPrintable(text));
  });
}

bool resetOwnPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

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

Display::Display() {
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
  while (pid > 0 && poll(&ready, 1, 10000) == 1) {
    char c = 0;
    if (::read(ends[0], &c, 1) != 1 || c == '\n')
      break;
    number += c;
  }
  ::close(ends[0]);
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

Display::~Display() {
  if (xvfb_ > 0) {
    ::kill(xvfb_, SIGTERM);
    waitSucceeded(xvfb_);
  }
}

QString Display::description() const {
  return isX11() ? QStringLiteral("Xvfb %1, 1920 x 1200, no window manager").arg(name_)
                 : QStringLiteral("offscreen (no Xvfb here)");
}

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
