#include "shell/app.h"

#include "about/aboutboxwin.h"
#include "about/updatewindow.h"
#include "buildinfo.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/dialogs.h"
#include "platform/window.h"
#include "shell/menu.h"
#include "shell/norveasyprefs.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <stdexcept>

namespace {
App *registered = nullptr;
}

App &app() {
  if (!registered)
    throw std::logic_error("The application object does not exist yet.");
  return *registered;
}

bool hasApp() { return registered != nullptr; }

void setApp(App *instance) { registered = instance; }

App::App() = default;

void App::Event_Open() {
  using namespace NorvEasyPrefs;
  InitPrefFile(QStringLiteral("KelvoryPrefs"));
  const QString digits = VersionDigits(MajorVersion(), MinorVersion(), BugVersion());
  if (GetPrefString(QStringLiteral("PrefVersion"), QStringLiteral("0")) != digits) {
    // The entries in memory survive the renewal; the new file receives them at quit.
    SetPrefString(QStringLiteral("PrefVersion"), digits);
    platform::MsgBox(QStringLiteral("Preferences updated"));
    DeletePrefFile(QStringLiteral("KelvoryPrefs"));
    InitPrefFile(QStringLiteral("KelvoryPrefs"));
  }
  MyImgfromMovie = GetPrefBoolean(QStringLiteral("imgfromMovie"), false);
  setMouseCursor(std::nullopt);
  windowInfo().version->setText(LongVersion());
}

void App::Event_Close() { NorvEasyPrefs::WritePrefsFile(); }

void App::Event_EnableMenuItems() {
  aboutbox()->setEnabled(true);
  FileImportImage()->setEnabled(true);
  // Once quitting has begun the composer may already be gone, and asking for it would build a
  // new one that nothing closes; Export has no use by then.
  if (platform::isQuitting())
    return;
  MainWin &composer = mainWin();
  if (!composer.MovieSource.isNull() && !composer.ImageSource.isNull())
    ExportMenuItem()->setEnabled(true);
}

bool App::_aboutbox_Action() {
  aboutBoxWin().show();
  return false;
}

bool App::_Export_Action() {
  mainWin().Export();
  return false;
}

bool App::_updates_Action() {
  updateWindow().show();
  return false;
}

QString App::colorashexa(quint32 c) {
  const auto twoDigits = [](quint32 channel) {
    QString text = QString::number(channel, 16).toUpper();
    if (text.size() == 1)
      text.prepend(u'0');
    return text;
  };
  return twoDigits((c >> 16) & 255) + twoDigits((c >> 8) & 255) + twoDigits(c & 255);
}

QString App::VersionDigits(int major, int minor, int bug) {
  return QString::number(major) + QString::number(minor) + QString::number(bug);
}

int App::MajorVersion() const { return buildinfo::kMajorVersion; }
int App::MinorVersion() const { return buildinfo::kMinorVersion; }
int App::BugVersion() const { return buildinfo::kBugVersion; }
QString App::LongVersion() const { return QString::fromLatin1(buildinfo::kLongVersion); }
QString App::ShortVersion() const { return QString::fromLatin1(buildinfo::kShortVersion); }

void App::setMouseCursor(std::optional<QCursor> cursor) {
  if (mouseCursor_)
    QApplication::restoreOverrideCursor();
  mouseCursor_ = std::move(cursor);
  if (mouseCursor_)
    QApplication::setOverrideCursor(*mouseCursor_);
}

bool App::IsBundleMBS() const { return IsBundleAt(QCoreApplication::applicationDirPath()); }

platform::FolderItem App::BundleResourceFolderMBS() const {
  return BundleResourceFolderAt(QCoreApplication::applicationDirPath());
}

bool App::IsBundleAt(const QString &executableFolder) {
  return QDir(executableFolder).dirName() == QStringLiteral("bin") &&
         BundleResourceFolderAt(executableFolder).Directory();
}

platform::FolderItem App::BundleResourceFolderAt(const QString &executableFolder) {
  return platform::FolderItem::fromPath(QDir::cleanPath(
      QDir(executableFolder)
          .filePath(QStringLiteral("../") + QString::fromLatin1(buildinfo::kShareDir))));
}
