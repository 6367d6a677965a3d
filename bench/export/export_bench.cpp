// The export through the real run, in both page layouts, against the same file work on the
// command line: `cp` of the movie and `cjpeg` of the same pictures (the table layout's nine
// slices at quality 75; the style-sheet layout's whole background at quality 50 and its movie
// cell at 75), with their files then flushed to disk as the export flushes its own, and without.
// Photo-like backgrounds (about 2.8 bits a pixel at quality 90) of 1000 x 750, 4000 x 3000 and
// 8000 x 6000 with a 64 MiB movie (how the time grows with the picture), and 4000 x 3000 with a
// 1 GiB movie (the copy). And against the longer of the export's two big jobs done alone: `cp`
// of the movie with its copy flushed, and the export's own encodes (its pictures' step by
// itself, in the same process after the timed exports), which the run does at the same time.
//
// Every export runs in a child process of its own, started from this benchmark's executable on
// the display the start-up and import benchmarks use, so that the progress window is shown and
// painted as on a user's screen: the child brings the application up, composes the document,
// waits until its windows are shown and idle, and exports. Its first export is reported apart (a
// user exports once per start), then two more in the same process. The peak memory is the
// child's own (its VmHWM, reset just before the export), so it is the first export's and nothing
// else's: neither this parent's memory nor the start-up's counts.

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

#include <algorithm>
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

// Against the command line with its files flushed, at every size, in both layouts. Against the
// command line without the flush there is no goal: it leaves its files in the page cache, while
// the export writes its own to disk before it says it is done.
constexpr double kFlushedGoal = 0.8;
// Against the longer of its two big jobs alone, the movie's flushed copy and the pictures'
// encodes: what the export costs beyond doing both at once.
constexpr double kOverlapGoal = 1.15;
// The first export's peak memory with the 1 GiB movie against the 64 MiB one.
constexpr double kMemoryGoal = 1.05;

enum class Layout { Table, StyleSheet };
const Layout kLayouts[] = {Layout::Table, Layout::StyleSheet};

QString nameOf(Layout layout) {
  return layout == Layout::Table ? QStringLiteral("table") : QStringLiteral("style-sheet");
}

struct Config {
  int width;
  int height;
  int movieMiB;
  // A row against the command line without its flush too, for information (the figure the
  // earlier benchmark gave).
  bool plainRow;
};

const Config kConfigs[] = {
    {1000, 750, 64, false},
    {4000, 3000, 64, false},
    {8000, 6000, 64, true},
    {4000, 3000, 1024, true},
};

QString describe(const Config &c, Layout layout) {
  return QStringLiteral("export, %1 layout, %2 x %3 background + %4 movie")
      .arg(nameOf(layout))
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
void compose(const QImage &background, const QString &movie, Layout layout) {
  MainWin &composer = mainWin();
  composer.CanvasImg->pic = platform::Picture::fromImage(background);
  composer.MovieSource = platform::FolderItem::fromPath(movie);
  composer.CanvasMovie->resize(kMovieWidth, kMovieHeight);
  windowInfo().Posx->setText(QString::number(movieX(background.width())));
  windowInfo().Posy->setText(QString::number(movieY(background.height())));
  windowInfo().PopupMenuPageEncodage->setCurrentIndex(layout == Layout::Table ? 0 : 1);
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
  // `cp` of the movie alone, its copy then written to disk.
  double copyOnDisk = 0;
};

// Writes the file to disk; false when it cannot.
bool flushFile(const QString &path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
  const bool flushed = fd >= 0 && ::fdatasync(fd) == 0;
  if (fd >= 0)
    ::close(fd);
  return flushed;
}

// One picture the command line encodes, as the export does: a PPM file and the quality.
struct Encode {
  QString picture;
  int quality;
};

CommandTimes timeCommandLine(const QString &movie, const std::vector<Encode> &encodes,
                             const QString &folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  ::sync();
  QElapsedTimer timer;
  timer.start();
  bool ok = bench::runProgram(QStringLiteral("cp"), {movie, folder + "/movie.mov"});
  for (std::size_t i = 0; i < encodes.size(); ++i)
    ok = bench::runProgram(QStringLiteral("cjpeg"),
                           {"-quality", QString::number(encodes[i].quality), "-outfile",
                            QStringLiteral("%1/%2.jpg").arg(folder).arg(i), encodes[i].picture}) &&
         ok;
  CommandTimes times;
  times.seconds = timer.nsecsElapsed() / 1e9;
  for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files))
    ok = flushFile(file.filePath()) && ok;
  times.onDisk = timer.nsecsElapsed() / 1e9;

  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  ::sync();
  timer.restart();
  ok = bench::runProgram(QStringLiteral("cp"), {movie, folder + "/movie.mov"}) && ok;
  ok = flushFile(folder + "/movie.mov") && ok;
  times.copyOnDisk = timer.nsecsElapsed() / 1e9;
  if (!ok)
    std::fprintf(stderr, "cp or cjpeg failed\n");
  return times;
}

