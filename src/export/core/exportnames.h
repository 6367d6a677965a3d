#pragma once

#include "export/core/embedmode.h"

#include <QString>

// The naming rule of an export: which file names the run derives from the movie's name and from
// the page name the user chose. Kept free of windows so that tests can call it directly.
namespace exporter {

// Export names keep at most this many characters of the movie's name.
inline constexpr int kExportNameLength = 10;

// The folder beside the page that receives everything but the page.
inline constexpr char kMediaFolder[] = "media";

// The embedding script, taken from the template folder and copied into the media folder.
inline constexpr char kEmbeddingScript[] = "AC_QuickTime.js";

// The movie list written into the media folder when the page lists the movie outside itself.
inline constexpr char kMovieList[] = "Quelm.xml";

// The text before the first ".", the whole name when there is none, "" when the name starts with
// ".".
QString CheckName(const QString &name);

// CheckName of the movie file's name cut to kExportNameLength characters (code points, never
// half a surrogate pair), so that a name of non-ASCII letters is not cut by bytes.
QString exportName(const QString &movieFileName);

// The prefix of every image file of an export: the export name followed by "_".
QString ImageMovieName(const QString &exportName);

// The file of one slice of the table: the image prefix, the cell's number and ".jpg" (cell 5,
// the movie's cell, gives the picture behind the movie in both layouts).
QString sliceFileName(const QString &imageMovieName, int cell);

// The picture behind the movie, in both layouts: the movie cell's slice file.
QString movieCellFileName(const QString &imageMovieName);

// The whole background image of the style-sheet layout: the image prefix and "trailer.jpg".
QString backgroundFileName(const QString &imageMovieName);

// The poster movie's file name: the export name followed by "_KVR.mov".
QString QuelmMovieName(const QString &exportName);

// The sprite template of an embed mode: "url_int", "url_ext" or "url_start"; "" outside the
// three modes.
QString templateName(EmbedMode embedMode);

// The sprite template's file in the template folder: the template's name and ".mov".
QString templateFileName(const QString &templateName);

// The page's file name for the name chosen in the save dialog: "site.htm" gives "site.html".
QString pageFileName(const QString &chosenName);

} // namespace exporter
