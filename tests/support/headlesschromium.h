#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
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

  // One address the page refers to, as Chromium resolves it.
  struct Reference {
    QString kind; // "img", "embed", "param NAME", "chain NAME" or "background"
    QUrl url;
  };

  // Every address the page refers to, as Chromium itself resolves it once the page's scripts
  // ran: the src of each img and embed, the value of each param that is an address (the movie's,
  // the href), the addresses inside the plug-in's chain and inline list, which the plug-in
  // resolves against the poster movie, and each element's computed background image. The page
  // is loaded in a frame of a probe page, whose script reads the frame's document.
  static QList<Reference> references(const QString &page) {
    QTemporaryDir probeFolder;
    const QString probe = probeFolder.filePath("probe.html");
    QFile file(probe);
    if (!file.open(QIODevice::WriteOnly))
      return {};
    file.write(QByteArray(R"(<html><body><pre id="out"></pre><iframe id="page" src=")") +
               QUrl::fromLocalFile(page).toEncoded() + QByteArray(R"js("></iframe>
<script>
window.onload = function () {
  var d = document.getElementById('page').contentDocument;
  var lines = [];
  var add = function (kind, url) { lines.push(kind + '\t' + url); };
  d.querySelectorAll('img').forEach(function (e) { add('img', e.src); });
  d.querySelectorAll('embed').forEach(function (e) { add('embed', e.src); });
  var movie = d.baseURI;
  d.querySelectorAll('param').forEach(function (e) {
    var name = e.getAttribute('name').toLowerCase();
    if (name == 'src') { movie = new URL(e.value, d.baseURI).href; }
    if (name == 'src' || name == 'href') { add('param ' + name, new URL(e.value, d.baseURI).href); }
  });
  d.querySelectorAll('param').forEach(function (e) {
    var name = e.getAttribute('name').toLowerCase();
    var inner = /^<([^<>]*)>T</.exec(e.value) || /<targetmovie>(.*)<\/targetmovie>/.exec(e.value);
    if (inner) { add('chain ' + name, new URL(inner[1], movie).href); }
  });
  d.querySelectorAll('*').forEach(function (e) {
    var image = /url\("(.*)"\)/.exec(d.defaultView.getComputedStyle(e).backgroundImage);
    if (image) { add('background', image[1]); }
  });
  document.getElementById('out').textContent = lines.join('\n');
};
</script></body></html>)js"));
    file.close();
    const QString dom = QString::fromUtf8(dumpDom(probe));
    const qsizetype start = dom.indexOf(QLatin1String("<pre id=\"out\">"));
    const qsizetype end = dom.indexOf(QLatin1String("</pre>"), start);
    if (start < 0 || end < 0)
      return {};
    QString text = dom.mid(start + 14, end - start - 14);
    text.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
    QList<Reference> found;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const qsizetype tab = line.indexOf(QLatin1Char('\t'));
      found.push_back({line.left(tab), QUrl(line.mid(tab + 1))});
    }
    return found;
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