// Where a later export's time goes, step by step (the export names are set by the run before).
void printSteps(Layout layout) {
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
  if (layout == Layout::Table) {
    step("ExportImages", [&] { composer.ExportImages(); });
    step("BuildHTML", [&] { composer.BuildHTML(); });
  } else {
    step("ExportImagesCSS", [&] { composer.ExportImagesCSS(); });
    step("BuildHTMLCSS", [&] { composer.BuildHTMLCSS(); });
  }
  step("ExportMovie", [&] { composer.ExportMovie(); });
  step("WiredCopyQTtrack", [&] { composer.WiredCopyQTtrack(QStringLiteral("url_int")); });
  step("CopyExternalJS", [&] { composer.CopyExternalJS(); });
  step("movie copy", [&] {
    composer.CopyFileorFolder(composer.MovieSource,
                              composer.fpath.Parent().Child("media").Child("movie.mov"));
  });
  std::printf("steps %s\n", qPrintable(parts.join(QStringLiteral(", "))));
}

// The pictures' step of the layout alone, into an empty folder with the disk's write-back done:
// the export's encodes, written to disk, without the movie's copy.
double timeEncodes(Layout layout, const QString &folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  ::sync();
  MainWin &composer = mainWin();
  composer.readExportInputs();
  QElapsedTimer timer;
  timer.start();
  if (layout == Layout::Table)
    composer.ExportImages();
  else
    composer.ExportImagesCSS();
  const double seconds = timer.nsecsElapsed() / 1e9;
  composer.RunInputs = {};
  return seconds;
}

// The child: `--child BACKGROUND MOVIE FOLDER table|style-sheet [--steps]`, the background a PPM
// file. Prints "first <s> later <s>... encodes <s> resident <KiB> peak <KiB>" (or the steps of
// one export).
int exportChild(const QStringList &args) {
  const QImage background = bench::readPpm(args[2]);
  const QString movie = args[3];
  const QString folder = args[4];
  const Layout layout = args[5] == nameOf(Layout::Table) ? Layout::Table : Layout::StyleSheet;
  const bool steps = args.contains(QStringLiteral("--steps"));
  if (background.isNull()) {
    std::fprintf(stderr, "the background %s cannot be read\n", qPrintable(args[2]));
    return 1;
  }

  BenchDialogs dialogs;
  platform::setDialogs(&dialogs);
  registerComposerHandlers();
  registerAboutHandlers();
  runStartupRoutines();
  dialogs.messages.clear();
  compose(background, movie, layout);
  // A user exports once the windows are shown and painted: their first paint is no part of it.
  bench::settle();
  if (const QString unexposed = bench::unexposedWindow(); !unexposed.isEmpty()) {
    std::fprintf(stderr, "a window is not shown: %s\n", qPrintable(unexposed));
    return 1;
  }

  const long resident = bench::residentKiB(getpid());
  if (!bench::resetOwnPeak())
    std::fprintf(stderr, "the peak memory cannot be reset: it includes the start-up\n");
  const double first = timeExport(dialogs, folder);
  const long peak = bench::peakKiB(getpid());
  QStringList later;
  for (int i = 0; i < (steps ? 0 : kLaterExports); ++i)
    later << QString::number(timeExport(dialogs, folder), 'f', 4);
  const double encodes = steps ? 0 : timeEncodes(layout, folder);
  if (steps) {
    // From an empty folder with the disk's write-back done, as each timed export starts.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::sync();
    printSteps(layout);
  } else
    std::printf("first %.4f later %s encodes %.4f resident %ld peak %ld\n", first,
                qPrintable(later.join(' ')), encodes, resident, peak);
  QDir(folder).removeRecursively();
  finalizeApplication();
  platform::setDialogs(nullptr);
  return 0;
}

