// The import of a 4000 x 3000 JPEG background until the composer has painted it, against
// `djpeg -bmp` of the same file (a BMP is written bottom-up, so djpeg holds the whole picture in
// memory, as the composer must).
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
#include "platform/dialogs.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "support/benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <random>
#include <unistd.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kLaterImports = 2;

// Answers the open dialog with the picture; every other dialog is cancelled, and a message box
// is kept to be reported (an import that is refused measures nothing).
class BenchDialogs final : public platform::Dialogs {
public:
  QString picture;
  QStringList messages;
  void messageBox(const QString &text) override { messages << text; }
  std::optional<platform::FolderItem> openFile(const QString &) override {
    return platform::FolderItem::fromPath(picture);
  }
  std::optional<QString> saveFile(const QString &) override { return std::nullopt; }
  std::optional<QColor> selectColor(const QColor &, const QString &) override {
    return std::nullopt;
  }
  platform::DialogButton showModal(const platform::MessageDialog &) override {
    return platform::DialogButton::Cancel;
  }
  void openUrl(const QString &) override {}
};

// A picture about the size of a photograph's file (3 bits a pixel): smooth gradients with fine
// noise, which JPEG cannot make small.
bool writePicture(const QString &path) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::mt19937 random(7);
  for (int y = 0; y < kHeight; ++y) {
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const int noise = int(random() % 48) - 24;
      line[x] = qRgb(std::clamp((x * 255) / kWidth + noise, 0, 255),
                     std::clamp((y * 255) / kHeight - noise, 0, 255),
                     std::clamp(((x / 97 + y / 89) % 2 ? 190 : 50) + noise, 0, 255));
    }
  }
  QImageWriter writer(path, "jpeg");
  writer.setQuality(92);
  return writer.write(image);
}

// Lets the event loop run for half a second: the start-up benchmark finds the application shown
// and idle well before that.
void settle() {
  QEventLoop loop;
  QTimer::singleShot(500, &loop, &QEventLoop::quit);
  loop.exec();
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

double timeImport(PaintWatch &watch) {
  watch.painted = false;
  QElapsedTimer timer;
  timer.start();
  menu().findItem(QStringLiteral("FileImportImage"))->trigger();
  // The pass of the event loop that delivers the paint returns once the window is flushed.
  while (!watch.painted && timer.elapsed() < 30000)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  return watch.painted ? timer.nsecsElapsed() / 1e6 : -1;
}

// The child: `--child PICTURE`. Prints "first <ms> later <ms>... growth <KiB>".
int importChild(const QString &picture) {
  BenchDialogs dialogs;
  dialogs.picture = picture;
  platform::setDialogs(&dialogs);
  const int status = [&] {
    registerComposerHandlers();
    registerAboutHandlers();
    runStartupRoutines();
    // Without a preferences file the start-up says "Preferences updated"; that is no refusal.
    dialogs.messages.clear();
    settle();
    for (QWidget *window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && !window->windowHandle()->isExposed()) {
        std::fprintf(stderr, "a window is not shown: %s\n", qPrintable(window->windowTitle()));
        return 1;
      }
    }
    PaintWatch watch;
    mainWin().CanvasImg->installEventFilter(&watch);
    const long resident = bench::residentKiB(getpid());
    bench::resetOwnPeak();
    const double first = timeImport(watch);
    if (first < 0) {
      std::fprintf(stderr, "the picture's canvas was never painted\n");
      return 1;
    }
    const long growth = bench::peakKiB(getpid()) - resident;
    QStringList later;
    for (int i = 0; i < kLaterImports; ++i) {
      settle();
      later << QString::number(timeImport(watch), 'f', 1);
    }
    if (!dialogs.messages.isEmpty() ||
        mainWin().CanvasImg->pic.image().size() != QSize(kWidth, kHeight)) {
      std::fprintf(stderr, "the picture was not imported: %s\n",
                   qPrintable(dialogs.messages.join(QStringLiteral(" | "))));
      return 1;
    }
    std::printf("first %.1f later %s growth %ld\n", first, qPrintable(later.join(' ')), growth);
    return 0;
  }();
  finalizeApplication();
  platform::setDialogs(nullptr);
  return status;
}

