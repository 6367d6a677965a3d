#pragma once

#include "platform/picture.h"

#include <QCursor>

#include <optional>

namespace platform {

// The application's own resources, by number: pictures 168 and 169, cursors 168 to 170.
// A number that names nothing gives nothing.
std::optional<Picture> GetPicture(int number);
std::optional<QCursor> getCursor(int number);

// Reads a PNG picture (from a file or Qt's resources) without consulting the picture plugins:
// Qt reads a picture whose format it is not told by loading every picture plugin of the system
// to ask whether it knows it. A null image when it cannot be read.
QImage readPng(const QString &path);

} // namespace platform