struct ChildResult {
  bool ok = false;
  double first = 0;
  std::vector<double> later;
  double encodes = 0;
  double residentMiB = 0;
  double peakMiB = 0;
  QString steps;
};

QProcessEnvironment childEnvironment(const bench::Display &display, const QString &work) {
  QProcessEnvironment environment = display.environment();
  // No file manager for the reveal at the end of each run: it fails at once, as on a desktop
  // without one.
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                     QStringLiteral("unix:path=/nonexistent/kelvory-bench-bus"));
  // The preferences the start-up reads and creates live in the benchmark's folder.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work + QStringLiteral("/config"));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work + QStringLiteral("/runtime"));
  return environment;
}

ChildResult runChild(const bench::Display &display, const QString &background, Layout layout,
                     const QString &movie, const QString &work, bool steps = false) {
  QProcess child;
  child.setProcessEnvironment(childEnvironment(display, work));
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QStringList arguments{QStringLiteral("--child"), background, movie,
                        work + QStringLiteral("/export"), nameOf(layout)};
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
  const qsizetype encodesAt = words.indexOf(QStringLiteral("encodes"));
  const qsizetype residentAt = words.indexOf(QStringLiteral("resident"));
  if (words.value(0) != QStringLiteral("first") || laterAt != 2 || encodesAt < laterAt ||
      residentAt != encodesAt + 2 || words.size() != residentAt + 4)
    return result;
  result.first = words[1].toDouble();
  for (qsizetype i = laterAt + 1; i < encodesAt; ++i)
    result.later.push_back(words[i].toDouble());
  result.encodes = words[encodesAt + 1].toDouble();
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

// The pictures the export encodes, as PPM files for cjpeg with the export's qualities: the
// table layout's slices, or the style-sheet layout's whole background and movie cell.
std::vector<Encode> writeEncodes(const QImage &background, const QString &backgroundFile,
                                 Layout layout, const QString &folder) {
  const int x = movieX(background.width());
  const int y = movieY(background.height());
  const exporter::SliceTable cells =
      layout == Layout::Table ? exporter::tableSlices(x, y, kMovieWidth, kMovieHeight,
                                                      background.width(), background.height())
                              : exporter::styleSheetSlices(x, y, kMovieWidth, kMovieHeight);
  std::vector<Encode> encodes;
  if (layout == Layout::StyleSheet)
    encodes.push_back({backgroundFile, 50});
  for (int cell = 1; cell <= 9; ++cell) {
    const exporter::SliceRect &r = cells[cell];
    if (r.width <= 0 || r.height <= 0)
      continue;
    const QString path = QDir(folder).filePath(QStringLiteral("slice%1.ppm").arg(cell));
    bench::writePpm(background.copy(r.x, r.y, r.width, r.height), path);
    encodes.push_back({path, 75});
  }
  return encodes;
}

// How many bits a pixel cjpeg -quality 90 makes of the background: what says it is as hard to
// compress as a photograph (about 2.8).
double bitsPerPixel(const QString &backgroundFile, const QSize &size, const QString &folder) {
  const QString jpeg = QDir(folder).filePath(QStringLiteral("quality90.jpg"));
  bench::runProgram(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("90"),
                                              QStringLiteral("-outfile"), jpeg, backgroundFile});
  const double bits = QFile(jpeg).size() * 8.0 / (double(size.width()) * size.height());
  QFile::remove(jpeg);
  return bits;
}

