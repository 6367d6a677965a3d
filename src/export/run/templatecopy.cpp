// The copies into "media": the embedding script from the template folder and the user's movie.
#include "composer/mainwin.h"
#include "export/core/exportnames.h"
#include "export/core/filecopy.h"
#include "export/core/mediafolder.h"
#include "export/core/templatefolder.h"
#include "export/run/runguard.h"
#include "platform/dialogs.h"

void MainWin::CopyExternalJS() {
  const platform::FolderItem wired =
      platform::FolderItem::fromPath(exporter::currentTemplateFolder());
  const QString script = QLatin1String(exporter::kEmbeddingScript);
  CopyFileorFolder(wired.Child(script), exporter::mediaFolderOf(fpath).Child(script));
}

void MainWin::CopyFileorFolder(const platform::FolderItem &source,
                               const platform::FolderItem &destination) {
  // A copy that fails leaves any earlier copy as it was; the user hears of it, as of a page that
  // could not be written, and the run goes on.
  QString reason;
  const auto yield = [] { exporter::yieldDuringRun(); };
  // A file goes by the bytes of its name, which need not be UTF-8: its name as text may lead
  // nowhere.
  const bool copied = source.Directory()
                          ? exporter::CopyFileorFolder(source.AbsolutePath(),
                                                       destination.AbsolutePath(), yield, &reason)
                          : exporter::copyFileTo(source.path(), destination.path(), yield, &reason);
  if (!copied)
    platform::MsgBox(exporter::uncopiedText(source.Name(), destination.AbsolutePath(), reason));
}
