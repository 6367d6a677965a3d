/*
 * Runs AERevealInFinder against a fake file manager on a private D-Bus session bus. Each test
 * starts its own dbus-daemon and opens a named connection to it; some tests also launch the fake
 * process. The fake registers org.freedesktop.FileManager1 and writes each call it receives as a
 * line in a log file. Tests read that log to see which requests arrived and in what order, and
 * compare it with the Sent flag. StartFileManager must follow SetUp, since it needs the bus
 * address. TearDown stops the fake before dropping the connection and killing the daemon.
 */
#include "shell/aerevealinfinder.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A private session bus for one test, torn down with it; the file manager, when there is one, is
// a process of its own on that bus, as the real one would be.
class RevealTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A bus of its own with no activatable services, so that only the fake can answer.
        QFile config(dir_.filePath("bus.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // The policy lets any name be owned and any destination receive calls, so the fake can
        // claim the file manager name on this bus.
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        // --print-address=1 makes the daemon write its address to standard output, which is read
        // below.
        daemon_.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(10000));
        // The address can arrive in pieces, so the loop waits until a whole line is readable.
        while (!daemon_.canReadLine())
            ASSERT_TRUE(daemon_.waitForReadyRead(10000)) << "dbus-daemon printed no address";
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        // The connection is registered under a fixed name, which TearDown passes to
        // disconnectFromBus so the next test can open it again.
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, connectionName()));
        ASSERT_TRUE(bus_->isConnected()) << bus_->lastError().message().toStdString();
        // Only the export folder is created; the page file itself is never written.
        QDir().mkpath(folder());
    }

    void TearDown() override
    {
        // The fake is killed first, while the bus it uses is still up.
        if (manager_.state() != QProcess::NotRunning) {
            manager_.kill();
            manager_.waitForFinished();
        }
        bus_.reset();
        QDBusConnection::disconnectFromBus(connectionName());
        daemon_.kill();
        daemon_.waitForFinished();
    }

    void StartFileManager(const QStringList &extra = {})
    {
        // The fake inherits the system environment with the session bus address pointed at the
        // private daemon.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The log path is always the fake's first argument; extra options such as --fail follow
        // it.
        manager_.start(KELVORY_FAKE_FILEMANAGER, QStringList{logPath()} + extra);
        ASSERT_TRUE(manager_.waitForStarted(10000));
        const QDeadlineTimer deadline(10000);
        // Registration happens some time after the process starts, so the name is polled every 20
        // ms for up to 10 seconds.
        while (!bus_->interface()->isServiceRegistered("org.freedesktop.FileManager1")) {
            ASSERT_FALSE(deadline.hasExpired()) << "the fake file manager never came up";
            QThread::msleep(20);
        }
    }

    // Returns an empty list when the log file cannot be opened, and otherwise one entry per
    // non-empty line.
    QStringList Calls() const
    {
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QString connectionName() const { return QStringLiteral("reveal-test-bus"); }
    QString logPath() const { return dir_.filePath("calls.log"); }
    QString folder() const { return dir_.filePath("My export"); }
    QString page() const { return folder() + "/index.html"; }
    // Gives the percent-encoded file URL, so the space in "My export" becomes %20.
    QString Uri(const QString &path) const { return QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()); }

    QTemporaryDir dir_;
    QProcess daemon_;
    QProcess manager_;
    QString address_;
    std::unique_ptr<QDBusConnection> bus_;
};

TEST_F(RevealTest, FileManagerShowsTheFolderThenSelectsThePage)
{
    StartFileManager();
    const AERevealInFinder reveal(page(), *bus_);
    EXPECT_TRUE(reveal.Sent);
    // Both requests must arrive in this order, the folder first and then the page, each with an
    // empty startup value.
    EXPECT_EQ(Calls(), (QStringList{"ShowFolders " + Uri(folder()) + " startup=", "ShowItems " + Uri(page()) + " startup="}));
    EXPECT_TRUE(Uri(page()).contains("My%20export/index.html"));
}

TEST_F(RevealTest, NoFileManagerOnTheBusMeansNothingIsSent)
{
    const AERevealInFinder reveal(page(), *bus_);
    EXPECT_FALSE(reveal.Sent);
}

TEST_F(RevealTest, FirstRequestRefusedStopsBeforeTheSecond)
{
    // The fake is told to refuse ShowFolders; only that one call may appear in the log.
    StartFileManager({"--fail", "ShowFolders"});
    const AERevealInFinder reveal(page(), *bus_);
    EXPECT_FALSE(reveal.Sent);
    EXPECT_EQ(Calls(), QStringList{"ShowFolders " + Uri(folder()) + " startup="});
}

TEST_F(RevealTest, OnlySecondRequestRefusedLeavesSentFalse)
{
    StartFileManager({"--fail", "ShowItems"});
    const AERevealInFinder reveal(page(), *bus_);
    EXPECT_FALSE(reveal.Sent);
    // Both calls are logged, yet one refusal is enough to keep Sent false.
    EXPECT_EQ(Calls().size(), 2);
}

} // namespace
