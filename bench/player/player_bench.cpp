// The frame picker's player against mpv with its X11 output (and ffplay, for information), judged
// by what reaches the screen. Four 10-second movies with sound are made with ffmpeg, every frame
// showing its number in big cells (screenrecording.h): 1080p at 30 and at 60 frames a second,
// 2160p at 30 and 720p at 30 in 4:4:4, all H.264 with AAC sound. Each player plays each movie in
// a process of its own on the benchmarks' X display, with the picture at the same place and size
// (where the picker puts it; mpv's window is placed over the same rectangle), its sound going to a
// PulseAudio null sink of the benchmark's own. ffmpeg records the picture's numbered band 120
// times a second, and the numbers read back give the frames shown, the longest a frame stayed up,
// and how far the picture fell behind the movie's clock. The player's process gives its CPU time
// (every thread) from the press of play to the end, and its peak memory.
//
// The picker is driven as a user drives it, in a fresh application for each play: "Get Image from
// Movie" ticked, File > Import Movie, then the picker's play button. mpv starts paused on the
// first frame and is unpaused through its input socket; ffplay plays as it starts.
//
// Each movie is played on a quiet machine, then with every core but one kept busy by spinning
// processes. Then, on the 1080p30 movie: steps forward (the picker's button; mpv's frame-step)
// timed to the new frame on the screen, and the memory the application holds before the picker
// opens, after "Get Picture" and after four more rounds of the picker.

#include "platform/application.h"
#include "player/pickerchild.h"
#include "player/players.h"
#include "player/screenrecording.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace playerbench;

constexpr double kMovieSeconds = 10;
// How long a play is watched after the movie's end, for a player that runs late.
constexpr double kAfterEnd = 0.7;
constexpr int kSteps = 5;
constexpr int kPickerRounds = 5;

// Goals, against mpv.
constexpr double kFramesQuiet = 0.99;
constexpr double kCpuQuiet = 1.2;
constexpr double kMemoryQuiet = 1.2;
constexpr double kFramesBusy = 1.0;
constexpr double kFramesBehindBusy = 1;
constexpr double kPressMs = 50;
constexpr double kMemoryBackMiB = 20;

struct MovieKind {
  const char *name;
  int width;
  int height;
  int rate;
  const char *pixels;
  const char *bitrate;
};

// Bit rates as a camera or a phone records them.
const MovieKind kMovies[] = {
    {"1080p30", 1920, 1080, 30, "yuv420p", "8M"},
    {"1080p60", 1920, 1080, 60, "yuv420p", "12M"},
    {"2160p30", 3840, 2160, 30, "yuv420p", "30M"},
    {"720p30 4:4:4", 1280, 720, 30, "yuv444p", "5M"},
};

int frameCount(const MovieKind &kind) { return int(kMovieSeconds * kind.rate); }

// Moving test patterns under grain that changes every frame, so that the movie costs as much to
// decode as a camera's, with the number over its top quarter; a tone for the sound.
bool makeMovie(const QString &path, const MovieKind &kind) {
  const QString size = QStringLiteral("%1x%2").arg(kind.width).arg(kind.height);
  const QString seconds = QString::number(kMovieSeconds);
  return bench::runProgram(
      QStringLiteral("ffmpeg"),
      {QStringLiteral("-hide_banner"),
       QStringLiteral("-loglevel"),
       QStringLiteral("error"),
       QStringLiteral("-nostdin"),
       QStringLiteral("-y"),
       QStringLiteral("-f"),
       QStringLiteral("lavfi"),
       QStringLiteral("-i"),
       QStringLiteral("testsrc2=size=%1:rate=%2:duration=%3").arg(size).arg(kind.rate).arg(seconds),
       QStringLiteral("-f"),
       QStringLiteral("lavfi"),
       QStringLiteral("-i"),
       numberSourceFilter(kind.rate, kMovieSeconds),
       QStringLiteral("-f"),
       QStringLiteral("lavfi"),
       QStringLiteral("-i"),
       QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
       QStringLiteral("-filter_complex"),
       QStringLiteral("[0:v]noise=alls=16:allf=t[picture];[1:v]scale=%1:%2:flags=neighbor[number];"
                      "[picture][number]overlay=0:0:shortest=1,format=%3[movie]")
           .arg(kind.width)
           .arg(kind.height / 4)
           .arg(QString::fromLatin1(kind.pixels)),
       QStringLiteral("-map"),
       QStringLiteral("[movie]"),
       QStringLiteral("-map"),
       QStringLiteral("2:a"),
       QStringLiteral("-c:v"),
       QStringLiteral("libx264"),
       QStringLiteral("-preset"),
       QStringLiteral("superfast"),
       QStringLiteral("-b:v"),
       QString::fromLatin1(kind.bitrate),
       QStringLiteral("-g"),
       QString::number(2 * kind.rate),
       QStringLiteral("-threads"),
       QStringLiteral("4"),
       QStringLiteral("-c:a"),
       QStringLiteral("aac"),
       QStringLiteral("-b:a"),
       QStringLiteral("128k"),
       QStringLiteral("-ac"),
       QStringLiteral("2"),
       path});
}

