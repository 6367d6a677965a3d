#pragma once

#include "platform/picture.h"

#include <QCursor>

#include <optional>

namespace platform {

// The application's own resources, by number: pictures 168 and 169, cursors 168 to 170.
// A number that names nothing gives nothing.
std::optional<Picture> GetPicture(int number);
std::optional<QCursor> getCursor(int number);

} // namespace platform