struct ChildResult {
  bool ok = false;
  double first = 0;
  std::vector<double> later;
  double growthMiB = 0;
};

ChildResult runChild(const QProcessEnvironment &environment, const QString &picture) {
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), picture});
  ChildResult result;
  if (!child.waitForFinished(120000) || child.exitCode() != 0)
    return result;
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  const QStringList words = output.split(' ', Qt::SkipEmptyParts);
  if (words.size() != 5 + kLaterImports || words[0] != QStringLiteral("first")) {
    std::fprintf(stderr, "the import's process said: %s\n", qPrintable(output));
    return result;
  }
  result.first = words[1].toDouble();
  for (int i = 0; i < kLaterImports; ++i)
    result.later.push_back(words[3 + i].toDouble());
  result.growthMiB = words.last().toDouble() / 1024;
  result.ok = true;
  return result;
}

double timeDjpeg(const QString &picture) {
  QElapsedTimer timer;
  timer.start();
  if (!bench::runProgram(QStringLiteral("djpeg"),
                         {QStringLiteral("-bmp"), QStringLiteral("-outfile"),
                          QStringLiteral("/dev/null"), picture}))
    std::fprintf(stderr, "djpeg failed\n");
  return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 3 && QByteArray(argv[1]) == "--child") {
    bench::dropOffscreenSizeWarnings();
    platform::Application application(argc, argv);
    return importChild(application.arguments()[2]);
  }

  QCoreApplication application(argc, argv);
  const int rounds = bench::roundsArgument(application.arguments(), 5);
  QTemporaryDir work;
  const QString picture = work.filePath(QStringLiteral("background.jpg"));
  const QString config = work.filePath(QStringLiteral("config"));
  const QString runtime = work.filePath(QStringLiteral("runtime"));
  QDir().mkpath(config);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  if (!writePicture(picture))
    return 1;

  const bench::Display display;
  QProcessEnvironment environment = display.environment();
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  std::printf("import of a %d x %d JPEG (%lld KiB) on %s, %d rounds\n", kWidth, kHeight,
              QFile(picture).size() / 1024, qPrintable(display.description()), rounds);

  std::vector<double> firsts, laters, djpegs, growths;
  for (int round = 0; round < rounds; ++round) {
    ChildResult ours;
    double djpeg = 0;
    if (bench::anchorFirst(round)) {
      djpeg = timeDjpeg(picture);
      ours = runChild(environment, picture);
    } else {
      ours = runChild(environment, picture);
      djpeg = timeDjpeg(picture);
    }
    if (!ours.ok) {
      std::fprintf(stderr, "the import's process failed\n");
      return 1;
    }
    firsts.push_back(ours.first);
    laters.insert(laters.end(), ours.later.begin(), ours.later.end());
    djpegs.push_back(djpeg);
    growths.push_back(ours.growthMiB);
    std::printf("round %d (%s first): first import %.0f ms (later %.0f, %.0f ms), djpeg -bmp "
                "%.0f ms\n",
                round + 1, bench::anchorFirst(round) ? "djpeg" : "import", ours.first,
                ours.later[0], ours.later[1], djpeg);
  }
  const double first = bench::median(firsts);
  const double djpeg = bench::median(djpegs);
  std::printf("median: first import %.0f ms, later imports %.0f ms, djpeg -bmp %.0f ms, ratio "
              "%.2f (first import; goal <= 1.3)\n",
              first, bench::median(laters), djpeg, first / djpeg);
  std::printf("memory the first import adds at its peak: %.0f MiB\n", bench::median(growths));
  bench::printRow(QStringLiteral("import of a 4000 x 3000 JPEG until painted"), first,
                  QStringLiteral("djpeg -bmp of it"), djpeg, QStringLiteral("ms"), 1.3);
  return 0;
}
