#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Opens a local page in headless Chromium, each run with a fresh profile and nothing that reaches
// out to the network on its own.
class HeadlessChromium {
public:
  static constexpr const char *kPhoneUserAgent =
      "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 "
      "(KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1";

  // The document after its scripts ran, as Chromium serialises it; empty when Chromium failed.
  static QByteArray DumpDom(const QString &page, const QString &userAgent = {}) {
    QStringList args{"--dump-dom"};
    if (!userAgent.isEmpty())
      args << "--user-agent=" + userAgent;
    return Run(args, page);
  }

  // Renders the page in a window of the given size into a PNG file; returns whether it was written.
  static bool Screenshot(const QString &page, const QString &png, int width, int height) {
    Run({"--screenshot=" + png, QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
         "--hide-scrollbars", "--force-device-scale-factor=1"},
        page);
    return QFile::exists(png);
  }

private:
  static QByteArray Run(const QStringList &extra, const QString &page) {
    QTemporaryDir profile;
    QProcess chromium;
    chromium.setProcessChannelMode(QProcess::SeparateChannels);
    chromium.start("/usr/bin/chromium",
                   QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                               "--no-first-run", "--disable-background-networking",
                               "--disable-component-update", "--disable-sync",
                               "--allow-file-access-from-files",
                               // A load that never settles (the embedded movie, on a busy machine) is
                               // stopped and the page is dumped as it stands.
                               "--timeout=20000", "--user-data-dir=" + profile.path()} +
                       extra + QStringList{QUrl::fromLocalFile(page).toString()});
    if (!chromium.waitForFinished(90000)) {
      chromium.kill();
      chromium.waitForFinished();
      return {};
    }
    return chromium.readAllStandardOutput();
  }
};
