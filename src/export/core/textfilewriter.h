#pragma once

#include <QString>

#include <optional>

// The one way the page and the movie list reach the disk.
namespace exporter {

// What the user is shown when the writer fails at a step; the texts are the system's own.
inline constexpr char kStepCreateFile[] = "An error occured in line : f.MacCreator=d";
inline constexpr char kStepWriteText[] = "An error occured in line : o.writeline htmltext.text";

// Writes `text` as UTF-8 followed by one LF, replacing an existing file without a question. The
// old file is replaced only once the new one is whole on disk, so a failed export (a full disk)
// never leaves a half or empty page in its place. Returns the step message to report when the
// file cannot be created or written, nothing when it was written.
std::optional<QString> writeTextFile(const QString &path, const QString &text);

} // namespace exporter
