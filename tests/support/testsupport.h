#pragma once

#include "support/scripteddialogs.h"

#include <QString>
#include <QTemporaryDir>

#include <filesystem>

// Brings the application up the way the start-up does, without running the event loop,
// and takes it down again (windows, menus, preferences) when the test ends.
class RunningApp {
public:
  RunningApp();
  ~RunningApp();

  RunningApp(const RunningApp &) = delete;
  RunningApp &operator=(const RunningApp &) = delete;
};

// Lets posted events, paints and deferred deletions run.
void settle(int milliseconds = 0);

// The file of that name in the test's own preferences folder.
QString preferencesPath(const QString &name = QStringLiteral("KelvoryPrefs"));

// Writes a preferences file of the running version at `path`, so that a start greets with no
// "Preferences updated" box.
void writeCurrentPreferences(const QString &path);

// A folder of test data (tests/data/<relative>).
QString testData(const QString &relative);
