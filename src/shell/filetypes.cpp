/*
 * Declares the application's eight file types. Each is filled into its global first and then
 * registered with the platform's registry.
 */
#include "shell/filetypes.h"

namespace FileTypes {

platform::FileType pImageJpeg;
platform::FileType pImageXMacpict;
platform::FileType pVideoQuicktime;
platform::FileType pImageXTiff;
platform::FileType pVideoMp4;
platform::FileType pImageXPng;
platform::FileType pImageGif;
platform::FileType pVideoXM4v;

namespace {

// The global is assigned before registering, so registerType is handed the stored property and not
// the local copy.
void declare(platform::FileType &property, const char *name, const char *extensions,
             const char *macType, const char *macCreator) {
  platform::FileType type;
  type.Name = QString::fromLatin1(name);
  type.Extensions = QString::fromLatin1(extensions);
  type.MacType = QString::fromLatin1(macType);
  type.MacCreator = QString::fromLatin1(macCreator);
  property = type;
  platform::FileTypeRegistry::registerType(property);
}

} // namespace

// Extensions are one semicolon-separated text per type, and the Mac type keeps its trailing blank,
// as in "M4V ".
void _Initialize() {
  declare(pImageJpeg, "image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw");
  declare(pImageXMacpict, "image/x-macpict", ".pict", "PICT", "text");
  declare(pVideoQuicktime, "video/quicktime", ".moov;.mov;.qt", "MooV", "TVOD");
  declare(pImageXTiff, "image/x-tiff", ".tif;.tiff", "TIFF", "ogle");
  declare(pVideoMp4, "video/mp4", ".mp4;.mpg4", "mpg4", "TVOD");
  declare(pImageXPng, "image/x-png", ".png", "PNGf", "ogle");
  declare(pImageGif, "image/gif", ".gif", "GIFf", "prvw");
  declare(pVideoXM4v, "video/x-m4v", ".m4v", "M4V ", "hook");
}

} // namespace FileTypes
