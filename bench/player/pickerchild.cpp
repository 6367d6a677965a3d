/*
 * Runs the application in a child process and drives the frame picker by commands read one per
 * line from standard input, answering each on standard output. runPickerChild installs the
 * benchmark dialogs, starts the application, ticks the movie mode, then runs a local event loop in
 * which a socket notifier on standard input feeds complete lines to Commands::run. The loop ends
 * on "quit" or when the input closes; only then are the application finalized and the dialogs
 * unset.
 */
#include "player/pickerchild.h"

#include "about/appcommands.h"
#include "composer/appevents.h"
#include "composer/windowinfo.h"
#include "composer/windowqt.h"
#include "player/screenrecording.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "support/benchdialogs.h"
#include "support/benchsupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace playerbench {
namespace {

using bench::BenchDialogs;

void answer(const QString &line) {
  // Flushed at once, because output into a pipe is otherwise buffered and the benchmark would wait
  // on an answer still held here.
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

class Commands {
public:
  Commands(BenchDialogs &dialogs, QEventLoop &loop) : dialogs_(dialogs), loop_(loop) {}

  void run(const QByteArray &command) {
    // Cleared first, so any message the command raises is taken as that command's failure.
    dialogs_.messages.clear();
    if (command == "open")
      open();
    else if (command == "play")
      click("playButton");
    else if (command == "step")
      click("stepForwardButton");
    else if (command == "get")
      getPicture();
    else if (command == "rss")
      resident();
    else if (command == "quit")
      loop_.quit();
    else
      answer(QStringLiteral("error unknown command %1").arg(QString::fromLatin1(command)));
  }

private:
  void open() {
    menu().findItem(QStringLiteral("ImportMovie"))->trigger();
    WindowQT &picker = windowQT();
    QElapsedTimer waited;
    waited.start();
    // Waits until the picker is visible and no window is left unexposed, for at most 10 seconds; a
    // picker still hidden after that is reported by the check below.
    while ((!picker.isVisible() || !bench::unexposedWindow().isEmpty()) && waited.elapsed() < 10000)
      bench::settle();
    // Time for the first frame to be decoded and drawn.
    bench::settle();
    bench::settle();
    const QWidget *picture = picker.findChild<QWidget *>(QStringLiteral("moviePicture"));
    if (!dialogs_.messages.isEmpty() || !picker.isVisible() || !picture) {
      answer(QStringLiteral("error the picker did not open: %1")
                 .arg(dialogs_.messages.join(QStringLiteral(" | "))));
      return;
    }
    // Global coordinates, so the benchmark can record that rectangle of the screen.
    const QPoint corner = picture->mapToGlobal(QPoint(0, 0));
    answer(QStringLiteral("picture %1 %2 %3 %4")
               .arg(corner.x())
               .arg(corner.y())
               .arg(picture->width())
               .arg(picture->height()));
  }

  void click(const char *name) {
    auto *button = windowQT().findChild<QAbstractButton *>(QString::fromLatin1(name));
    if (!button) {
      answer(QStringLiteral("error the picker has no %1").arg(QString::fromLatin1(name)));
      return;
    }
    // Taken before the click, so the time to the new frame includes the click's own handling.
    const double pressed = wallSeconds();
    button->click();
    answer(QStringLiteral("pressed %1").arg(pressed, 0, 'f', 6));
  }

  void getPicture() {
    auto *get = windowQT().findChild<QAbstractButton *>(QStringLiteral("BevelButton1"));
    get->click();
    bench::settle();
    if (!dialogs_.messages.isEmpty()) {
      answer(QStringLiteral("error %1").arg(dialogs_.messages.join(QStringLiteral(" | "))));
      return;
    }
    answer(QStringLiteral("done"));
  }

  // Once what a closed window leaves to the event loop has been done.
  void resident() {
    bench::settle();
    bench::settle();
    answer(QStringLiteral("rss %1").arg(bench::residentKiB(getpid())));
  }

  BenchDialogs &dialogs_;
  QEventLoop &loop_;
};

} // namespace

int runPickerChild(const QString &movie) {
  BenchDialogs dialogs;
  dialogs.file = movie;
  platform::setDialogs(&dialogs);
  registerComposerHandlers();
  registerAboutHandlers();
  runStartupRoutines();
  bench::settle();
  // The mode labelled "Get Image from Movie", ticked as a user ticks it.
  QCheckBox *fromMovie = windowInfo().CheckBoxImgFromMovie;
  // A click toggles the box, so it is clicked only while unticked; clicking a ticked box would
  // untick it.
  if (!fromMovie->isChecked())
    fromMovie->click();

  QEventLoop loop;
  Commands commands(dialogs, loop);
  QByteArray pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &loop, [&] {
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Zero means the benchmark closed the input, and a negative value means the read failed;
    // either ends the loop.
    if (got <= 0) {
      loop.quit();
      return;
    }
    pending.append(buffer, got);
    // A command waits for the picture while the event loop runs; no second one starts meanwhile.
    input.setEnabled(false);
    // A read may hold several lines, or part of one. For "play\nst", play runs and "st" stays
    // pending until its newline arrives.
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      const QByteArray command = pending.left(end).trimmed();
      pending.remove(0, end + 1);
      commands.run(command);
    }
    input.setEnabled(true);
  });
  answer(QStringLiteral("ready"));
  loop.exec();
  finalizeApplication();
  platform::setDialogs(nullptr);
  return 0;
}

} // namespace playerbench
