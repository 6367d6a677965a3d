#pragma once

#include "platform/filetypes.h"

// The five kinds of image and three kinds of movie that the application accepts.
namespace FileTypes {

inline const QString kImageTypes =
    QStringLiteral("image/x-tiff;image/x-macpict;image/jpeg;image/gif;image/x-png");
inline const QString kMovieTypes = QStringLiteral("video/quicktime;video/mp4;video/x-m4v");

// Declares the eight types; a second call changes nothing.
void _Initialize();

extern platform::FileType pImageJpeg;
extern platform::FileType pImageXMacpict;
extern platform::FileType pVideoQuicktime;
extern platform::FileType pImageXTiff;
extern platform::FileType pVideoMp4;
extern platform::FileType pImageXPng;
extern platform::FileType pImageGif;
extern platform::FileType pVideoXM4v;

} // namespace FileTypes
