#include "about/updatewindow.h"

#include "about/makerhost.h"
#include "about/networksupport.h"
#include "platform/base/runsetting.h"
#include "platform/base/textnumber.h"
#include "platform/dialogs.h"
#include "platform/textstyle.h"
#include "shell/app.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

UpdateWindow &updateWindow() { return platform::windowInstance<UpdateWindow>(false); }

namespace {

platform::RunSetting<std::chrono::milliseconds> deadlineSetting;

// The value of a version field: the number at its start, 0 when it starts with none.
double fieldValue(const QString &field) { return platform::leadingNumber(field).value_or(0.0); }

// A version the comparison can read: its first field starts with a number. An error page, a
// captive portal's welcome or garbage has none, and must not pass for a feed naming 0.0.0.
bool isFeedVersion(const QString &version) {
  return platform::leadingNumber(version.section(QLatin1Char('.'), 0, 0)).has_value();
}

// The download address comes from the network: only a web address may reach the browser,
// never a local file or another program's scheme.
bool isWebAddress(const QString &address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

} // namespace

std::chrono::milliseconds updateCheckDeadline() {
  return deadlineSetting.valueOr([] { return HTTPSocket::kDefaultDeadline; });
}

void setUpdateCheckDeadline(std::chrono::milliseconds deadline) { deadlineSetting.set(deadline); }

UpdateWindow::hpSocket::hpSocket(platform::Window *window) : HTTPSocket(window) {
  _SetWindow(window);
}

UpdateWindow::UpdateWindow() {
  setObjectName(QStringLiteral("UpdateWindow"));
  Layout();
  CreateControls();
  AddMenuHandlers();
}

void UpdateWindow::Layout() {
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Check for updates ..."));
  setFixedContentSize(383, 114);
}

void UpdateWindow::CreateControls() { _CreateControls0(); }

void UpdateWindow::_CreateControls0() {
  QWidget *parent = content();

  StaticText1 = new QLabel(QStringLiteral("Checking for updates ..."), parent);
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setGeometry(20, 19, 215, 20);
  StaticText1->setFont(platform::systemFont(12));
  StaticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  platform::setTextColor(StaticText1, Qt::black);

  ProgressBar1 = new QProgressBar(parent);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setGeometry(20, 51, 341, 12);
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);

  PushButton1 = new QPushButton(QStringLiteral("Cancel"), parent);
  PushButton1->setObjectName(QStringLiteral("PushButton1"));
  PushButton1->setGeometry(292, 80, 69, 20);
  PushButton1->setFont(platform::systemFont(12));
  PushButton1->setAutoDefault(false);
  PushButton1->setDefault(false);

  hp = new hpSocket(this);
  hp->setObjectName(QStringLiteral("hp"));

  connect(PushButton1, &QPushButton::clicked, this, &UpdateWindow::PushButton1_Action);
  hp->PageReceived = [this](const QString &url, int httpStatus,
                            const HTTPSocket::InternetHeaders &headers, const QString &content) {
    hp_PageReceived(url, httpStatus, headers, content);
  };
  hp->Error = [this](int code) { hp_Error(code); };
}

void UpdateWindow::AddMenuHandlers() {}

void UpdateWindow::Event_Open() {
  // The request needs the network module, loaded now if it is not yet. Without it the check
  // ends as a failed request does: from the event loop, once the window is up, so that the
  // command that opened the window does not show it again after it closed.
  QString reason;
  if (!networkSupport(&reason)) {
    QTimer::singleShot(0, this, [this, reason] {
      if (isClosed())
        return;
      platform::MsgBox(networkSupportFailure(reason));
      close();
    });
    return;
  }
  // A maximum of 0 turns the bar into a busy indicator; the request gives no progress.
  ProgressBar1->setMaximum(0);
  hp->setDeadline(updateCheckDeadline());
  hp->Get(makerAddress(QStringLiteral("/kelvory/kelvory.xml")));
}

void UpdateWindow::Event_Close() {
  // An answer that arrives after the window closed must change nothing.
  hp->Close();
}

void UpdateWindow::PushButton1_Action() { close(); }

