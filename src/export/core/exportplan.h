#pragma once

#include "export/core/exportinputs.h"
#include "platform/base/folderitem.h"

#include <QString>

#include <optional>
#include <vector>

// What an export is about to write, checked before it writes anything: a run that would lose the
// user's files or write over its own is refused whole, rather than stopped halfway.
namespace exporter {

// The template folder must hold the embedding script, since every page loads it; returns the
// message to show when it does not.
std::optional<QString> missingResources(const QString &templateFolder);

// One file the run writes, and what it is in the user's words ("the poster movie").
struct PlannedFile {
  QString path;
  QString what;
};

// Every file of a run, in the order the steps write them; the last one is the copy of the movie.
// `chosenPage` is the file chosen in the save dialog.
std::vector<PlannedFile> plannedFiles(const ExportInputs &in,
                                      const platform::FolderItem &chosenPage);

// A file the user imported, that the run reads and must leave as it is.
struct ImportedFile {
  QString path;
  bool movie = false; // the movie, else the picture
};

// The message to show when two planned files share a path (or names that their folder's disk
// takes for one, differing only in the case of letters), or when a planned file that already
// exists is one of the imported files (through whatever name, link or hard link). The copy of the
// movie may be the movie itself: a movie imported from the folder it is exported to is left in
// place.
std::optional<QString> overwriteConflict(const std::vector<PlannedFile> &planned,
                                         const QString &movieCopyPath,
                                         const std::vector<ImportedFile> &imported);

} // namespace exporter
