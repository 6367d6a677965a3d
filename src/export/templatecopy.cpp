// The copies into "media": the embedding script from the template folder and the user's movie.
#include "composer/mainwin.h"
#include "export/exportnames.h"
#include "export/filecopy.h"
#include "export/mediafolder.h"
#include "export/runguard.h"

#include <QCoreApplication>

void MainWin::CopyExternalJS() {
  const platform::FolderItem wired = platform::FolderItem::fromPath(
      exporter::TemplateFolder(QCoreApplication::applicationDirPath()));
  const QString script = QStringLiteral("AC_QuickTime.js");
  CopyFileorFolder(wired.Child(script), exporter::MediaFolderOf(fpath).Child(script));
}

void MainWin::CopyFileorFolder(const platform::FolderItem &source,
                               const platform::FolderItem &destination) {
  // A copy that fails is not reported: the run goes on, as with every other file of the folder.
  exporter::CopyFileorFolder(source.AbsolutePath(), destination.AbsolutePath(),
                             [] { exporter::YieldDuringRun(); });
}