void UpdateWindow::hp_PageReceived(const QString &, int httpStatus,
                                   const HTTPSocket::InternetHeaders &, const QString &content) {
  if (isClosed())
    return;
  // Only a successful answer can be the feed: an error page is a failure, whatever it says.
  if (httpStatus < 200 || httpStatus > 299) {
    hp_Error(httpStatus);
    return;
  }
  if (content.isEmpty()) {
    close();
    return;
  }

  const QString version = returnValue(content, QStringLiteral("CurrentVersion"));
  if (!isFeedVersion(version)) {
    hp_Error(kNotTheFeed);
    return;
  }
  const QString description = returnValue(content, QStringLiteral("Description"));
  const bool free = returnValue(content, QStringLiteral("Free")) == QLatin1String("Yes");
  const QString url = returnValue(content, QStringLiteral("DownloadURLOSX"));

  ProgressBar1->setVisible(false);

  if (isCurrentVersion(version, app().MajorVersion(), app().MinorVersion(), app().BugVersion())) {
    StaticText1->setText(QStringLiteral("This version is current."));
    // Drawn now, so that it shows behind the message box.
    StaticText1->repaint();
    platform::MsgBox(QStringLiteral("You are using the current version. No update is available."));
    close();
  } else {
    askUpgrade(version, description, url, free);
  }
}

void UpdateWindow::hp_Error(int code) {
  if (isClosed())
    return;
  QApplication::beep();
  platform::MsgBox(
      QStringLiteral(
          "There was a communication error with the website. Please try again later. (Code: ") +
      QString::number(code) + QStringLiteral(")"));
  close();
}

QString UpdateWindow::startTag(const QString &name) {
  return QStringLiteral("<") + name + QStringLiteral(">");
}

QString UpdateWindow::endTag(const QString &name) {
  return QStringLiteral("</") + name + QStringLiteral(">");
}

QString UpdateWindow::returnValue(const QString &content, const QString &name) {
  const QString opening = startTag(name);
  const qsizetype open = content.indexOf(opening);
  if (open < 0)
    return {};
  const qsizetype start = open + opening.size();
  const qsizetype end = content.indexOf(endTag(name), start);
  if (end < 0)
    return {};
  return content.mid(start, end - start);
}

bool UpdateWindow::isCurrentVersion(const QString &version, int major, int minor, int bug) {
  // A field past the last one is empty and so counts as 0: "1.2" names 1.2.0.
  const QStringList fields = version.split(QLatin1Char('.'));
  const auto field = [&](int k) { return k < fields.size() ? fieldValue(fields.at(k)) : 0.0; };
  return field(0) == major && field(1) == minor && field(2) == bug;
}

void UpdateWindow::askUpgrade(const QString &version, const QString &description,
                              const QString &url, bool free) {
  platform::MessageDialog d;
  d.title = QStringLiteral("New version available!");
  d.message = QStringLiteral("Version ") + version + QStringLiteral(" is now available. ") +
              QStringLiteral("(You are using version ") + app().ShortVersion() +
              QStringLiteral(".) ") +
              (free ? QStringLiteral("This is a free upgrade. ")
                    : QStringLiteral("This is a paid upgrade. ")) +
              QStringLiteral("Would you like to automatically download ") +
              (free ? QStringLiteral("this update (using your web browser)?")
                    : QStringLiteral("the trial version (using your web browser)?"));
  d.explanation = description;
  d.cancelButton = {QStringLiteral("Cancel"), true};
  d.alternateActionButton = {QStringLiteral("Go to Website"), true};
  d.icon = 3;

  switch (platform::dialogs().showModal(d)) {
  case platform::DialogButton::Action:
    if (isWebAddress(url))
      platform::dialogs().openUrl(url);
    else
      platform::MsgBox(
          QStringLiteral("The download address given by the website is not a web address "
                         "(http or https), so it was not opened."));
    break;
  case platform::DialogButton::Alternate:
    platform::dialogs().openUrl(makerAddress(QStringLiteral("/kelvory")));
    break;
  case platform::DialogButton::Cancel: break;
  }
  close();
}
