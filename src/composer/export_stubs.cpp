// Placeholders for the export methods of the composer until the export lands; the export
// work removes this file and its line in src/composer/CMakeLists.txt.
#include "composer/mainwin.h"

void MainWin::Export() {}
void MainWin::ExportMovie() {}
void MainWin::ExportImages() {}
QString MainWin::BuildHTML() { return {}; }
void MainWin::ExportHTML(const QString &) {}
void MainWin::CopyFileorFolder(const platform::FolderItem &, const platform::FolderItem &) {}
QString MainWin::CheckName(const QString &name) { return name; }
QString MainWin::BuildHTMLCSS() { return {}; }
void MainWin::ExportImagesCSS() {}
void MainWin::WiredCopyQTtrack() {}
QString MainWin::BuildEmbed() { return {}; }
void MainWin::CopyExternalJS() {}
void MainWin::BuildExportxml() {}
