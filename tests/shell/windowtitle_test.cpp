// The titles that the window system shows for the application's windows are the windows' own
// titles, with nothing added. The real application runs on a real X server (Xvfb, with no
// window manager that could change a title), and the titles are read back from the server.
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

namespace {

// An X server of the test's own, on the first free display.
class XServer {
public:
  XServer() {
    // -displayfd writes the display number it chose to the given descriptor once it is ready.
    process_.start(QStringLiteral("Xvfb"),
                   {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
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

TEST(WindowTitles, TheWindowSystemShowsEachWindowsOwnTitle) {
  for (const char *tool : {"Xvfb", "xwininfo", "xprop"})
    ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        << tool << " is missing: scripts/packages.sh --test installs it";
  XServer server;
  ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";

  // The preferences of this version, so that the start shows no message box.
  QTemporaryDir config;
  ASSERT_NO_FATAL_FAILURE(
      writeCurrentPreferences(QDir(config.path()).filePath(QStringLiteral("KelvoryPrefs"))));

  QProcess application;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), server.display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.path());
  application.setProcessEnvironment(environment);
  application.setProcessChannelMode(QProcess::ForwardedChannels);
  application.start(QStringLiteral(KELVORY_BINARY_DIR "/kelvory"), {});
  ASSERT_TRUE(application.waitForStarted(30000));

  // The inspector and the composer come up together.
  QStringList titles;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        titles = shownTitles(server.display());
        return titles.size() >= 2 || application.state() == QProcess::NotRunning;
      },
      60000));
  EXPECT_EQ(titles.join(QStringLiteral(" | ")).toStdString(), "Kelvory | Kelvory inspector");

  application.terminate();
  application.waitForFinished(30000);
}

} // namespace
