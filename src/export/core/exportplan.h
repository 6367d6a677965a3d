#pragma once

#include "export/core/exportinputs.h"
#include "platform/base/folderitem.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

// What an export is about to write, checked before it writes anything: a run that would lose the
// user's files or write over its own is refused whole, rather than stopped halfway.
namespace exporter {

// The template folder must hold the embedding script, since every page loads it; returns the
// message to show when it does not.
std::optional<QString> missingResources(const QString &templateFolder);

// The part a file of an export plays in the page it belongs to.
enum class FileRole {
  Picture, // a slice, the movie cell or the whole background
  Page,
  MovieList,
  Poster,
  Script,
  MovieCopy,
};

// One file the run writes, what it is in the user's words ("the poster movie"), and its part.
struct PlannedFile {
  QString path;
  QString what;
  FileRole role;
};

// Every file of a run, in the order the steps write them; the last one is the copy of the movie.
// `chosenPage` is the file chosen in the save dialog.
std::vector<PlannedFile> plannedFiles(const ExportInputs &in,
                                      const platform::FolderItem &chosenPage);

// The message to show when a planned file's name is longer, in bytes, than the disk of its
// folder takes (a copy of a movie whose name another disk took, a name made from it, or the page
// with its ".html"); nothing when every name fits. A folder not made yet is asked of the nearest
// folder above it. `pagePath` tells the page from the files named after the movie.
std::optional<QString> nameTooLong(const std::vector<PlannedFile> &planned, const QString &pagePath,
                                   const QString &movieFileName);

// A file the user imported, that the run reads and must leave as it is.
struct ImportedFile {
  QString path;
  bool movie = false; // the movie, else the picture
};

// Whether the file is a QuickTime movie with a sprite track, as every poster is; the QuickTime
// library lies outside this layer, so the run answers it.
using SpriteTrackTest = std::function<bool(const QString &path)>;

// The part an existing file played for the export that wrote it, where its name and its content
// leave no doubt; none where they do. A poster is a movie with a sprite track under a name
// ending in "_KVR.mov"; a picture a JPEG under a name ending in "_" and a cell's digit or
// "trailer", then ".jpg"; the movie list a "Quelm.xml" whose text is a movie list. Names are
// compared without regard to case, as a case-folding disk finds the file by either. The page and
// the copy of a movie are never told, since any file may be a movie; nor is the script, since the
// one name under which a run could write something else over it, the movie's, is refused as a
// clash of the run's own files.
std::optional<FileRole> earlierRole(const QString &path, const SpriteTrackTest &hasSpriteTrack);

// The message to show when two planned files share a path (or names that their folder's disk
// takes for one, differing only in the case of letters), when a planned file that already exists
// is one of the imported files (through whatever name, link or hard link), or when a planned file
// would replace a file that an earlier export wrote in another part (another page's poster under
// the movie's name). The copy of the movie may be the movie itself: a movie imported from the
// folder it is exported to is left in place; nor is it held to be in another part when the movie
// itself looks like that part, since the file may then be the copy an earlier export of the same
// movie left.
std::optional<QString> overwriteConflict(const std::vector<PlannedFile> &planned,
                                         const QString &movieCopyPath,
                                         const std::vector<ImportedFile> &imported,
                                         const SpriteTrackTest &hasSpriteTrack);

} // namespace exporter
