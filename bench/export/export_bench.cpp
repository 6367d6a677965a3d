// The export through the real run against the same file work on the command line: `cp` of the
// movie and `cjpeg` of the same nine slices. Backgrounds of 1000 x 750, 4000 x 3000 and
// 8000 x 6000 with a 64 MiB movie (how the time grows with the picture), and 4000 x 3000 with a
// 1 GiB movie (the copy).
//
// Every export runs in a child process of its own, started from this benchmark's executable:
// the child brings the application up, composes the document and exports. Its first export is
// reported apart (a user exports once per start), then two more in the same process. The peak
// memory is the child's own (its VmHWM, reset once the document is composed), so it is the
// first export's and nothing else's: neither this parent's memory nor the start-up's counts.

#include "about/appcommands.h"
#include "composer/appevents.h"
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/core/slicegeometry.h"
#include "export/core/templatefolder.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMovieWidth = 960;
constexpr int kMovieHeight = 556;
constexpr int kLaterExports = 2;

struct Config {
  int width;
  int height;
  int movieMiB;
  double goal; // for the ratio; 0: none
};

const Config kConfigs[] = {
    {1000, 750, 64, 0},
    {4000, 3000, 64, 0},
    {8000, 6000, 64, 1.1},
    {4000, 3000, 1024, 1.1},
};

QString describe(const Config &c) {
  return QStringLiteral("export, %1 x %2 background + %3 movie")
      .arg(c.width)
      .arg(c.height)
      .arg(c.movieMiB >= 1024 ? QStringLiteral("%1 GiB").arg(c.movieMiB / 1024)
                              : QStringLiteral("%1 MiB").arg(c.movieMiB));
}

// The movie's frame in the middle of the background.
int movieX(int width) { return (width - kMovieWidth) / 2; }
int movieY(int height) { return (height - kMovieHeight) / 2; }

// Answers the save dialog with the page it was given; keeps no other conversation.
class BenchDialogs final : public platform::Dialogs {
public:
  QString page;
  QStringList messages;
  void messageBox(const QString &text) override { messages << text; }
  std::optional<platform::FolderItem> openFile(const QString &) override { return std::nullopt; }
  std::optional<QString> saveFile(const QString &) override { return page; }
  std::optional<QColor> selectColor(const QColor &, const QString &) override {
    return std::nullopt;
  }
  platform::DialogButton showModal(const platform::MessageDialog &) override {
    return platform::DialogButton::Cancel;
  }
  void openUrl(const QString &) override {}
};

QImage backgroundPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < width; ++x)
      line[x] = qRgb((x * 255) / width, (y * 255) / height, ((x / 97 + y / 89) % 2) ? 200 : 40);
  }
  return image;
}

// Bytes that no file system can store as holes or compress away.
bool writeMovie(const QString &path, qint64 mebibytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return false;
  std::mt19937_64 random(42);
  std::vector<quint64> chunk((8 << 20) / sizeof(quint64));
  for (qint64 written = 0; written < mebibytes; written += 8) {
    for (quint64 &word : chunk)
      word = random();
    if (file.write(reinterpret_cast<const char *>(chunk.data()),
                   qint64(chunk.size() * sizeof(quint64))) < 0)
      return false;
  }
  return true;
}

// The composition as the imports leave it: the background, the movie file, the frame in place.
void compose(const QImage &background, const QString &movie) {
  MainWin &composer = mainWin();
  composer.CanvasImg->pic = platform::Picture::fromImage(background);
  composer.MovieSource = platform::FolderItem::fromPath(movie);
  composer.CanvasMovie->resize(kMovieWidth, kMovieHeight);
  windowInfo().Posx->setText(QString::number(movieX(background.width())));
  windowInfo().Posy->setText(QString::number(movieY(background.height())));
  windowInfo().PopupMenuPageEncodage->setCurrentIndex(0);
  windowInfo().PopupMenuEmbedChoice->setCurrentIndex(0);
}

