#pragma once

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <csignal>
#include <sys/prctl.h>

namespace privatebusdetail {

// A test that crashes (as the sanitizer run is there to make it) must not leave its bus or its file
// manager running.
inline void endWithTheTest(QProcess &process) {
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// One bus daemon for the whole test process. The application reaches the session bus once, at
// its first reveal, and keeps that connection for the rest of the process: a daemon per test would
// leave every later test of the process talking to a bus that is gone.
class Daemon {
public:
  static Daemon &instance() {
    if (!instance_) {
      instance_ = new Daemon;
      // Stopped while the application object goes, when Qt can still wait for a process.
      qAddPostRoutine([] {
        delete instance_;
        instance_ = nullptr;
      });
    }
    return *instance_;
  }

  QString address() const { return address_; }

private:
  Daemon() {
    QFile config(dir_.filePath("bus.conf"));
    if (!config.open(QIODevice::WriteOnly))
      return;
    config.write(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    config.close();
    endWithTheTest(process_);
    process_.start("dbus-daemon",
                   {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    if (!process_.waitForStarted(10000))
      return;
    while (!process_.canReadLine()) {
      if (!process_.waitForReadyRead(10000))
        return;
    }
    address_ = QString::fromUtf8(process_.readLine()).trimmed();
  }

  ~Daemon() {
    process_.kill();
    process_.waitForFinished();
  }

  static inline Daemon *instance_ = nullptr;
  QTemporaryDir dir_;
  QProcess process_;
  QString address_;
};

} // namespace privatebusdetail

// A session bus of the test's own, with no activatable services, and on demand a fake file
// manager on it as a process of its own, the way the desktop's would be. The daemon is shared by
// the tests of one process; the file manager and its record of calls belong to one test and end
// with it.
class PrivateSessionBus {
public:
  PrivateSessionBus() : address_(privatebusdetail::Daemon::instance().address()) {
    if (address_.isEmpty())
      return;
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, kConnection));
  }

  ~PrivateSessionBus() {
    if (manager_.state() != QProcess::NotRunning) {
      manager_.kill();
      manager_.waitForFinished();
      // The next test must not take this file manager's name, still held for a moment, for its
      // own.
      const QDeadlineTimer deadline(10000);
      while (isUp() && bus_->interface()->isServiceRegistered(kService) && !deadline.hasExpired())
        QThread::msleep(20);
    }
    bus_.reset();
    QDBusConnection::disconnectFromBus(kConnection);
  }

  PrivateSessionBus(const PrivateSessionBus &) = delete;
  PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

  bool isUp() const { return bus_ && bus_->isConnected(); }
  QString address() const { return address_; }
  const QDBusConnection &connection() const { return *bus_; }

  // Starts the fake file manager; "--fail <method>" makes it refuse that method.
  ::testing::AssertionResult startFileManager(const QStringList &extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    privatebusdetail::endWithTheTest(manager_);
    manager_.start(KELVORY_FAKE_FILEMANAGER, QStringList{logPath()} + extra);
    if (!manager_.waitForStarted(10000))
      return ::testing::AssertionFailure() << "the fake file manager did not start";
    const QDeadlineTimer deadline(10000);
    while (!bus_->interface()->isServiceRegistered(kService)) {
      if (deadline.hasExpired())
        return ::testing::AssertionFailure() << "the fake file manager never came up";
      QThread::msleep(20);
    }
    return ::testing::AssertionSuccess();
  }

  // The calls the file manager took, one line each: "<method> <uris> startup=<id>".
  QStringList calls() const {
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }

private:
  static constexpr const char *kConnection = "kelvory-test-private-bus";
  static inline const QString kService = QStringLiteral("org.freedesktop.FileManager1");
  QString logPath() const { return dir_.filePath("calls.log"); }

  QString address_;
  QTemporaryDir dir_;
  QProcess manager_;
  std::unique_ptr<QDBusConnection> bus_;
};