// What the players are started with.
struct Setup {
  QString display;
  QProcessEnvironment environment;
  QString folder;
  const SoundServer *sound = nullptr;
};

QString applicationLog(const Setup &setup) {
  return setup.folder + QStringLiteral("/application.log");
}

void sleepUntil(double wallClock) {
  const double left = wallClock - wallSeconds();
  if (left > 0)
    QThread::usleep(static_cast<unsigned long>(left * 1e6));
}

struct Play {
  bool ok = false;
  PlayFigures figures;
  double cpuPerSecond = 0; // seconds of CPU a second of movie
  double peakMiB = 0;
  bool sound = false;
};

// Records the picture from before the press to after the movie's end. `shownBefore`: the player
// already shows the movie's first frame, so the recording can be checked before the press.
Play recordPlay(const Setup &setup, const QRect &picture, const MovieKind &kind, bool shownBefore,
                const std::function<double()> &press, const std::function<pid_t()> &pid) {
  Play play;
  ScreenRecording recording(setup.display, picture, setup.folder);
  if (!recording.start(shownBefore))
    return play;
  const double cpuBefore = shownBefore ? bench::processCpuSeconds(pid()) : 0;
  const double pressed = press();
  if (pressed < 0)
    return play;
  sleepUntil(pressed + kMovieSeconds / 2);
  play.sound = setup.sound && setup.sound->streams() > 0;
  sleepUntil(pressed + kMovieSeconds + kAfterEnd);
  play.cpuPerSecond = (bench::processCpuSeconds(pid()) - cpuBefore) / kMovieSeconds;
  play.peakMiB = double(bench::peakKiB(pid())) / 1024;
  play.figures = playFigures(recording.stop(), pressed, kind.rate, frameCount(kind));
  play.ok = true;
  return play;
}

enum class Player { Ours, Mpv, Ffplay };

const char *nameOf(Player player) {
  return player == Player::Ours ? "ours" : player == Player::Mpv ? "mpv" : "ffplay";
}

Play playWith(Player player, const Setup &setup, const QString &movie, const QRect &picture,
              const MovieKind &kind) {
  if (player == Player::Ours) {
    OurPicker picker;
    if (!picker.start(setup.environment, movie, applicationLog(setup)))
      return {};
    const QRect shown = picker.open();
    if (shown.isNull())
      return {};
    return recordPlay(
        setup, shown, kind, true, [&] { return picker.play(); }, [&] { return picker.pid(); });
  }
  if (player == Player::Mpv) {
    Mpv mpv;
    if (!mpv.start(setup.environment, movie, picture, setup.folder + QStringLiteral("/mpv.socket")))
      return {};
    return recordPlay(
        setup, picture, kind, true, [&] { return mpv.play(); }, [&] { return mpv.pid(); });
  }
  Ffplay ffplay;
  return recordPlay(
      setup, picture, kind, false, [&] { return ffplay.start(setup.environment, movie, picture); },
      [&] { return ffplay.pid(); });
}

void printPlay(Player player, const Play &play, const MovieKind &kind) {
  const PlayFigures &f = play.figures;
  const QString press = f.seen ? QStringLiteral("%1 ms").arg(f.latency * 1000, 0, 'f', 0)
                               : QStringLiteral("none in %1 s").arg(f.latency, 0, 'f', 1);
  std::printf("    %-6s %5.1f frames/s (%d of %d), longest held %4.0f ms, %d frames behind at "
              "worst, CPU %.2f s/s, peak %.0f MiB, %s to first new frame %s, sound %s, "
              "recording %.0f/s, %d unreadable\n",
              nameOf(player), f.framesShown / kMovieSeconds, f.framesShown, frameCount(kind),
              f.longestHold * 1000, f.framesBehind, play.cpuPerSecond, play.peakMiB,
              player == Player::Ffplay ? "start" : "press", qPrintable(press),
              play.sound ? "yes" : "no", f.recordingRate, f.unreadable);
  std::fflush(stdout);
}

