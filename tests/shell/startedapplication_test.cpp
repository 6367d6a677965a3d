// The real application, started as a user starts it, on a real X server (Xvfb, with no window
// manager that could change a title): what the window system shows of it, and what the start
// loads.
#include "buildinfo.h"
#include "shell/app.h"
#include "shell/crypt.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An X server of the test's own, on the first free display.
class XServer {
public:
  XServer() {
    // -displayfd writes the display number it chose to the given descriptor once it is ready.
    // -noreset: an X server resets when its last client leaves, and closes the connections it
    // has accepted but not yet set up; the titles are read by short-lived clients, and one of
    // them leaving while the application's connection is still being set up (as on a busy
    // machine) would turn the application away.
    process_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-noreset",
                                            "-screen", "0", "1280x1024x24"});
    if (!process_.waitForStarted(30000))
      return;
    QByteArray out;
    while (!out.contains('\n') && process_.waitForReadyRead(30000))
      out += process_.readAllStandardOutput();
    if (out.contains('\n'))
      display_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
  }
  ~XServer() {
    process_.terminate();
    process_.waitForFinished(30000);
  }
  QString display() const { return display_; }

private:
  QProcess process_;
  QString display_;
};

QString runOn(const QString &display, const QString &program, const QStringList &arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The _NET_WM_NAME of every top-level window that is on the screen, sorted.
QStringList shownTitles(const QString &display) {
  QStringList titles;
  static const QRegularExpression child(QStringLiteral("^\\s+(0x[0-9a-f]+) "),
                                        QRegularExpression::MultilineOption);
  static const QRegularExpression name(QStringLiteral("^_NET_WM_NAME = \"(.*)\"$"),
                                       QRegularExpression::MultilineOption);
  const QString children = runOn(display, QStringLiteral("xwininfo"), {"-root", "-children"});
  for (auto it = child.globalMatch(children); it.hasNext();) {
    const QString id = it.next().captured(1);
    if (!runOn(display, QStringLiteral("xwininfo"), {"-id", id}).contains("IsViewable"))
      continue;
    const QRegularExpressionMatch title =
        name.match(runOn(display, QStringLiteral("xprop"), {"-id", id, "-notype", "_NET_WM_NAME"}));
    if (title.hasMatch())
      titles << title.captured(1);
  }
  std::sort(titles.begin(), titles.end());
  return titles;
}

// The X server's own test: a client that has connected but not yet set its connection up (the
// application, slow to start on a busy machine) is still served after another client, the last
// one set up, leaves. The server accepts connections in the order they came, so the first one
// is accepted by the time the second has been served and gone.
TEST(PrivateXServer, KeepsAConnectionBeingSetUpWhenTheLastClientLeaves) {
  const XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
  const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(connection, 0);
  // The server's socket in the abstract namespace, as the X libraries reach it first.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = "/tmp/.X11-unix/X" + server.display().mid(1).toLatin1();
  std::copy(name.begin(), name.end(), address.sun_path + 1);
  ASSERT_EQ(::connect(connection, reinterpret_cast<const sockaddr *>(&address),
                      socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
            0);

  runOn(server.display(), QStringLiteral("xwininfo"), {"-root"});

  // The connection setup: little-endian, protocol 11.0, no authorisation.
  const char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const ssize_t sent = ::send(connection, setup, sizeof setup, MSG_NOSIGNAL);
  char status = 0;
  const ssize_t answered = sent == sizeof setup ? ::recv(connection, &status, 1, 0) : -1;
  ::close(connection);
  ASSERT_EQ(answered, 1) << "the server closed the connection";
  EXPECT_EQ(status, 1) << "the server refused the connection";
}

// The application started with the preferences of this version, so that the start shows no
// message box, and shown: its inspector and its composer are on the screen.
class StartedApplication : public testing::Test {
protected:
  void SetUp() override {
    for (const char *tool : {"Xvfb", "xwininfo", "xprop"})
      ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
          << tool << " is missing: scripts/packages.sh --test installs it";
    ASSERT_FALSE(server_.display().isEmpty()) << "Xvfb did not start";
    ASSERT_NO_FATAL_FAILURE(
        writeCurrentPreferences(QDir(config_.path()).filePath(QStringLiteral("KelvoryPrefs"))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server_.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config_.path());
    application_.setProcessEnvironment(environment);
    application_.setProcessChannelMode(QProcess::ForwardedChannels);
    application_.start(QStringLiteral(KELVORY_BINARY_DIR "/kelvory"), {});
    ASSERT_TRUE(application_.waitForStarted(30000));

    // The inspector and the composer come up together.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          titles_ = shownTitles(server_.display());
          return titles_.size() >= 2 || application_.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(application_.state(), QProcess::Running);
  }

  void TearDown() override {
    application_.terminate();
    application_.waitForFinished(30000);
  }

  XServer server_;
  QTemporaryDir config_;
  QProcess application_;
  QStringList titles_;
};

TEST_F(StartedApplication, TheWindowSystemShowsEachWindowsOwnTitle) {
  EXPECT_EQ(titles_.join(QStringLiteral(" | ")).toStdString(), "Kelvory | Kelvory inspector");
}

// The picture plugins (and TIFF, WebP, MNG and the rest behind them) are loaded when a picture
// is first imported, not to draw the application's own windows.
TEST_F(StartedApplication, ShowingTheWindowsLoadsNoPicturePlugin) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(application_.processId()));
  QStringList plugins;
  // The windows are drawn as soon as they are shown; watch for a while after.
  for (int look = 0; look < 10 && plugins.isEmpty(); ++look) {
    QTest::qWait(100);
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray &line : maps.readAll().split('\n'))
      if (line.contains("/imageformats/"))
        plugins << QString::fromUtf8(line.mid(line.lastIndexOf(' ') + 1));
    maps.close();
  }
  plugins.removeDuplicates();
  EXPECT_EQ(plugins.join('\n').toStdString(), "");
}

} // namespace
