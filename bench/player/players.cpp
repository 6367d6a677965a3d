/*
 * Runs each player under test as a process of its own and reports wall-clock times of the presses
 * sent to it. OurPicker starts this same executable with "--picker" and talks to it by lines: it
 * waits for "ready", then sends one command line per request and reads one answer line, where a
 * first word of "error" or an empty line means failure. Mpv is spawned paused and driven over its
 * JSON input socket, matching each reply to its request by number. Ffplay only starts and stops.
 * SoundServer runs a private PulseAudio with a null sink plus a silent stream, and stopProcess
 * ends the spawned processes of Mpv, Ffplay and SoundServer.
 */
#include "player/players.h"

#include "player/screenrecording.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace playerbench {
namespace {

// What the application and mpv are given to answer; opening a 2160p movie with every other core
// busy can take most of a minute.
constexpr int kAnswerMs = 120000;

// Does nothing for a pid of zero or below, and sets the pid to -1 once done, so a second call or a
// call after a failed spawn is harmless.
void stopProcess(pid_t &pid) {
  if (pid <= 0)
    return;
  ::kill(pid, SIGTERM);
  bench::waitSucceeded(pid);
  pid = -1;
}

} // namespace

// ---- the application's picker

OurPicker::~OurPicker() { quit(); }

bool OurPicker::start(const QProcessEnvironment &environment, const QString &movie,
                      const QString &log) {
  log_ = log;
  // Removing the old log first means showLog prints only this run's messages.
  QFile::remove(log_);
  child_.setProcessEnvironment(environment);
  // FFmpeg's and Qt Multimedia's chatter stays out of the benchmark's output.
  child_.setStandardErrorFile(log_);
  // The child must print "ready" on a line of its own on standard output before any command is
  // sent.
  child_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--picker"), movie});
  if (!child_.waitForStarted(kAnswerMs))
    return false;
  QElapsedTimer waited;
  waited.start();
  // Polls in one-second slices until a whole line is there, the deadline passes or the child
  // exits, since an answer can arrive in pieces.
  while (!child_.canReadLine() && waited.elapsed() < kAnswerMs &&
         child_.state() == QProcess::Running)
    child_.waitForReadyRead(1000);
  // When no line came, readLine gives an empty array, which fails this check too.
  if (child_.readLine().trimmed() != "ready") {
    std::fprintf(stderr, "the application never got ready\n");
    showLog();
    return false;
  }
  return true;
}

void OurPicker::showLog() const {
  QFile log(log_);
  if (!log.open(QIODevice::ReadOnly))
    return;
  const QList<QByteArray> lines = log.readAll().split('\n');
  std::fprintf(stderr, "the end of its messages (%s):\n", qPrintable(log_));
  // Prints at most the last 12 pieces: a log split into 30 pieces prints pieces 18 to 29.
  for (qsizetype i = std::max<qsizetype>(0, lines.size() - 12); i < lines.size(); ++i)
    std::fprintf(stderr, "  %s\n", lines[i].constData());
}

// Every command gets exactly one answer line, so calls must not overlap; a child that is no longer
// running yields an empty list without writing.
QStringList OurPicker::ask(const QByteArray &command) {
  if (child_.state() != QProcess::Running)
    return {};
  child_.write(command + '\n');
  child_.waitForBytesWritten(kAnswerMs);
  QElapsedTimer waited;
  waited.start();
  while (!child_.canReadLine() && waited.elapsed() < kAnswerMs &&
         child_.state() == QProcess::Running)
    child_.waitForReadyRead(1000);
  const QString line = QString::fromUtf8(child_.readLine()).trimmed();
  if (line.isEmpty() || line.startsWith(QStringLiteral("error"))) {
    std::fprintf(stderr, "the application, told \"%s\", answered: %s\n", command.constData(),
                 line.isEmpty() ? "nothing" : qPrintable(line));
    showLog();
    return {};
  }
  // The answer's words are split on single spaces, the first one naming the answer.
  return line.split(' ');
}

QRect OurPicker::open() {
  const QStringList words = ask("open");
  // Only an answer shaped "picture x y width height" counts: "picture 0 0 1920 1080" gives
  // QRect(0, 0, 1920, 1080), and anything else gives a null rectangle.
  if (words.size() != 5 || words[0] != QStringLiteral("picture"))
    return {};
  return QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
}

double OurPicker::press(const QByteArray &command) {
  const QStringList words = ask(command);
  // Expects "pressed" followed by the press time in seconds; any other answer gives -1.
  return words.size() == 2 && words[0] == QStringLiteral("pressed") ? words[1].toDouble() : -1;
}

// value(0) is an empty string when ask failed, so a failure reads as false.
bool OurPicker::getPicture() { return ask("get").value(0) == QStringLiteral("done"); }