struct Figures {
  std::vector<double> frames, hold, cpu, peak, latency;
  int behind = 0;

  void add(const Play &play) {
    frames.push_back(play.figures.framesShown / kMovieSeconds);
    hold.push_back(play.figures.longestHold * 1000);
    cpu.push_back(play.cpuPerSecond * 1000);
    peak.push_back(play.peakMiB);
    latency.push_back(play.figures.latency * 1000);
    behind = std::max(behind, play.figures.framesBehind);
  }
};

// Plays every movie in turns with each player; prints the rows. False when a player failed on
// some movie, whose rows are left out.
bool measurePlays(const Setup &setup, const std::vector<QString> &movies,
                  const std::vector<QRect> &pictures, int rounds, bool busy, double *pressOurs,
                  double *pressMpv) {
  const int spinners = busy ? std::max(1, bench::usableCores() - 1) : 0;
  const bench::BusyCores busyCores(spinners);
  const QString condition = busy ? QStringLiteral("other cores busy") : QStringLiteral("quiet");
  bool allMeasured = true;
  std::printf("%s machine%s, %d rounds\n", busy ? "busy" : "quiet",
              busy ? qPrintable(QStringLiteral(" (%1 spinning processes)").arg(busyCores.count()))
                   : "",
              rounds);
  for (std::size_t m = 0; m < movies.size(); ++m) {
    const MovieKind &kind = kMovies[m];
    std::printf("  %s, %d frames\n", kind.name, frameCount(kind));
    Figures ours, mpv, ffplay;
    bool measured = true;
    for (int round = 0; round < rounds && measured; ++round) {
      // ffplay is shown beside the others on the quiet machine, on the first movie.
      std::vector<Player> order = {Player::Ours, Player::Mpv};
      if (!busy && m == 0)
        order.push_back(Player::Ffplay);
      // The order turns from round to round and from movie to movie.
      if (bench::anchorFirst(round + int(m)))
        std::reverse(order.begin(), order.end());
      for (const Player player : order) {
        const Play play = playWith(player, setup, movies[m], pictures[m], kind);
        if (!play.ok) {
          std::fprintf(stderr, "%s could not be measured playing %s\n", nameOf(player), kind.name);
          measured = false;
          break;
        }
        printPlay(player, play, kind);
        (player == Player::Ours ? ours : player == Player::Mpv ? mpv : ffplay).add(play);
      }
    }
    // The other movies are still measured; the run fails at its end.
    if (!measured) {
      allMeasured = false;
      continue;
    }
    const QString what =
        QStringLiteral("player, %1, %2").arg(QString::fromLatin1(kind.name), condition);
    bench::printRow(what + QStringLiteral(", frames shown a second"), bench::median(ours.frames),
                    QStringLiteral("mpv"), bench::median(mpv.frames), QStringLiteral("fps"),
                    busy ? kFramesBusy : kFramesQuiet, bench::Goal::RatioAtLeast);
    if (busy) {
      bench::printRow(what + QStringLiteral(", frames behind the clock at worst"), ours.behind,
                      QStringLiteral("mpv"), mpv.behind, QStringLiteral("frames"),
                      kFramesBehindBusy, bench::Goal::AtMost);
    } else {
      bench::printRow(what + QStringLiteral(", CPU time a second of movie"),
                      bench::median(ours.cpu), QStringLiteral("mpv"), bench::median(mpv.cpu),
                      QStringLiteral("ms"), kCpuQuiet);
      bench::printRow(what + QStringLiteral(", peak memory"), bench::median(ours.peak),
                      QStringLiteral("mpv"), bench::median(mpv.peak), QStringLiteral("MiB"),
                      kMemoryQuiet);
    }
    bench::printRow(what + QStringLiteral(", longest a frame stayed up"), bench::median(ours.hold),
                    QStringLiteral("mpv"), bench::median(mpv.hold), QStringLiteral("ms"), 0);
    if (!ffplay.frames.empty())
      std::printf("  ffplay (median): %.1f frames/s, longest held %.0f ms, CPU %.0f ms a second "
                  "(its start counted), peak %.0f MiB\n",
                  bench::median(ffplay.frames), bench::median(ffplay.hold),
                  bench::median(ffplay.cpu), bench::median(ffplay.peak));
    if (!busy && m == 0) {
      *pressOurs = bench::median(ours.latency);
      *pressMpv = bench::median(mpv.latency);
    }
  }
  return allMeasured;
}