double timeExport(BenchDialogs &dialogs, const QString &folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  // Each side starts with the disk's write-back done, so neither pays for the other's writes.
  ::sync();
  dialogs.page = folder + "/index.html";
  QElapsedTimer timer;
  timer.start();
  mainWin().Export();
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!dialogs.messages.isEmpty())
    std::fprintf(stderr, "the export reported: %s\n", qPrintable(dialogs.messages.join(" | ")));
  dialogs.messages.clear();
  return seconds;
}

struct CommandTimes {
  double seconds = 0;
  // The same with its files then written to disk, as the export writes its own before it says
  // it is done (which is also where some file systems first report a full disk).
  double onDisk = 0;
};

CommandTimes timeCommandLine(const QString &movie, const QStringList &slices,
                             const QString &folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  ::sync();
  QElapsedTimer timer;
  timer.start();
  bool ok = bench::runProgram(QStringLiteral("cp"), {movie, folder + "/movie.mov"});
  for (int i = 0; i < slices.size(); ++i)
    ok = bench::runProgram(QStringLiteral("cjpeg"),
                           {"-quality", "75", "-outfile",
                            QStringLiteral("%1/%2.jpg").arg(folder).arg(i), slices[i]}) &&
         ok;
  CommandTimes times;
  times.seconds = timer.nsecsElapsed() / 1e9;
  for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files)) {
    const int fd = ::open(QFile::encodeName(file.filePath()).constData(), O_RDONLY);
    ok = fd >= 0 && ::fdatasync(fd) == 0 && ok;
    if (fd >= 0)
      ::close(fd);
  }
  times.onDisk = timer.nsecsElapsed() / 1e9;
  if (!ok)
    std::fprintf(stderr, "cp or cjpeg failed\n");
  return times;
}

// Where a later export's time goes, step by step (the export names are set by the run before).
void printSteps() {
  MainWin &composer = mainWin();
  // The steps take the composition as the run reads it first.
  composer.readExportInputs();
  QStringList parts;
  const auto step = [&parts](const char *name, const std::function<void()> &run) {
    QElapsedTimer timer;
    timer.start();
    run();
    parts << QStringLiteral("%1 %2 s")
                 .arg(QLatin1String(name))
                 .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 3);
  };
  step("ExportImages", [&] { composer.ExportImages(); });
  step("BuildHTML", [&] { composer.BuildHTML(); });
  step("ExportMovie", [&] { composer.ExportMovie(); });
  step("WiredCopyQTtrack", [&] { composer.WiredCopyQTtrack(QStringLiteral("url_int")); });
  step("CopyExternalJS", [&] { composer.CopyExternalJS(); });
  step("movie copy", [&] {
    composer.CopyFileorFolder(composer.MovieSource,
                              composer.fpath.Parent().Child("media").Child("movie.mov"));
  });
  std::printf("steps %s\n", qPrintable(parts.join(QStringLiteral(", "))));
}

// The child: `--child WIDTH HEIGHT MOVIE FOLDER [--steps]`. Prints
// "first <s> later <s>... resident <KiB> peak <KiB>" (or the steps of one export).
int exportChild(const QStringList &args) {
  const int width = args[2].toInt();
  const int height = args[3].toInt();
  const QString movie = args[4];
  const QString folder = args[5];
  const bool steps = args.contains(QStringLiteral("--steps"));

  BenchDialogs dialogs;
  platform::setDialogs(&dialogs);
  registerComposerHandlers();
  registerAboutHandlers();
  runStartupRoutines();
  dialogs.messages.clear();
  compose(backgroundPicture(width, height), movie);

  const long resident = bench::residentKiB(getpid());
  if (!bench::resetOwnPeak())
    std::fprintf(stderr, "the peak memory cannot be reset: it includes the start-up\n");
  const double first = timeExport(dialogs, folder);
  const long peak = bench::peakKiB(getpid());
  QStringList later;
  for (int i = 0; i < (steps ? 0 : kLaterExports); ++i)
    later << QString::number(timeExport(dialogs, folder), 'f', 4);
  if (steps) {
    // From an empty folder with the disk's write-back done, as each timed export starts.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::sync();
    printSteps();
  } else
    std::printf("first %.4f later %s resident %ld peak %ld\n", first, qPrintable(later.join(' ')),
                resident, peak);
  QDir(folder).removeRecursively();
  finalizeApplication();
  platform::setDialogs(nullptr);
  return 0;
}

