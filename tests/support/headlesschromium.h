#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <signal.h>
#include <unistd.h>

// Opens a local page in headless Chromium, each run with a fresh profile and nothing that reaches
// out to the network on its own.
//
// Chromium sometimes delivers what was asked for and then never exits. So the result is watched
// as it comes, and once it is complete Chromium is stopped with all its helper processes; a run
// that ends by the time limit still gives what it had delivered.
class HeadlessChromium {
public:
  static constexpr const char *kPhoneUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 "
      "(KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1";

  // The document after its scripts ran, as Chromium serialises it; empty when Chromium failed.
  static QByteArray dumpDom(const QString &page, const QString &userAgent = {}) {
    QStringList args{"--dump-dom"};
    if (!userAgent.isEmpty())
      args << "--user-agent=" + userAgent;
    return run(args, page, [](const QByteArray &out) { return out.contains("</html>"); });
  }

  // Renders the page in a window of the given size into a PNG file; returns whether it was written.
  static bool screenshot(const QString &page, const QString &png, int width, int height) {
    run({"--screenshot=" + png, QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
         "--hide-scrollbars", "--force-device-scale-factor=1"},
        page, [&png](const QByteArray &) { return completePng(png); });
    return completePng(png);
  }

private:
  // A PNG file is complete once its closing chunk is written.
  static bool completePng(const QString &png) {
    QFile file(png);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 12)
      return false;
    file.seek(file.size() - 12);
    return file.read(12).endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8));
  }

  template <typename Done>
  static QByteArray run(const QStringList &extra, const QString &page, Done done) {
    QByteArray out;
    {
      // Declared before the process so that it is removed after Chromium is gone.
      QTemporaryDir profile;
      QProcess chromium;
      chromium.setProcessChannelMode(QProcess::SeparateChannels);
      // A session of its own, so that Chromium and its helpers can be stopped together.
      chromium.setChildProcessModifier([] { ::setsid(); });
      chromium.start("/usr/bin/chromium",
                     QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                                 "--no-first-run", "--disable-background-networking",
                                 "--disable-component-update", "--disable-sync",
                                 "--allow-file-access-from-files",
                                 // A load that never settles (the embedded movie, on a busy
                                 // machine) is stopped and the page is dumped as it stands.
                                 "--timeout=20000", "--user-data-dir=" + profile.path()} +
                         extra + QStringList{QUrl::fromLocalFile(page).toString()});
      if (!chromium.waitForStarted())
        return {};
      const qint64 group = chromium.processId();

      const QDeadlineTimer deadline(90000);
      while (chromium.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        chromium.waitForReadyRead(200);
        out += chromium.readAllStandardOutput();
        if (done(out))
          break;
      }
      const bool running = chromium.state() != QProcess::NotRunning;
      // Helpers the browser started share its session and may outlive it.
      ::kill(-static_cast<pid_t>(group), SIGKILL);
      if (running)
        chromium.waitForFinished(10000);
      out += chromium.readAllStandardOutput();
    }
    return out;
  }
};
