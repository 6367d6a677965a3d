#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// The largest picture the application takes in, from a picture file or from a movie frame:
// 100 million pixels, 400 MB as a 32-bit picture. The composer holds the background and a copy
// of it while drawing, so anything larger would put the machine at risk for no page a browser
// could show anyway.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

inline bool fitsPictureLimit(qint64 width, qint64 height) {
  return width > 0 && height > 0 && width * height <= kMaxPicturePixels;
}

inline QString tooLargeReason(qint64 width, qint64 height) {
  return QStringLiteral("the picture is %1 x %2 pixels, more than the 100 million pixels "
                        "Kelvory can hold")
      .arg(width)
      .arg(height);
}

} // namespace platform