struct ChildResult {
  bool ok = false;
  double first = 0;
  std::vector<double> later;
  double residentMiB = 0;
  double peakMiB = 0;
  QString steps;
};

QProcessEnvironment childEnvironment(const QString &work) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // No file manager for the reveal at the end of each run: it fails at once, as on a desktop
  // without one.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent/kelvory-bench-bus"));
  // The preferences the start-up reads and creates live in the benchmark's folder.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work + QStringLiteral("/config"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work + QStringLiteral("/runtime"));
  return environment;
}

ChildResult runChild(const Config &c, const QString &movie, const QString &work,
                     bool steps = false) {
  QProcess child;
  child.setProcessEnvironment(childEnvironment(work));
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments{QStringLiteral("--child"), QString::number(c.width),
                        QString::number(c.height), movie, work + QStringLiteral("/export")};
  if (steps)
    arguments << QStringLiteral("--steps");
  child.start(QCoreApplication::applicationFilePath(), arguments);
  ChildResult result;
  if (!child.waitForFinished(1200000) || child.exitCode() != 0)
    return result;
  const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
  if (steps) {
    result.steps = output;
    result.ok = output.startsWith(QStringLiteral("steps"));
    return result;
  }
  const QStringList words = output.split(' ', Qt::SkipEmptyParts);
  const qsizetype laterAt = words.indexOf(QStringLiteral("later"));
  const qsizetype residentAt = words.indexOf(QStringLiteral("resident"));
  if (words.value(0) != QStringLiteral("first") || laterAt != 2 || residentAt < 0 ||
      words.size() != residentAt + 4)
    return result;
  result.first = words[1].toDouble();
  for (qsizetype i = laterAt + 1; i < residentAt; ++i)
    result.later.push_back(words[i].toDouble());
  result.residentMiB = words[residentAt + 1].toDouble() / 1024;
  result.peakMiB = words[residentAt + 3].toDouble() / 1024;
  result.ok = true;
  return result;
}

// Reads the movie through once, so that the first round's side does not pay alone for bringing
// it back into the page cache.
void warmCache(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  std::vector<char> chunk(8 << 20);
  while (file.read(chunk.data(), qint64(chunk.size())) > 0) {
  }
}

