/*
 * Tests platform::AtomicFile, which is used as open, then write, then commit, the order writeWhole
 * keeps. A test passes only if the target ends up either wholly replaced or exactly as it was,
 * with no temporary file left beside it. Each test works in a folder of its own, made by Folder,
 * or on a SmallDisk. Helpers from support fill the disk, make the flush or close fail, or switch
 * the user. After each run the folder's entries are listed, so any leftover temporary name fails
 * the test.
 */
#include "platform/atomicfile/atomicfile.h"
#include "support/asnobody.h"
#include "support/flushfailure.h"
#include "support/smalldisk.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::AtomicFile;

// Keeps the permission bits together with setuid, setgid and sticky, and drops the file type. The
// result of stat is not checked, so a missing path reads as 0 from the zeroed struct.
mode_t modeOf(const fs::path &path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

// A fresh folder of the test's own.
class Folder {
public:
  // mkdtemp replaces the six X's in place with a unique suffix and creates the folder. That is why
  // the pattern is kept in a writable std::string.
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "kelvory-atomic-XXXXXX");
    path_ = ::mkdtemp(pattern.data());
  }
  // Uses the error_code overload, so a failed removal cannot throw out of the destructor.
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string &name) const { return path_ / name; }
  const fs::path &path() const { return path_; }

private:
  fs::path path_;
};

// The && chain short-circuits: write is not tried after a failed open, and commit is not tried
// after a failed write.
bool writeWhole(AtomicFile &file, const std::string &bytes) {
  return file.open() && file.write(bytes) && file.commit();
}

// The old content is longer than the new. Reading "new" back therefore proves the file was
// replaced and not overwritten in place, which would leave a tail of the old text.
TEST(AtomicFile, ReplacesTheOldFileWholeAndLeavesNothingBeside) {
  Folder folder;
  writeFile(folder / "page.html",
            "an older and much longer page that must not leave a tail behind");
  AtomicFile file(folder / "page.html");
  ASSERT_TRUE(writeWhole(file, "new"));
  EXPECT_EQ(file.error(), 0);
  EXPECT_EQ(readFile(folder / "page.html"), "new");
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"page.html"});
}

// The file goes out of scope without commit. The old content must stay, and the temporary file
// that open made must be gone.
TEST(AtomicFile, DroppedBeforeCommitLeavesTheOldFileAndNoTrace) {
  Folder folder;
  writeFile(folder / "KelvoryPrefs", "old");
  {
    AtomicFile file(folder / "KelvoryPrefs");
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("half of the new"));
  }
  EXPECT_EQ(readFile(folder / "KelvoryPrefs"), "old");
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"KelvoryPrefs"});
}

// The relative link in the folder points into dotfiles. After the commit the link itself must
// remain, the file it points to must hold the new content, and nothing may be left beside that
// file.
TEST(AtomicFile, ALinkStaysALinkAndItsFileIsReplaced) {
  Folder folder;
  fs::create_directory(folder / "dotfiles");
  writeFile(folder / "dotfiles/KelvoryPrefs", "old");
  fs::create_symlink("dotfiles/KelvoryPrefs", folder / "KelvoryPrefs");
  AtomicFile file(folder / "KelvoryPrefs");
  ASSERT_TRUE(writeWhole(file, "new"));
  EXPECT_TRUE(fs::is_symlink(folder / "KelvoryPrefs"));
  EXPECT_EQ(readFile(folder / "dotfiles/KelvoryPrefs"), "new");
  EXPECT_EQ(entries(folder / "dotfiles"), std::vector<std::string>{"KelvoryPrefs"});
}

