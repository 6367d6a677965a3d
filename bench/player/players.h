#pragma once

// The players the benchmark plays the movies with, each in a process of its own: the
// application's frame picker (driven through a child of the benchmark, see pickerchild.h), mpv
// with its X11 output, and ffplay; and the sound server they all play their sound to.

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <sys/types.h>

namespace playerbench {

// The application with the picker open on a movie.
class OurPicker {
public:
  OurPicker() = default;
  ~OurPicker();
  OurPicker(const OurPicker &) = delete;
  OurPicker &operator=(const OurPicker &) = delete;

  // Its messages go to `log`, whose end is shown when it fails.
  bool start(const QProcessEnvironment &environment, const QString &movie, const QString &log);
  // Imports the movie into the picker; the picture's place on the screen (null on failure).
  QRect open();
  // Clicks play (or the step forward button); when, on the wall clock (-1 on failure).
  double play() { return press("play"); }
  double step() { return press("step"); }
  // Clicks "Get Picture"; the picker closes.
  bool getPicture();
  long residentKiB();
  pid_t pid() const { return pid_t(child_.processId()); }
  void quit();

private:
  double press(const QByteArray &command);
  // Sends a command and gives the answer's words (empty on failure, said on stderr).
  QStringList ask(const QByteArray &command);

  void showLog() const;

  QProcess child_;
  QString log_;
};

// mpv on the same display, with the picture where the picker shows it, paused on the first
// frame until told, and driven through its JSON input socket.
class Mpv {
public:
  Mpv() = default;
  ~Mpv();
  Mpv(const Mpv &) = delete;
  Mpv &operator=(const Mpv &) = delete;

  bool start(const QProcessEnvironment &environment, const QString &movie, const QRect &picture,
             const QString &socket);
  // Unpauses (or steps one frame); when, on the wall clock (-1 on failure).
  double play();
  double step();
  pid_t pid() const { return pid_; }
  void quit();

private:
  // Sends a command and waits for its answer; false when mpv did not say "success".
  bool send(const QByteArray &command, QByteArray *data = nullptr);

  pid_t pid_ = -1;
  int socket_ = -1;
  int requests_ = 0;
};

// ffplay, which plays as soon as it starts: the press is its start.
class Ffplay {
public:
  Ffplay() = default;
  ~Ffplay() { quit(); }
  Ffplay(const Ffplay &) = delete;
  Ffplay &operator=(const Ffplay &) = delete;

  // Starts it; when, on the wall clock (-1 on failure).
  double start(const QProcessEnvironment &environment, const QString &movie, const QRect &picture);
  pid_t pid() const { return pid_; }
  void quit();

private:
  pid_t pid_ = -1;
};

// A PulseAudio server of the benchmark's own whose only output is a null sink, so that every
// player plays its sound, paced as on a sound card, and nothing is heard.
class SoundServer {
public:
  explicit SoundServer(const QString &folder);
  ~SoundServer();
  SoundServer(const SoundServer &) = delete;
  SoundServer &operator=(const SoundServer &) = delete;

  bool isRunning() const { return pid_ > 0; }
  // PULSE_SERVER for the players.
  QString address() const;
  // How many streams are playing to it now, the server's own silence left out.
  int streams() const;

private:
  QString folder_;
  pid_t pid_ = -1;
  // A silent stream playing all along (see the constructor).
  pid_t silence_ = -1;
};

} // namespace playerbench