long OurPicker::residentKiB() {
  const QStringList words = ask("rss");
  // Expects "rss" followed by the size in KiB.
  return words.size() == 2 ? words[1].toLong() : -1;
}

void OurPicker::quit() {
  if (child_.state() == QProcess::NotRunning)
    return;
  child_.write("quit\n");
  // Closing the write channel lets the child see the end of its input after "quit".
  child_.closeWriteChannel();
  // If the child has not ended within kAnswerMs, it is killed and given five more seconds.
  if (!child_.waitForFinished(kAnswerMs)) {
    child_.kill();
    child_.waitForFinished(5000);
  }
}

// ---- mpv

Mpv::~Mpv() { quit(); }

bool Mpv::start(const QProcessEnvironment &environment, const QString &movie, const QRect &picture,
                const QString &socket) {
  // Removing a stale socket file keeps the connect loop from reaching an old socket before mpv has
  // made its own.
  QFile::remove(socket);
  pid_ = bench::spawn(
      QStringLiteral("mpv"),
      {QStringLiteral("--no-config"), QStringLiteral("--vo=x11"), QStringLiteral("--ao=pulse"),
       QStringLiteral("--hwdec=no"), QStringLiteral("--pause"), QStringLiteral("--keep-open=yes"),
       QStringLiteral("--no-border"),
       QStringLiteral("--geometry=%1x%2+%3+%4")
           .arg(picture.width())
           .arg(picture.height())
           .arg(picture.x())
           .arg(picture.y()),
       QStringLiteral("--osc=no"), QStringLiteral("--osd-level=0"),
       QStringLiteral("--no-input-default-bindings"), QStringLiteral("--no-terminal"),
       QStringLiteral("--input-ipc-server=") + socket, movie},
      environment, true);
  // A failed spawn leaves pid_ at or below zero, so quit later does nothing to it.
  if (pid_ <= 0) {
    std::fprintf(stderr, "mpv cannot be started\n");
    return false;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray path = QFile::encodeName(socket);
  // sun_path must hold the path and its terminating zero, which the zero-initialised address
  // supplies.
  if (std::size_t(path.size()) >= sizeof address.sun_path)
    return false;
  std::copy(path.begin(), path.end(), address.sun_path);
  QElapsedTimer waited;
  waited.start();
  // mpv makes its socket some time after starting, so connecting is retried every 50 ms, with a
  // new socket for each try.
  while (waited.elapsed() < kAnswerMs) {
    socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(socket_, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
      break;
    ::close(socket_);
    socket_ = -1;
    QThread::msleep(50);
  }
  // Paused, mpv has shown the first frame once its output is set up.
  QByteArray shown;
  // Shares the deadline with the connect loop; with no connection, socket_ stays -1 and this loop
  // is skipped.
  while (socket_ >= 0 && waited.elapsed() < kAnswerMs) {
    // The property's value comes back as JSON text, so a configured output reads as the literal
    // "true".
    if (send(R"("get_property","vo-configured")", &shown) && shown == "true")
      return true;
    QThread::msleep(50);
  }
  std::fprintf(stderr, "mpv never showed the movie\n");
  return false;
}

bool Mpv::send(const QByteArray &command, QByteArray *data) {
  // Request numbers count up from 1 for each Mpv, so every request carries a number of its own.
  const int request = ++requests_;
  // For "frame-step" as request 3 this writes {"command":["frame-step"],"request_id":3} and a
  // newline.
  const QByteArray line =
      "{\"command\":[" + command + "],\"request_id\":" + QByteArray::number(request) + "}\n";
  if (::write(socket_, line.constData(), std::size_t(line.size())) != line.size())
    return false;
  // Events come on the same socket; the answer is the line with the request's number.
  const QByteArray mark = "\"request_id\":" + QByteArray::number(request);
  QByteArray received;
  pollfd ready{socket_, POLLIN, 0};
  // Each wait lasts at most kAnswerMs; a timeout, an error or a closed socket ends in false.
  while (poll(&ready, 1, kAnswerMs) == 1) {
    char buffer[4096];
    const ssize_t got = ::read(socket_, buffer, sizeof buffer);
    if (got <= 0)
      return false;
    received.append(buffer, got);
    // The whole buffer is split again after every read, so an answer whose line came in pieces is
    // found once its last piece arrives.
    for (const QByteArray &answer : received.split('\n')) {
      if (!answer.contains(mark))
        continue;
      if (data) {
        const qsizetype at = answer.indexOf("\"data\":");
        *data = at < 0 ? QByteArray() : answer.mid(at + 7).split(',').value(0);
      }
      return answer.contains("\"error\":\"success\"");
    }
  }
  return false;
}

double Mpv::play() {
  // The time is taken before the command is sent, so the press is when it left, not when mpv
  // confirmed it.
  const double pressed = wallSeconds();
  return send(R"("set_property","pause",false)") ? pressed : -1;
}

double Mpv::step() {
  const double pressed = wallSeconds();
  return send(R"("frame-step")") ? pressed : -1;
}

void Mpv::quit() {
  if (socket_ >= 0)
    ::close(socket_);
  socket_ = -1;
  stopProcess(pid_);
}

// ---- ffplay

double Ffplay::start(const QProcessEnvironment &environment, const QString &movie,
                     const QRect &picture) {
  // ffplay plays from the moment it starts, so its start time stands for the press.
  const double started = wallSeconds();
  pid_ = bench::spawn(
      QStringLiteral("ffplay"),
      {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
       QStringLiteral("-nostats"), QStringLiteral("-noborder"), QStringLiteral("-left"),
       QString::number(picture.x()), QStringLiteral("-top"), QString::number(picture.y()),
       QStringLiteral("-x"), QString::number(picture.width()), QStringLiteral("-y"),
       QString::number(picture.height()), movie},
      environment, true);
  return pid_ > 0 ? started : -1;
}

void Ffplay::quit() { stopProcess(pid_); }

// ---- the sound server

SoundServer::SoundServer(const QString &folder) : folder_(folder) {
  // The setup makes a null sink named "bench" the default, and opens a native socket in the folder
  // with anonymous access, so clients given address() need no cookie.
  QDir().mkpath(folder_);
  QFile setup(folder_ + QStringLiteral("/server.pa"));
  // If the setup cannot be written, pid_ stays -1 and isRunning() is false.
  if (!setup.open(QIODevice::WriteOnly))
    return;
  setup.write(QStringLiteral("load-module module-null-sink sink_name=bench\n"
                             "set-default-sink bench\n"
                             "load-module module-native-protocol-unix socket=%1/native "
                             "auth-anonymous=1\n")
                  .arg(folder_)
                  .toUtf8());
  setup.close();
  // Everything the server keeps goes to the benchmark's folder, away from any other server.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char *name :
       {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
    environment.insert(QString::fromLatin1(name), folder_);
  environment.remove(QStringLiteral("DISPLAY"));
  // "-n" skips the default script so only server.pa is loaded, and "--exit-idle-time=-1" keeps the
  // server up with no clients.
  pid_ = bench::spawn(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("-F"), setup.fileName(),
                       QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--disallow-exit=yes")},
                      environment, true);
  QElapsedTimer waited;
  waited.start();
  // Readiness is checked with "pactl info" every 100 ms for up to ten seconds.
  while (pid_ > 0 && waited.elapsed() < 10000) {
    QProcess info;
    QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
    client.insert(QStringLiteral("PULSE_SERVER"), address());
    info.setProcessEnvironment(client);
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    if (info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit &&
        info.exitCode() == 0) {
      // An idle null sink renders two seconds of silence ahead, and a new stream can take back
      // little of it: its sound would be heard up to two seconds late, which no sound card
      // does. A silent stream with a short latency, playing all along, keeps the sink rendering
      // in small blocks like a sound card; the two seconds rendered before it are let pass.
      silence_ = bench::spawn(QStringLiteral("pacat"),
                              {QStringLiteral("--raw"), QStringLiteral("--rate=48000"),
                               QStringLiteral("--channels=2"), QStringLiteral("--format=s16le"),
                               QStringLiteral("--latency-msec=40"), QStringLiteral("/dev/zero")},
                              client, true);
      // Waits out the two seconds the sink rendered ahead before any player starts.
      QThread::msleep(2500);
      return;
    }
    QThread::msleep(100);
  }
  // A server that never answered is stopped, leaving isRunning() false.
  stopProcess(pid_);
}

SoundServer::~SoundServer() {
  // The silent stream is a client of the server, so it is stopped first.
  stopProcess(silence_);
  stopProcess(pid_);
}

QString SoundServer::address() const { return QStringLiteral("unix:%1/native").arg(folder_); }

int SoundServer::streams() const {
  QProcess list;
  QProcessEnvironment client = QProcessEnvironment::systemEnvironment();
  client.insert(QStringLiteral("PULSE_SERVER"), address());
  list.setProcessEnvironment(client);
  list.start(QStringLiteral("pactl"),
             {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  if (!list.waitForFinished(5000))
    return 0;
  const QByteArray output = list.readAllStandardOutput().trimmed();
  // pactl prints one line per stream: three lines mean three streams, and empty output means none.
  const int all = output.isEmpty() ? 0 : int(output.count('\n')) + 1;
  // One is taken off for the silent stream while its process is known; with three lines listed,
  // that gives 2.
  return silence_ > 0 ? std::max(all - 1, 0) : all;
}

} // namespace playerbench