// The slices the export writes, as PPM files for cjpeg.
QStringList writeSlices(const Config &c, const QString &folder) {
  const QImage background = backgroundPicture(c.width, c.height);
  const exporter::SliceTable cells = exporter::tableSlices(
      movieX(c.width), movieY(c.height), kMovieWidth, kMovieHeight, c.width, c.height);
  QStringList slices;
  for (int cell = 1; cell <= 9; ++cell) {
    const exporter::SliceRect &r = cells[cell];
    if (r.width <= 0 || r.height <= 0)
      continue;
    const QString path = QDir(folder).filePath(QStringLiteral("slice%1.ppm").arg(cell));
    background.copy(r.x, r.y, r.width, r.height).save(path, "PPM");
    slices << path;
  }
  return slices;
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    if (QByteArray(argv[i]) == "--child") {
      bench::dropOffscreenSizeWarnings();
      platform::Application application(argc, argv);
      exporter::setTemplateFolder(QStringLiteral(KELVORY_TEMPLATE_FOLDER));
      const QStringList args = application.arguments();
      return args.size() >= 6 ? exportChild(args) : 2;
    }
  }

  QCoreApplication application(argc, argv);
  const int rounds = bench::roundsArgument(application.arguments(), 5);
  QTemporaryDir work;
  QDir().mkpath(work.filePath(QStringLiteral("config")));
  QDir().mkpath(work.filePath(QStringLiteral("runtime")));
  QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  std::printf("writing a 64 MiB and a 1 GiB movie...\n");
  const QString smallMovie = work.filePath(QStringLiteral("movie64.mov"));
  const QString largeMovie = work.filePath(QStringLiteral("movie1024.mov"));
  if (!writeMovie(smallMovie, 64) || !writeMovie(largeMovie, 1024))
    return 1;

  std::vector<double> firstMedians;
  std::vector<double> peakMedians;
  for (const Config &c : kConfigs) {
    const QString movie = c.movieMiB >= 1024 ? largeMovie : smallMovie;
    const QStringList slices = writeSlices(c, work.path());
    warmCache(movie);
    std::printf("%s, %d rounds:\n", qPrintable(describe(c)), rounds);
    std::vector<double> firsts, laters, commands, commandsOnDisk, residents, peaks;
    for (int round = 0; round < rounds; ++round) {
      ChildResult ours;
      CommandTimes command;
      const QString commandFolder = work.filePath(QStringLiteral("command"));
      if (bench::anchorFirst(round)) {
        command = timeCommandLine(movie, slices, commandFolder);
        QDir(commandFolder).removeRecursively();
        ours = runChild(c, movie, work.path());
      } else {
        ours = runChild(c, movie, work.path());
        command = timeCommandLine(movie, slices, commandFolder);
        QDir(commandFolder).removeRecursively();
      }
      if (!ours.ok) {
        std::fprintf(stderr, "the export's process failed\n");
        return 1;
      }
      firsts.push_back(ours.first);
      laters.insert(laters.end(), ours.later.begin(), ours.later.end());
      commands.push_back(command.seconds);
      commandsOnDisk.push_back(command.onDisk);
      residents.push_back(ours.residentMiB);
      peaks.push_back(ours.peakMiB);
      QStringList later;
      for (double s : ours.later)
        later << QString::number(s, 'f', 2);
      std::printf("  round %d (%s first): first export %.2f s (later %s s), cp + cjpeg %.2f s "
                  "(%.2f s on disk)\n",
                  round + 1, bench::anchorFirst(round) ? "cp + cjpeg" : "export", ours.first,
                  qPrintable(later.join(QStringLiteral(", "))), command.seconds, command.onDisk);
    }
    const double first = bench::median(firsts);
    const double command = bench::median(commands);
    const double commandOnDisk = bench::median(commandsOnDisk);
    std::printf("  median: first export %.2f s, later exports %.2f s, cp + cjpeg %.2f s, ratio "
                "%.2f (first export)\n",
                first, bench::median(laters), command, first / command);
    std::printf("  cp + cjpeg with their files then written to disk, as the export's are: %.2f s, "
                "ratio %.2f\n",
                commandOnDisk, first / commandOnDisk);
    std::printf("  peak memory of the first export: %.0f MiB (%.0f MiB before it)\n",
                bench::median(peaks), bench::median(residents));
    const ChildResult steps = runChild(c, movie, work.path(), true);
    std::printf("  %s\n", steps.ok ? qPrintable(steps.steps) : "steps: the child failed");
    for (const QString &slice : slices)
      QFile::remove(slice);
    firstMedians.push_back(first);
    peakMedians.push_back(bench::median(peaks));
    bench::printRow(describe(c), first, QStringLiteral("cp of the movie + cjpeg of the slices"),
                    command, QStringLiteral("s"), c.goal);
  }

  std::printf("from 12 to 48 million pixels (64 MiB movie) the first export takes %.1fx the time "
              "(goal: about 4x)\n",
              firstMedians[2] / firstMedians[1]);
  std::printf("peak memory at 4000 x 3000: %.0f MiB with the 64 MiB movie, %.0f MiB with the "
              "1 GiB movie (goal: no growth with the movie)\n",
              peakMedians[1], peakMedians[3]);
  return 0;
}