// Steps forward from the first frame, each timed to the new frame on the screen.
bool timeSteps(const Setup &setup, const QRect &picture, const std::function<double()> &step,
               std::vector<double> &milliseconds) {
  ScreenRecording recording(setup.display, picture, setup.folder);
  if (!recording.start(true))
    return false;
  std::vector<double> pressed;
  for (int i = 0; i < kSteps; ++i) {
    pressed.push_back(step());
    QThread::msleep(400);
  }
  const std::vector<Sample> samples = recording.stop();
  for (const double press : pressed) {
    const double seconds = press < 0 ? -1 : secondsToNewFrame(samples, press);
    if (seconds < 0) {
      std::fprintf(stderr, "a step showed no new frame\n");
      return false;
    }
    milliseconds.push_back(seconds * 1000);
  }
  return true;
}

struct PickerMemory {
  double before = 0; // MiB, before the picker first opens
  double first = 0;  // after the first "Get Picture"
  double last = 0;   // after the last
};

// Ours on the 1080p30 movie: the steps, then the picker opened and closed by "Get Picture" while
// playing, kPickerRounds times.
bool measureOurPicker(const Setup &setup, const QString &movie, std::vector<double> &steps,
                      PickerMemory &memory) {
  OurPicker picker;
  if (!picker.start(setup.environment, movie, applicationLog(setup)))
    return false;
  memory.before = double(picker.residentKiB()) / 1024;
  for (int round = 0; round < kPickerRounds; ++round) {
    const QRect picture = picker.open();
    if (picture.isNull())
      return false;
    if (round == 0 && !timeSteps(
                          setup, picture, [&] { return picker.step(); }, steps))
      return false;
    if (picker.play() < 0)
      return false;
    QThread::sleep(1);
    if (!picker.getPicture())
      return false;
    const double resident = double(picker.residentKiB()) / 1024;
    if (round == 0)
      memory.first = resident;
    memory.last = resident;
  }
  return true;
}

