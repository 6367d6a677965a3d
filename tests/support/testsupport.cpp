#include "testsupport.h"

#include "platform/application.h"
#include "platform/window.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <gtest/gtest.h>

RunningApp::RunningApp() {
  platform::resetKeyState();
  runStartupRoutines();
  settle();
}

RunningApp::~RunningApp() {
  finalizeApplication();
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

QString preferencesPath(const QString &name) {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
      .filePath(name);
}

QString testData(const QString &relative) {
  return QDir(QStringLiteral(KELVORY_TEST_DATA)).filePath(relative);
}
