#pragma once

#include <QString>

// The template folder an export takes its files from. The application's own is found by
// templateFolder (filecopy.h) from where the executable lies; tests and benchmarks, which run
// from folders of their own, point the export at the build's.
namespace exporter {

// The folder set for this run of the application, else the application's own.
QString currentTemplateFolder();

// Points the export at another template folder for the rest of the run; an empty folder returns
// to the application's own.
void setTemplateFolder(const QString &folder);

} // namespace exporter
