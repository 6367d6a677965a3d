// Exports a 4000 x 3000 background with a 1 GiB movie through the real export run and, in turns,
// does the same file work with the command line: `cp` of the movie and `cjpeg` of the same nine
// slices. Reports both medians and their ratio (goal: at most 1.25), then the export's peak
// memory with a small and with the large movie, each in a process of its own (goal: no growth
// with the movie's size).

#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/slicegeometry.h"
#include "export/templatefolder.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "shell/startup.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kMovieX = 1500;
constexpr int kMovieY = 1100;
constexpr int kMovieWidth = 960;
constexpr int kMovieHeight = 556;
constexpr int kRounds = 5;

// Answers the save dialog with the page it was given; keeps no other conversation.
class BenchDialogs final : public platform::Dialogs {
public:
  QString page;
  QStringList messages;
  void messageBox(const QString &text) override { messages << text; }
  std::optional<QString> openFile(const QString &) override { return std::nullopt; }
  std::optional<QString> saveFile(const QString &) override { return page; }
  std::optional<QColor> selectColor(const QColor &, const QString &) override {
    return std::nullopt;
  }
  platform::DialogButton showModal(const platform::MessageDialog &) override {
    return platform::DialogButton::Cancel;
  }
  void openUrl(const QString &) override {}
};

QImage Background() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x)
      line[x] = qRgb((x * 255) / kWidth, (y * 255) / kHeight, ((x / 97 + y / 89) % 2) ? 200 : 40);
  }
  return image;
}

// Bytes that no file system can store as holes or compress away.
bool WriteMovie(const QString &path, qint64 mebibytes) {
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

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool Run(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// The composition as the imports leave it: the background, the movie file, the frame in place.
void Compose(const QImage &background, const QString &movie) {
  MainWin &composer = mainWin();
  composer.CanvasImg->pic = platform::Picture::fromImage(background);
  composer.MovieSource = platform::FolderItem::fromPath(movie);
  composer.CanvasMovie->resize(kMovieWidth, kMovieHeight);
  windowInfo().Posx->setText(QString::number(kMovieX));
  windowInfo().Posy->setText(QString::number(kMovieY));
  windowInfo().PopupMenuPageEncodage->setCurrentIndex(0);
  windowInfo().PopupMenuEmbedChoice->setCurrentIndex(0);
}

double TimeExport(BenchDialogs &dialogs, const QString &folder) {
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
  return seconds;
}

double TimeCommandLine(const QString &movie, const QStringList &slices, const QString &folder) {
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  ::sync();
  QElapsedTimer timer;
  timer.start();
  bool ok = Run("cp", {movie, folder + "/movie.mov"});
  for (int i = 0; i < slices.size(); ++i)
    ok = Run("cjpeg", {"-quality", "75", "-outfile", QStringLiteral("%1/%2.jpg").arg(folder).arg(i),
                       slices[i]}) &&
         ok;
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (!ok)
    std::fprintf(stderr, "cp or cjpeg failed\n");
  return seconds;
}

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

} // namespace

int main(int argc, char **argv) {
  // No file manager for the reveal at the end of each run: it fails at once, as on a desktop
  // without one.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvory-bench-bus");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::Application application(argc, argv);
  const QStringList args = application.arguments();
  exporter::SetTemplateFolder(QStringLiteral(KELVORY_TEMPLATE_FOLDER));

  BenchDialogs dialogs;
  platform::setDialogs(&dialogs);
  _InitFileTypes();
  _NewAppInstance();
  _ApplicationAddMenuHandlers();
  _MakeDefaultView();
  dialogs.messages.clear();

  QTemporaryDir work;
  const QImage background = Background();
  const QString movie = work.filePath("movie.mov");

  // Child: one export with a movie of the given size, then the peak memory.
  if (args.size() == 3 && args[1] == "--peak") {
    if (!WriteMovie(movie, args[2].toLongLong()))
      return 1;
    const long before = PeakKiB();
    Compose(background, movie);
    TimeExport(dialogs, work.filePath("export"));
    std::printf("%ld %ld\n", before, PeakKiB());
    finalizeApplication();
    platform::setDialogs(nullptr);
    return 0;
  }

  std::printf("writing a 1 GiB movie and the slices for cjpeg...\n");
  if (!WriteMovie(movie, 1024))
    return 1;
  const exporter::SliceTable cells =
      exporter::TableSlices(kMovieX, kMovieY, kMovieWidth, kMovieHeight, kWidth, kHeight);
  QStringList slices;
  for (int cell = 1; cell <= 9; ++cell) {
    const exporter::SliceRect &r = cells[cell];
    const QString path = work.filePath(QStringLiteral("slice%1.ppm").arg(cell));
    background.copy(r.x, r.y, r.width, r.height).save(path, "PPM");
    slices << path;
  }
  Compose(background, movie);

  std::vector<double> exports;
  std::vector<double> commands;
  for (int round = 0; round < kRounds; ++round) {
    exports.push_back(TimeExport(dialogs, work.filePath("export")));
    commands.push_back(TimeCommandLine(movie, slices, work.filePath("command")));
    std::printf("round %d: export %.2f s, cp + cjpeg %.2f s\n", round + 1, exports.back(),
                commands.back());
  }
  QDir(work.filePath("export")).removeRecursively();
  QDir(work.filePath("command")).removeRecursively();
  const double e = Median(exports);
  const double c = Median(commands);
  std::printf("median: export %.2f s, cp + cjpeg %.2f s, ratio %.2f (goal <= 1.25)\n", e, c, e / c);

  // Where the export's time goes, step by step, after a run that set the export names; the steps
  // take the composition as the run reads it first.
  TimeExport(dialogs, work.filePath("export"));
  MainWin &composer = mainWin();
  composer.ReadExportInputs();
  const auto step = [](const char *name, const std::function<void()> &run) {
    QElapsedTimer timer;
    timer.start();
    run();
    std::printf("  %-18s %.3f s\n", name, timer.nsecsElapsed() / 1e9);
  };
  std::printf("steps of one export:\n");
  step("ExportImages", [&] { composer.ExportImages(); });
  step("BuildHTML", [&] { composer.BuildHTML(); });
  step("ExportMovie", [&] { composer.ExportMovie(); });
  step("WiredCopyQTtrack", [&] { composer.WiredCopyQTtrack(QStringLiteral("url_int")); });
  step("CopyExternalJS", [&] { composer.CopyExternalJS(); });
  step("movie copy", [&] {
    composer.CopyFileorFolder(composer.MovieSource,
                              composer.fpath.Parent().Child("media").Child("movie.mov"));
  });
  QDir(work.filePath("export")).removeRecursively();

  for (const char *mib : {"64", "1024"}) {
    QProcess child;
    child.start(application.applicationFilePath(), {"--peak", mib});
    child.waitForFinished(600000);
    const QStringList kib =
        QString::fromUtf8(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (kib.size() == 2)
      std::printf("peak memory with a %s MiB movie: %.0f MiB (%.0f MiB before the export)\n", mib,
                  kib[1].toDouble() / 1024, kib[0].toDouble() / 1024);
    else
      std::printf("peak memory with a %s MiB movie: the child failed\n", mib);
  }

  finalizeApplication();
  platform::setDialogs(nullptr);
  return 0;
}
