/*
 * Checks that FileTypes::_Initialize registers exactly the eight declared types in the platform
 * registry, in declaration order. Each must carry its extension list and its four-byte type and
 * creator codes. The image and movie lists must resolve to five and three of those types. Each
 * test clears the registry first, so registrations from an earlier test cannot add to the count.
 */
#include "shell/filetypes.h"

#include <gtest/gtest.h>

namespace {

struct Declared {
  const char *name;
  const char *extensions;
  const char *macType;
  const char *macCreator;
};

// The declared types word for word, in the order of their declaration; the codes are four bytes,
// blanks included ("M4V ").
const Declared kDeclared[] = {
    {"image/jpeg", ".jfif;.jpe;.jpeg;.jpg", "JPEG", "prvw"},
    {"image/x-macpict", ".pict", "PICT", "text"},
    {"video/quicktime", ".moov;.mov;.qt", "MooV", "TVOD"},
    {"image/x-tiff", ".tif;.tiff", "TIFF", "ogle"},
    {"video/mp4", ".mp4;.mpg4", "mpg4", "TVOD"},
    {"image/x-png", ".png", "PNGf", "ogle"},
    {"image/gif", ".gif", "GIFf", "prvw"},
    {"video/x-m4v", ".m4v", "M4V ", "hook"},
};

TEST(FileTypes, DeclaresTheEightTypesWithTheirExtensionsAndCodes) {
  platform::FileTypeRegistry::clear();
  FileTypes::_Initialize();
  const std::vector<platform::FileType> &types = platform::FileTypeRegistry::types();
  ASSERT_EQ(types.size(), std::size(kDeclared));
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(types[i].Name, kDeclared[i].name) << i;
    EXPECT_EQ(types[i].Extensions, kDeclared[i].extensions) << kDeclared[i].name;
    EXPECT_EQ(types[i].MacType, kDeclared[i].macType) << kDeclared[i].name;
    EXPECT_EQ(types[i].MacCreator, kDeclared[i].macCreator) << kDeclared[i].name;
  }
  // The trailing blank of the code is kept, not trimmed.
  EXPECT_EQ(FileTypes::pVideoXM4v.MacType, "M4V ");
}

TEST(FileTypes, TheImageAndMovieListsNameOnlyDeclaredTypes) {
  platform::FileTypeRegistry::clear();
  FileTypes::_Initialize();
  EXPECT_EQ(platform::FileTypeRegistry::named(FileTypes::kImageTypes).size(), 5u);
  // named() finds only registered names, and five plus three covers all eight declared types.
  EXPECT_EQ(platform::FileTypeRegistry::named(FileTypes::kMovieTypes).size(), 3u);
}

} // namespace
