/*
 * Finds the folder named by kMediaFolder beside a page file and creates it on demand; a null page
 * yields a null folder.
 */
#include "export/mediafolder.h"

#include "export/exportnames.h"

namespace exporter {

platform::FolderItem MediaFolderOf(const platform::FolderItem &page) {
  if (page.isNull())
    return {};
  return page.Parent().Child(QLatin1String(kMediaFolder));
}

platform::FolderItem EnsureMediaFolder(const platform::FolderItem &page) {
  const platform::FolderItem media = MediaFolderOf(page);
  // An existing folder is left as it is, and a null page gets nothing created.
  if (!media.isNull() && !media.Exists())
    media.CreateAsFolder();
  return media;
}

} // namespace exporter
