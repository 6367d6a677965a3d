#pragma once

#include <QString>

// The template folder an export takes its files from. The application's own is found by
// templateFolder from where the executable lies; tests and benchmarks, which run from folders of
// their own, point the export at the build's.
namespace exporter {

// The template folder "Wired". In an installed layout (the executable in <prefix>/bin with
// <prefix>/share/kelvory beside it) it lies in <prefix>/share/kelvory; otherwise, as in the
// build folder, it lies beside the executable.
QString templateFolder(const QString &applicationDirPath);

// The folder set for this run of the application, else the application's own.
QString currentTemplateFolder();

// Points the export at another template folder for the rest of the run; an empty folder returns
// to the application's own.
void setTemplateFolder(const QString &folder);

} // namespace exporter