bool measureControls(const Setup &setup, const QString &movie, const QRect &picture, int rounds,
                     double pressOurs, double pressMpv) {
  std::printf("steps and the picker's memory, %s, %d rounds\n", kMovies[0].name, rounds);
  std::vector<double> oursSteps, mpvSteps, before, first, last;
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      const bool mpvNow = (side == 0) == bench::anchorFirst(round);
      if (mpvNow) {
        Mpv mpv;
        if (!mpv.start(setup.environment, movie, picture,
                       setup.folder + QStringLiteral("/mpv.socket")) ||
            !timeSteps(
                setup, picture, [&] { return mpv.step(); }, mpvSteps)) {
          std::fprintf(stderr, "mpv's steps could not be measured\n");
          return false;
        }
        continue;
      }
      PickerMemory memory;
      if (!measureOurPicker(setup, movie, oursSteps, memory)) {
        std::fprintf(stderr, "the picker's steps and memory could not be measured\n");
        return false;
      }
      std::printf("  round %d: resident memory %.0f MiB before the picker, %.0f MiB after the "
                  "first \"Get Picture\", %.0f MiB after %d\n",
                  round + 1, memory.before, memory.first, memory.last, kPickerRounds);
      before.push_back(memory.before);
      first.push_back(memory.first);
      last.push_back(memory.last);
    }
  }
  const auto list = [](const std::vector<double> &values) {
    QStringList texts;
    for (const double value : values)
      texts << QString::number(value, 'f', 0);
    return texts.join(QStringLiteral(", "));
  };
  std::printf("  steps to the new frame: ours %s ms; mpv %s ms\n", qPrintable(list(oursSteps)),
              qPrintable(list(mpvSteps)));
  if (pressOurs >= 0)
    bench::printRow(QStringLiteral("player, %1, play pressed to the first new frame")
                        .arg(QString::fromLatin1(kMovies[0].name)),
                    pressOurs, QStringLiteral("mpv unpaused"), pressMpv, QStringLiteral("ms"),
                    kPressMs, bench::Goal::AtMost);
  bench::printRow(QStringLiteral("player, %1, a step forward to the new frame")
                      .arg(QString::fromLatin1(kMovies[0].name)),
                  bench::median(oursSteps), QStringLiteral("mpv frame-step"),
                  bench::median(mpvSteps), QStringLiteral("ms"), kPressMs, bench::Goal::AtMost);
  bench::printRow(QStringLiteral("player, resident memory after the picker's first \"Get "
                                 "Picture\" on %1")
                      .arg(QString::fromLatin1(kMovies[0].name)),
                  bench::median(first), QStringLiteral("before it opened"), bench::median(before),
                  QStringLiteral("MiB"), kMemoryBackMiB, bench::Goal::AboveAnchorAtMost);
  bench::printRow(QStringLiteral("player, resident memory after %1 rounds of the picker on %2")
                      .arg(kPickerRounds)
                      .arg(QString::fromLatin1(kMovies[0].name)),
                  bench::median(last), QStringLiteral("before it opened"), bench::median(before),
                  QStringLiteral("MiB"), kMemoryBackMiB, bench::Goal::AboveAnchorAtMost);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--picker") {
    // As the application's main() does: Qt's default media backend here crashes.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
      qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    bench::dropOffscreenSizeWarnings();
    platform::Application application(argc, argv);
    return runPickerChild(application.arguments().at(2));
  }

  // Each play's line as it ends, also into a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication application(argc, argv);
  const int rounds = bench::roundsArgument(application.arguments(), 1);
  for (const char *program : {"mpv", "ffmpeg", "ffplay"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
      std::fprintf(stderr, "%s is not installed (bash scripts/packages.sh --bench)\n", program);
      return 1;
    }
  }
  const bench::Display display(application.arguments());
  if (!display.isX11()) {
    std::printf("player: no X display (Xvfb is not installed): nothing measured\n");
    return 0;
  }
  QTemporaryDir work;
  const QString config = work.filePath(QStringLiteral("config"));
  const QString runtime = work.filePath(QStringLiteral("runtime"));
  QDir().mkpath(config);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const SoundServer sound(work.filePath(QStringLiteral("sound")));
  Setup setup;
  setup.display = display.name();
  setup.folder = work.path();
  setup.environment = display.environment();
  setup.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  setup.environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  if (sound.isRunning()) {
    setup.sound = &sound;
    setup.environment.insert(QStringLiteral("PULSE_SERVER"), sound.address());
  }
  std::printf("player on %s; sound %s\n", qPrintable(display.description()),
              sound.isRunning() ? "to a PulseAudio null sink"
                                : "nowhere (PulseAudio cannot be started): the players play mute");

  QElapsedTimer made;
  made.start();
  std::vector<QString> movies;
  for (const MovieKind &kind : kMovies) {
    movies.push_back(work.filePath(QStringLiteral("%1.mp4")
                                       .arg(QString::fromLatin1(kind.name))
                                       .replace(' ', '-')
                                       .remove(':')));
    if (!makeMovie(movies.back(), kind)) {
      std::fprintf(stderr, "the %s movie cannot be made\n", kind.name);
      return 1;
    }
  }
  std::printf("movies made in %.0f s\n", made.elapsed() / 1000.0);

  // Where the picker shows each movie's picture; mpv and ffplay are placed over it.
  std::vector<QRect> pictures;
  for (std::size_t m = 0; m < movies.size(); ++m) {
    OurPicker picker;
    const QRect picture =
        picker.start(setup.environment, movies[m], applicationLog(setup)) ? picker.open() : QRect();
    if (picture.isNull())
      return 1;
    std::printf("  %s shown at %d,%d, %d x %d\n", kMovies[m].name, picture.x(), picture.y(),
                picture.width(), picture.height());
    pictures.push_back(picture);
  }

  // From the quiet plays of the first movie; -1 if they failed.
  double pressOurs = -1;
  double pressMpv = -1;
  const bool quiet = measurePlays(setup, movies, pictures, rounds, false, &pressOurs, &pressMpv);
  const bool busy = measurePlays(setup, movies, pictures, rounds, true, nullptr, nullptr);
  const bool controls = measureControls(setup, movies[0], pictures[0], rounds, pressOurs, pressMpv);
  return quiet && busy && controls ? 0 : 1;
}
