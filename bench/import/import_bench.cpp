// The import of a photo-like JPEG background of 4000 x 3000 and of 8000 x 6000 until the composer
// has painted it, against `djpeg -bmp` of the same file (a BMP is written bottom-up, so djpeg
// holds the whole picture in memory, as the composer must), in wall time and in CPU time (user +
// system: the application's, every thread, from the menu command to the paint; djpeg's, its
// whole run). Each size is measured with the other cores idle, then again with all of them but
// one kept busy by spinning processes, where work on a second thread no longer hides.
//
// Each round starts the application afresh in a child process of this benchmark's executable, on
// the display the start-up benchmark uses, and waits until its windows are shown and its event
// loop is idle. Then File > Import Image runs from the menu, the open dialog answering with the
// file as a user would, and the time runs until the picture's canvas has been painted and the
// paint flushed to the window. That first import is reported apart from two more in the same
// process (a user imports one background per start, or a few).

#include "about/appcommands.h"
#include "composer/appevents.h"
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "platform/application.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "support/benchdialogs.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kLaterImports = 2;
constexpr double kGoal = 1.1;

struct Size {
  int width;
  int height;
};

const Size kSizes[] = {{4000, 3000}, {8000, 6000}};

using bench::BenchDialogs;

// A photo-like picture written by cjpeg at quality 90, about 2.8 bits a pixel.
bool writePicture(const QString &path, const Size &size) {
  const QString pixels = path + QStringLiteral(".ppm");
  const bool ok =
      bench::writePpm(bench::photoLikePicture(size.width, size.height), pixels) &&
      bench::runProgram(QStringLiteral("cjpeg"), {QStringLiteral("-quality"), QStringLiteral("90"),
                                                  QStringLiteral("-outfile"), path, pixels});
  QFile::remove(pixels);
  return ok;
}

// Sees the canvas's paint go by.
class PaintWatch final : public QObject {
public:
  bool painted = false;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint)
      painted = true;
    return false;
  }
};

struct ImportTime {
  double milliseconds = -1; // -1: never painted
  double cpuMilliseconds = 0;
};

ImportTime timeImport(PaintWatch &watch) {
  watch.painted = false;
  const double cpuBefore = bench::ownCpuSeconds();
  QElapsedTimer timer;
  timer.start();
  menu().findItem(QStringLiteral("FileImportImage"))->trigger();
  // The pass of the event loop that delivers the paint returns once the window is flushed.
  while (!watch.painted && timer.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  ImportTime time;
  if (watch.painted) {
    time.milliseconds = timer.nsecsElapsed() / 1e6;
    time.cpuMilliseconds = (bench::ownCpuSeconds() - cpuBefore) * 1000;
  }
  return time;
}

// The child: `--child PICTURE WIDTH HEIGHT`. Prints
// "first <ms> cpu <ms> later <ms>... growth <KiB>".
int importChild(const QString &picture, const QSize &size) {
  BenchDialogs dialogs;
  dialogs.file = picture;
  platform::setDialogs(&dialogs);
  const int status = [&] {
    registerComposerHandlers();
    registerAboutHandlers();
    runStartupRoutines();
    // Without a preferences file the start-up says "Preferences updated"; that is no refusal.
    dialogs.messages.clear();
    bench::settle();
    if (const QString unexposed = bench::unexposedWindow(); !unexposed.isEmpty()) {
      std::fprintf(stderr, "a window is not shown: %s\n", qPrintable(unexposed));
      return 1;
    }
    PaintWatch watch;
    mainWin().CanvasImg->installEventFilter(&watch);
    const long resident = bench::residentKiB(getpid());
    bench::resetOwnPeak();
    const ImportTime first = timeImport(watch);
    if (first.milliseconds < 0) {
      std::fprintf(stderr, "the picture's canvas was never painted\n");
      return 1;
    }
    const long growth = bench::peakKiB(getpid()) - resident;
    QStringList later;
    for (int i = 0; i < kLaterImports; ++i) {
      bench::settle();
      later << QString::number(timeImport(watch).milliseconds, 'f', 1);
    }
    if (!dialogs.messages.isEmpty() || mainWin().CanvasImg->pic.image().size() != size) {
      std::fprintf(stderr, "the picture was not imported: %s\n",
                   qPrintable(dialogs.messages.join(QStringLiteral(" | "))));
      return 1;
    }
    std::printf("first %.1f cpu %.1f later %s growth %ld\n", first.milliseconds,
                first.cpuMilliseconds, qPrintable(later.join(' ')), growth);
    return 0;
  }();
  finalizeApplication();
  platform::setDialogs(nullptr);
  return status;
}

struct ChildResult {
  bool ok = false;
  double first = 0;
  double firstCpu = 0;
  std::vector<double> later;
  double growthMiB = 0;
};

ChildResult runChild(const QProcessEnvironment &environment, const QString &picture,
                     const Size &size) {
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--child"), picture, QString::number(size.width),
               QString::number(size.height)});
  ChildResult result;
  if (!child.waitForFinished(120000) || child.exitCode() != 0)
    return result;
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  const QStringList words = output.split(' ', Qt::SkipEmptyParts);
  if (words.size() != 7 + kLaterImports || words[0] != QStringLiteral("first") ||
      words[2] != QStringLiteral("cpu")) {
    std::fprintf(stderr, "the import's process said: %s\n", qPrintable(output));
    return result;
  }
  result.first = words[1].toDouble();
  result.firstCpu = words[3].toDouble();
  for (int i = 0; i < kLaterImports; ++i)
    result.later.push_back(words[5 + i].toDouble());
  result.growthMiB = words.last().toDouble() / 1024;
  result.ok = true;
  return result;
}

