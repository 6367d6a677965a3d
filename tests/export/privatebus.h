/*
 * Starts a dbus-daemon with a session config written into a temporary folder, reads the bus
 * address from the daemon's first output line, and opens a named Qt connection to it. When any of
 * these steps fails, the connection is never made and isUp() is false. StartFileManager runs the
 * fake file manager on that address and polls until its service name appears; Calls reads the log
 * it writes. The destructor stops the file manager, then drops and unregisters the connection,
 * then stops the daemon.
 */
#pragma once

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

// A session bus of the test's own, with no activatable services, and on demand a fake file
// manager on it as a process of its own, the way the desktop's would be. Everything ends with it.
class PrivateSessionBus {
public:
  PrivateSessionBus() {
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
    daemon_.start("dbus-daemon",
                  {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(10000))
      return;
    // The daemon prints its address on standard output, so reading waits for a whole line, at most
    // 10 seconds each time.
    while (!daemon_.canReadLine()) {
      if (!daemon_.waitForReadyRead(10000))
        return;
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, kConnection));
  }

  ~PrivateSessionBus() {
    if (manager_.state() != QProcess::NotRunning) {
      manager_.kill();
      manager_.waitForFinished();
    }
    bus_.reset();
    // Resetting the pointer alone leaves the named connection registered in Qt, so the name is
    // released here before the daemon goes.
    QDBusConnection::disconnectFromBus(kConnection);
    daemon_.kill();
    daemon_.waitForFinished();
  }

  PrivateSessionBus(const PrivateSessionBus &) = delete;
  PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

  bool isUp() const { return bus_ && bus_->isConnected(); }
  QString address() const { return address_; }
  const QDBusConnection &connection() const { return *bus_; }

  // Starts the fake file manager; "--fail <method>" makes it refuse that method.
  ::testing::AssertionResult StartFileManager(const QStringList &extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
    manager_.setProcessEnvironment(env);
    manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager_.start(KELVORY_FAKE_FILEMANAGER, QStringList{logPath()} + extra);
    if (!manager_.waitForStarted(10000))
      return ::testing::AssertionFailure() << "the fake file manager did not start";
    const QDeadlineTimer deadline(10000);
    // Needs isUp(), since bus_ is dereferenced here; the check repeats every 20 ms until the
    // 10-second deadline.
    while (!bus_->interface()->isServiceRegistered("org.freedesktop.FileManager1")) {
      if (deadline.hasExpired())
        return ::testing::AssertionFailure() << "the fake file manager never came up";
      QThread::msleep(20);
    }
    return ::testing::AssertionSuccess();
  }

  // The calls the file manager took, one line each: "<method> <uris> startup=<id>".
  QStringList Calls() const {
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
      return {};
    // A missing log gives an empty list, and empty lines are dropped, so a trailing line feed adds
    // no call.
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }

private:
  static constexpr const char *kConnection = "kelvory-test-private-bus";
  QString logPath() const { return dir_.filePath("calls.log"); }

  // Declared first, so the folder exists before the constructor writes bus.conf and is removed
  // only after the processes have stopped.
  QTemporaryDir dir_;
  QProcess daemon_;
  QProcess manager_;
  QString address_;
  std::unique_ptr<QDBusConnection> bus_;
};