struct Measured {
  double first = 0;
  double peakMiB = 0;
};

// The rounds of one configuration in one layout; prints its lines and rows. False when the
// export's process failed.
bool measure(const bench::Display &display, const Config &c, Layout layout,
             const QImage &background, const QString &backgroundFile, const QString &movie,
             const QString &work, int rounds, Measured &measured) {
  const std::vector<Encode> encodes = writeEncodes(background, backgroundFile, layout, work);
  warmCache(movie);
  std::printf("%s, %d rounds:\n", qPrintable(describe(c, layout)), rounds);
  std::vector<double> firsts, laters, commands, commandsOnDisk, copies, encodesAlone, residents,
      peaks;
  for (int round = 0; round < rounds; ++round) {
    ChildResult ours;
    CommandTimes command;
    const QString commandFolder = QDir(work).filePath(QStringLiteral("command"));
    if (bench::anchorFirst(round)) {
      command = timeCommandLine(movie, encodes, commandFolder);
      QDir(commandFolder).removeRecursively();
      ours = runChild(display, backgroundFile, layout, movie, work);
    } else {
      ours = runChild(display, backgroundFile, layout, movie, work);
      command = timeCommandLine(movie, encodes, commandFolder);
      QDir(commandFolder).removeRecursively();
    }
    if (!ours.ok) {
      std::fprintf(stderr, "the export's process failed\n");
      return false;
    }
    firsts.push_back(ours.first);
    laters.insert(laters.end(), ours.later.begin(), ours.later.end());
    commands.push_back(command.seconds);
    commandsOnDisk.push_back(command.onDisk);
    copies.push_back(command.copyOnDisk);
    encodesAlone.push_back(ours.encodes);
    residents.push_back(ours.residentMiB);
    peaks.push_back(ours.peakMiB);
    QStringList later;
    for (double s : ours.later)
      later << QString::number(s, 'f', 2);
    std::printf("  round %d (%s first): first export %.2f s (later %s s), cp + cjpeg %.2f s "
                "(%.2f s with the flush); flushed cp of the movie %.2f s, the export's encodes "
                "%.2f s\n",
                round + 1, bench::anchorFirst(round) ? "cp + cjpeg" : "export", ours.first,
                qPrintable(later.join(QStringLiteral(", "))), command.seconds, command.onDisk,
                command.copyOnDisk, ours.encodes);
  }
  const double first = bench::median(firsts);
  const double command = bench::median(commands);
  const double commandOnDisk = bench::median(commandsOnDisk);
  const double copy = bench::median(copies);
  const double encodesOnly = bench::median(encodesAlone);
  const double overlap = std::max(copy, encodesOnly);
  std::printf("  median: first export %.2f s, later exports %.2f s\n", first,
              bench::median(laters));
  std::printf("  cp + cjpeg with their files then flushed to disk, as the export's are: %.2f s, "
              "ratio %.2f (goal <= %.1f)\n",
              commandOnDisk, first / commandOnDisk, kFlushedGoal);
  std::printf("  cp + cjpeg without the flush (its files left in the page cache): %.2f s, ratio "
              "%.2f\n",
              command, first / command);
  std::printf("  the longer of the movie's flushed cp (%.2f s) and the export's encodes alone "
              "(%.2f s): %.2f s, ratio %.2f (goal <= %.2f)\n",
              copy, encodesOnly, overlap, first / overlap, kOverlapGoal);
  std::printf("  peak memory of the first export: %.0f MiB (%.0f MiB before it)\n",
              bench::median(peaks), bench::median(residents));
  const ChildResult steps = runChild(display, backgroundFile, layout, movie, work, true);
  std::printf("  %s\n", steps.ok ? qPrintable(steps.steps) : "steps: the child failed");
  for (const Encode &encode : encodes) {
    if (encode.picture != backgroundFile)
      QFile::remove(encode.picture);
  }
  bench::printRow(describe(c, layout), first, QStringLiteral("cp + cjpeg, files flushed"),
                  commandOnDisk, QStringLiteral("s"), kFlushedGoal);
  bench::printRow(describe(c, layout), first,
                  QStringLiteral("max(flushed cp of the movie, the export's encodes)"), overlap,
                  QStringLiteral("s"), kOverlapGoal);
  if (c.plainRow)
    bench::printRow(describe(c, layout), first, QStringLiteral("cp + cjpeg, no flush"), command,
                    QStringLiteral("s"), 0);
  measured.first = first;
  measured.peakMiB = bench::median(peaks);
  return true;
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
  const bench::Display display(application.arguments());
  std::printf("export on %s\n", qPrintable(display.description()));
  if (!display.isX11())
    std::printf("the progress window's show and paint cost far less offscreen than on a display\n");
  QDir().mkpath(work.filePath(QStringLiteral("config")));
  QDir().mkpath(work.filePath(QStringLiteral("runtime")));
  QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  std::printf("writing a 64 MiB and a 1 GiB movie...\n");
  const QString smallMovie = work.filePath(QStringLiteral("movie64.mov"));
  const QString largeMovie = work.filePath(QStringLiteral("movie1024.mov"));
  if (!writeMovie(smallMovie, 64) || !writeMovie(largeMovie, 1024))
    return 1;

  // By layout, then by configuration.
  std::vector<Measured> measured[2];
  const QString backgroundFile = work.filePath(QStringLiteral("background.ppm"));
  QImage background;
  for (const Config &c : kConfigs) {
    if (background.size() != QSize(c.width, c.height)) {
      background = bench::photoLikePicture(c.width, c.height);
      if (!bench::writePpm(background, backgroundFile))
        return 1;
      std::printf("background: %d x %d photo-like picture, %.2f bits a pixel at cjpeg -quality "
                  "90\n",
                  c.width, c.height, bitsPerPixel(backgroundFile, background.size(), work.path()));
    }
    const QString movie = c.movieMiB >= 1024 ? largeMovie : smallMovie;
    for (const Layout layout : kLayouts) {
      Measured m;
      if (!measure(display, c, layout, background, backgroundFile, movie, work.path(), rounds, m))
        return 1;
      measured[int(layout)].push_back(m);
    }
  }

  for (const Layout layout : kLayouts) {
    const std::vector<Measured> &m = measured[int(layout)];
    std::printf("%s layout: from 12 to 48 million pixels (64 MiB movie) the first export takes "
                "%.1fx the time (goal: about 4x)\n",
                qPrintable(nameOf(layout)), m[2].first / m[1].first);
    std::printf("%s layout: peak memory at 4000 x 3000: %.0f MiB with the 64 MiB movie, %.0f MiB "
                "with the 1 GiB movie (goal: no growth with the movie)\n",
                qPrintable(nameOf(layout)), m[1].peakMiB, m[3].peakMiB);
    bench::printRow(QStringLiteral("export, %1 layout, 4000 x 3000 + 1 GiB movie, peak memory")
                        .arg(nameOf(layout)),
                    m[3].peakMiB, QStringLiteral("the same with the 64 MiB movie"), m[1].peakMiB,
                    QStringLiteral("MiB"), kMemoryGoal);
  }
  return 0;
}