bench::TimedRun timeDjpeg(const QString &picture) {
  const bench::TimedRun run =
      bench::runTimed(QStringLiteral("djpeg"), {QStringLiteral("-bmp"), QStringLiteral("-outfile"),
                                                QStringLiteral("/dev/null"), picture});
  if (!run.ok)
    std::fprintf(stderr, "djpeg failed\n");
  return run;
}

// The rounds of one size, the other cores idle or busy; prints the rows. False when the
// application failed.
bool measure(const QProcessEnvironment &environment, const QString &picture, const Size &size,
             int rounds, bool busy) {
  const QString what = QStringLiteral("import of a %1 x %2 JPEG until painted%3")
                           .arg(size.width)
                           .arg(size.height)
                           .arg(busy ? QStringLiteral(", other cores busy") : QString());
  // All cores but one spin, so that the application and djpeg have one core to themselves and
  // any more threads they start wait for it.
  const int spinners = busy ? std::max(1, bench::usableCores() - 1) : 0;
  const bench::BusyCores busyCores(spinners);
  std::printf("%s, %d rounds%s\n", qPrintable(what), rounds,
              busy ? qPrintable(QStringLiteral(", %1 spinning processes").arg(busyCores.count()))
                   : "");
  std::vector<double> firsts, firstCpus, laters, djpegs, djpegCpus, growths;
  for (int round = 0; round < rounds; ++round) {
    ChildResult ours;
    bench::TimedRun djpeg;
    if (bench::anchorFirst(round)) {
      djpeg = timeDjpeg(picture);
      ours = runChild(environment, picture, size);
    } else {
      ours = runChild(environment, picture, size);
      djpeg = timeDjpeg(picture);
    }
    if (!ours.ok) {
      std::fprintf(stderr, "the import's process failed\n");
      return false;
    }
    firsts.push_back(ours.first);
    firstCpus.push_back(ours.firstCpu);
    laters.insert(laters.end(), ours.later.begin(), ours.later.end());
    djpegs.push_back(djpeg.seconds * 1000);
    djpegCpus.push_back(djpeg.cpuSeconds * 1000);
    growths.push_back(ours.growthMiB);
    std::printf("  round %d (%s first): first import %.0f ms, CPU %.0f ms (later %.0f, %.0f ms), "
                "djpeg -bmp %.0f ms, CPU %.0f ms\n",
                round + 1, bench::anchorFirst(round) ? "djpeg" : "import", ours.first,
                ours.firstCpu, ours.later[0], ours.later[1], djpeg.seconds * 1000,
                djpeg.cpuSeconds * 1000);
  }
  const double first = bench::median(firsts);
  const double firstCpu = bench::median(firstCpus);
  const double djpeg = bench::median(djpegs);
  const double djpegCpu = bench::median(djpegCpus);
  std::printf("  median: first import %.0f ms, CPU %.0f ms; later imports %.0f ms; djpeg -bmp "
              "%.0f ms, CPU %.0f ms; ratios %.2f wall, %.2f CPU (goal <= %.1f)\n",
              first, firstCpu, bench::median(laters), djpeg, djpegCpu, first / djpeg,
              firstCpu / djpegCpu, kGoal);
  std::printf("  memory the first import adds at its peak: %.0f MiB\n", bench::median(growths));
  bench::printRow(what, first, QStringLiteral("djpeg -bmp of it"), djpeg, QStringLiteral("ms"),
                  kGoal);
  bench::printRow(what + QStringLiteral(", CPU time"), firstCpu,
                  QStringLiteral("djpeg -bmp of it, CPU time"), djpegCpu, QStringLiteral("ms"),
                  kGoal);
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--child") {
    bench::dropOffscreenSizeWarnings();
    platform::Application application(argc, argv);
    const QStringList args = application.arguments();
    return importChild(args[2], QSize(args[3].toInt(), args[4].toInt()));
  }

  QCoreApplication application(argc, argv);
  const int rounds = bench::roundsArgument(application.arguments(), 5);
  QTemporaryDir work;
  const QString config = work.filePath(QStringLiteral("config"));
  const QString runtime = work.filePath(QStringLiteral("runtime"));
  QDir().mkpath(config);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const bench::Display display(application.arguments());
  QProcessEnvironment environment = display.environment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  std::printf("import on %s\n", qPrintable(display.description()));

  for (const Size &size : kSizes) {
    const QString picture =
        work.filePath(QStringLiteral("background%1x%2.jpg").arg(size.width).arg(size.height));
    if (!writePicture(picture, size))
      return 1;
    std::printf("%d x %d photo-like JPEG: %lld KiB, %.2f bits a pixel (cjpeg -quality 90)\n",
                size.width, size.height, QFile(picture).size() / 1024,
                QFile(picture).size() * 8.0 / (double(size.width) * size.height));
    for (const bool busy : {false, true}) {
      if (!measure(environment, picture, size, rounds, busy))
        return 1;
    }
    QFile::remove(picture);
  }
  return 0;
}
