#include "testsupport.h"

#include "platform/application.h"
#include "platform/window.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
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

void runCommand(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  ASSERT_TRUE(process.waitForFinished(120000)) << program.toStdString();
  ASSERT_EQ(process.exitStatus(), QProcess::NormalExit) << program.toStdString();
  ASSERT_EQ(process.exitCode(), 0)
      << program.toStdString() << ": " << process.readAllStandardError().toStdString();
}

QString testData(const QString &relative) {
  return QDir(QStringLiteral(KELVORY_TEST_DATA)).filePath(relative);
}
