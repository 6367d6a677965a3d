#pragma once

#include <QString>
#include <QStringList>

// The start-up sequence, in the order the application relies on: file types, the
// application object with its menu bar, the menu handlers, the default window, then the
// event loop. Returns the exit status.
int _Main();

void _InitFileTypes();
void _NewAppInstance();
void _ApplicationAddMenuHandlers();
void _MakeDefaultView();
// Releases what the shell holds for the whole run.
void finalizeApplication();

// The steps run so far, by name, for whoever needs to see the order (tests).
const QStringList &startupSteps();
