#pragma once

#include <QString>

// The naming rule of an export: which file names the run derives from the movie's name and from
// the page name the user chose. Kept free of windows so that tests can call it directly.
namespace exporter {

// Export names keep at most this many characters of the movie's name.
inline constexpr int kExportNameLength = 10;

// The folder beside the page that receives everything but the page.
inline constexpr char kMediaFolder[] = "media";

// The text before the first ".", the whole name when there is none, "" when the name starts with
// ".".
QString CheckName(const QString &name);

// CheckName of the movie file's name cut to kExportNameLength characters (code points, never
// half a surrogate pair), so that a name of non-ASCII letters is not cut by bytes.
QString exportName(const QString &movieFileName);

// The prefix of every image file of an export: the export name followed by "_".
QString ImageMovieName(const QString &exportName);

// The poster movie's file name: the export name followed by "_KVR.mov".
QString QuelmMovieName(const QString &exportName);

// The sprite template of an embed mode: 0 "url_int", 1 "url_ext", 2 "url_start", else "".
QString templateName(int embedMode);

// The page's file name for the name chosen in the save dialog: "site.htm" gives "site.html".
QString pageFileName(const QString &chosenName);

} // namespace exporter
