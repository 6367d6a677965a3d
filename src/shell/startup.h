#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The start-up sequence, in the order the application relies on: file types, the
// application object with its menu bar, the menu handlers, the default window, then the
// event loop. Returns the exit status.
int _Main();
// The routines that _Main runs before the event loop, in their order. Tests bring the
// application up through it, so that they run the real sequence.
void runStartupRoutines();

void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
void _MakeDefaultView();
// Refers to the default window, the inspector, which makes and shows it. Handed over by the
// composer with the application object's handlers (composer/appevents.cpp): the shell includes
// no room's windows.
inline std::function<void()> openDefaultWindow;
// Releases what the shell holds for the whole run.
void finalizeApplication();

// The steps of the last start-up, by name, in the order they ran (tests look at it).
const QStringList &startupSteps();
