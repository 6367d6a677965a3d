#include "support/testsupport.h"

#include "about/appcommands.h"
#include "buildinfo.h"
#include "composer/appevents.h"
#include "export/run/exportrun.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/crypt.h"
#include "shell/startup.h"
#include "support/testqtfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

RunningApp::RunningApp() {
  platform::resetKeyState();
  registerComposerHandlers();
  registerAboutHandlers();
  registerExportRun();
  runStartupRoutines();
  settle();
}

RunningApp::~RunningApp() {
  // A quit asks the running event loop to end; the tests run none, and Qt keeps the request for
  // the next loop: every later modal box would return at once, unanswered. The application's
  // own loop, run once to its end, takes the request as the program would.
  const bool quit = platform::isQuitting();
  finalizeApplication();
  if (quit) {
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QCoreApplication::exec();
  }
  settle();
}

void settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  do {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  } while (timer.elapsed() < milliseconds);
}

void writeCurrentPreferences(const QString &path) {
  QByteArray bytes;
  for (const QString &line : {QStringLiteral("PrefVersion"),
                              App::versionDigits(buildinfo::kMajorVersion, buildinfo::kMinorVersion,
                                                 buildinfo::kBugVersion)})
    bytes += Crypt::encrypt(line).toUtf8() + '\n';
  ASSERT_NO_FATAL_FAILURE(writeFile(path, bytes));
}

QString testData(const QString &relative) {
  return QDir(QStringLiteral(KELVORY_TEST_DATA)).filePath(relative);
}
