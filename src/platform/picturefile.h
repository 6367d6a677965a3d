#pragma once

#include "platform/picturedata/picturedata.h"

#include <QString>

#include <filesystem>

namespace platform {

// Reads a JPEG, PNG, GIF, TIFF or PICT file (the kind is found from the contents, not from
// the name). A file that cannot be read, that is damaged, whose data ends before its picture
// does, or whose picture is larger than kMaxPicturePixels gives an error and a null picture,
// never a blank or half-blank one.
PictureFile readPictureFile(const std::filesystem::path &path);
// The same for a name in Qt's own encoding of file names.
PictureFile readPictureFile(const QString &path);

} // namespace platform
