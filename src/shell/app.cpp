/*
 * Holds the registry of the current App and the parts of App that need no room. Closing writes the
 * preferences, versions come from build settings, and bundle questions are answered from the
 * executable's folder.
 */
#include "shell/app.h"

#include "buildinfo.h"
#include "platform/base/bundle.h"
#include "shell/norveasyprefs.h"

#include <QApplication>

#include <stdexcept>

namespace {
App *registered = nullptr;
}

App &app() {
  // Throws until setApp has registered an object; setApp(nullptr) makes it throw again.
  if (!registered)
    throw std::logic_error("The application object does not exist yet.");
  return *registered;
}

void setApp(App *instance) { registered = instance; }

App::App() = default;

void App::Event_Close() { NorvEasyPrefs::WritePrefsFile(); }

QString App::versionDigits(int major, int minor, int bug) {
  // No separators are added, so 1, 2, 3 gives "123" and 12, 3, 0 gives "1230".
  return QString::number(major) + QString::number(minor) + QString::number(bug);
}

int App::MajorVersion() const { return buildinfo::kMajorVersion; }
int App::MinorVersion() const { return buildinfo::kMinorVersion; }
int App::BugVersion() const { return buildinfo::kBugVersion; }
QString App::LongVersion() const { return QString::fromLatin1(buildinfo::kLongVersion); }
QString App::ShortVersion() const { return QString::fromLatin1(buildinfo::kShortVersion); }

void App::setMouseCursor(std::optional<QCursor> cursor) {
  // Only the override this object pushed is restored, so every setOverrideCursor is matched by one
  // restore and repeated calls never stack overrides.
  if (mouseCursor_)
    QApplication::restoreOverrideCursor();
  mouseCursor_ = std::move(cursor);
  if (mouseCursor_)
    QApplication::setOverrideCursor(*mouseCursor_);
}

bool App::IsBundleMBS() const {
  return platform::isBundleAt(QCoreApplication::applicationDirPath());
}

platform::FolderItem App::BundleResourceFolderMBS() const {
  return platform::bundleResourceFolderAt(QCoreApplication::applicationDirPath());
}
