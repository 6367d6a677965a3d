#pragma once

#include "platform/base/folderitem.h"
#include "platform/dialogs.h"

// What a refused folder was to be imported as.
enum class ImportKind { Movie, Image };

// A movie or an image is a file. A folder whose name ends like one (chosen, or dropped on the
// composer) is refused with a message before the document records it: recorded as the movie,
// the export would copy the whole folder as the movie. True when the item was refused.
inline bool refuseFolder(const platform::FolderItem &item, ImportKind kind) {
  if (!item.Directory())
    return false;
  platform::MsgBox(kind == ImportKind::Movie
                       ? QStringLiteral("The folder \"%1\" can't be imported as a movie: a movie "
                                        "is a file.")
                             .arg(item.Name())
                       : QStringLiteral("The folder \"%1\" can't be imported as an image: an "
                                        "image is a file.")
                             .arg(item.Name()));
  return true;
}