// A target named as long as the disk takes is written, and so is one whose old file is replaced:
// the temporary name beside it keeps only the start of the target's, cut between two characters.
TEST(AtomicFile, TakesTheLongestNamesTheDiskTakes) {
  Folder folder;
  // Reads the longest file name this folder's filesystem takes. More than 32 is required, so that
  // both long names are longer than the 24 bytes a temporary name keeps.
  const long most = ::pathconf(folder.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(most, 32);
  const std::string ascii(std::size_t(most), 'n');
  // 23 bytes, then two-byte letters to the limit: the 24th byte is the first half of one.
  std::string letters(23, 'l');
  while (letters.size() + 2 <= std::size_t(most))
    letters += "\xC3\xA9";
  const struct {
    std::string name;
    std::size_t kept; // bytes of the name in the temporary one
  } cases[] = {{ascii, 24}, {letters, 23}, {"index.html", 10}};
  for (const auto &c : cases) {
    // The first round creates the target, and the second round replaces the file the first one
    // wrote.
    for (const char *content : {"first", "second"}) {
      AtomicFile file(folder / c.name);
      ASSERT_TRUE(file.open()) << file.errorText();
      const std::vector<std::string> during = entries(folder.path());
      // In the first round the folder holds only the temporary, so front and back are the same
      // entry. In the second round the temporary is whichever entry is not the target.
      const std::string temporary = during.front() == c.name ? during.back() : during.front();
      EXPECT_EQ(temporary.size(), c.kept + 8) << temporary;
      EXPECT_EQ(temporary.substr(0, c.kept + 2), "." + c.name.substr(0, c.kept) + ".");
      ASSERT_TRUE(file.write(content) && file.commit()) << file.errorText();
      EXPECT_EQ(readFile(folder / c.name), content);
      EXPECT_EQ(entries(folder.path()), std::vector<std::string>{c.name});
    }
    // Removes the target, so the next name's first round again starts with no file to replace.
    fs::remove(folder / c.name);
  }
}

// The permissions the finished file ends with.
struct ModeCase {
  const char *description;
  // When this is empty there is no old file, and the commit creates the file.
  std::optional<mode_t> oldFile; // the file replaced, with these permissions; none: a new file
  mode_t creationMask;
  std::optional<mode_t> asked; // setPermissions
  mode_t expected;
};
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.description; }

class AtomicFileModes : public ::testing::TestWithParam<ModeCase> {};

// The umask is process-wide. It is set before the AtomicFile is made and put back before the
// assertion, so a failed write cannot leave the changed mask for later tests. Worked cases: 0666 &
// ~022 = 0644, 0666 & ~077 = 0600, an old 0640 survives a 022 mask, and setPermissions(0755)
// overrides an old 0644.
TEST_P(AtomicFileModes, AreTheOldFilesOrANewFilesUnlessAsked) {
  const ModeCase &c = GetParam();
  Folder folder;
  const fs::path path = folder / "index.html";
  if (c.oldFile) {
    writeFile(path, "old");
    ::chmod(path.c_str(), *c.oldFile);
  }
  const mode_t previousMask = ::umask(c.creationMask);
  AtomicFile file(path);
  if (c.asked)
    file.setPermissions(*c.asked);
  const bool written = writeWhole(file, "new");
  ::umask(previousMask);
  ASSERT_TRUE(written) << c.description;
  EXPECT_EQ(modeOf(path), c.expected) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileModes,
    ::testing::Values(
        ModeCase{"a new file, mask 022", std::nullopt, 022, std::nullopt, 0644},
        ModeCase{"a new file, mask 077", std::nullopt, 077, std::nullopt, 0600},
        ModeCase{"the old file's permissions", 0640, 022, std::nullopt, 0640},
        ModeCase{"asked for", 0644, 022, 0755, 0755}));
// clang-format on

// A disk that fills up while the new file is written.
struct FullDiskCase {
  const char *description;
  // Bytes left free on the disk after it is filled.
  std::size_t leftFree;
};
void PrintTo(const FullDiskCase &c, std::ostream *os) { *os << c.description; }

class AtomicFileOnAFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(AtomicFileOnAFullDisk, FailsWithNoSpaceAndKeepsTheOldFile) {
  const FullDiskCase &c = GetParam();
  // The disk is 1 MiB and holds a 2300-byte old file. The 64 KiB written fits in neither 0 nor 16
  // KiB of free space, so the write must fail with ENOSPC while the old file and the entry list
  // stay as they were.
  SmallDisk disk(1 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const std::string old(2300, 'o');
  writeFile(disk / "index.html", old);
  disk.fill(c.leftFree);

  AtomicFile file(disk / "index.html");
  const bool written = writeWhole(file, std::string(64 * 1024, 'n'));
  EXPECT_FALSE(written) << c.description;
  EXPECT_EQ(file.error(), ENOSPC) << c.description;
  EXPECT_EQ(file.errorText(), "No space left on device");
  EXPECT_EQ(readFile(disk / "index.html"), old) << c.description;
  EXPECT_EQ(entries(disk.path()), std::vector<std::string>{"index.html"}) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileOnAFullDisk,
    ::testing::Values(
        FullDiskCase{"no block left", 0},
        FullDiskCase{"room for a part of it", 16 * 1024}));
// clang-format on

// A disk that takes the writes and reports their failure only at the flush or the close.
struct FlushCase {
  const char *description;
  FlushFailure::Step step;
};
void PrintTo(const FlushCase &c, std::ostream *os) { *os << c.description; }

class AtomicFileFailingAtTheEnd : public ::testing::TestWithParam<FlushCase> {};

// The second argument is the prefix of the temporary name, ".clip_KVR.mov.", in the form checked
// in the long-names test. Exactly one failing call must be counted, and the failing scope ends
// before the old file is read back.
TEST_P(AtomicFileFailingAtTheEnd, FailsWithTheErrorAndKeepsTheOldFile) {
  const FlushCase &c = GetParam();
  Folder folder;
  writeFile(folder / "clip_KVR.mov", "old");
  AtomicFile file(folder / "clip_KVR.mov");
  bool written = true;
  {
    const FlushFailure failing(c.step, ".clip_KVR.mov.");
    written = writeWhole(file, "new");
    EXPECT_EQ(failing.failures(), 1) << c.description;
  }
  EXPECT_FALSE(written) << c.description;
  EXPECT_EQ(file.error(), EIO) << c.description;
  EXPECT_EQ(file.errorText(), "Input/output error");
  EXPECT_EQ(readFile(folder / "clip_KVR.mov"), "old") << c.description;
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"clip_KVR.mov"}) << c.description;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileFailingAtTheEnd,
    ::testing::Values(
        FlushCase{"flush", FlushFailure::Step::Flush},
        FlushCase{"close", FlushFailure::Step::Close}));
// clang-format on

// A file the user may not write, in a folder that takes new files.
struct ReadOnlyCase {
  AtomicFile::ReadOnlyTarget policy;
  // Whether the new content is expected to replace the old.
  bool replaced;
};
void PrintTo(const ReadOnlyCase &c, std::ostream *os) {
  *os << (c.policy == AtomicFile::ReadOnlyTarget::Keep ? "kept" : "replaced");
}

class AtomicFileReadOnlyTarget : public ::testing::TestWithParam<ReadOnlyCase> {};

// The folder is 0777, so any user may create files in it, while the file itself is 0444. Keep
// refuses with EACCES and leaves "old". Replace can succeed because renaming over a file needs
// write permission on the folder, not on the file.
TEST_P(AtomicFileReadOnlyTarget, IsKeptOrReplacedAsAsked) {
  const ReadOnlyCase &c = GetParam();
  Folder folder;
  ::chmod(folder.path().c_str(), 0777);
  writeFile(folder / "clip.mov", "old");
  ::chmod((folder / "clip.mov").c_str(), 0444);
  bool written = false;
  {
    // The write runs inside AsNobody's scope. The checks run after that scope ends, and Folder
    // removes the folder only after that.
    const AsNobody nobody;
    AtomicFile file(folder / "clip.mov", c.policy);
    written = writeWhole(file, "new");
    if (!c.replaced)
      EXPECT_EQ(file.error(), EACCES);
  }
  EXPECT_EQ(written, c.replaced);
  EXPECT_EQ(readFile(folder / "clip.mov"), c.replaced ? "new" : "old");
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"clip.mov"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileReadOnlyTarget,
    ::testing::Values(
        ReadOnlyCase{AtomicFile::ReadOnlyTarget::Keep, false},
        ReadOnlyCase{AtomicFile::ReadOnlyTarget::Replace, true}));
// clang-format on

} // namespace
