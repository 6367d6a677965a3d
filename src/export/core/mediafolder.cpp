/*
 * Locates the media folder as a child of the page's own folder, and creates it when missing.
 */
#include "export/core/mediafolder.h"

#include "export/core/exportnames.h"

namespace exporter {

platform::FolderItem mediaFolderOf(const platform::FolderItem &page) {
  if (page.isNull())
    return {};
  return page.Parent().Child(QLatin1String(kMediaFolder));
}

platform::FolderItem ensureMediaFolder(const platform::FolderItem &page) {
  const platform::FolderItem media = mediaFolderOf(page);
  // A null page yields a null folder, which is returned without trying to create anything.
  if (!media.isNull() && !media.Exists())
    media.CreateAsFolder();
  return media;
}

} // namespace exporter
