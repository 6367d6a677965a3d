#pragma once

// A disk that takes names differing only in the case of their letters for one name, as a FAT
// memory stick does: a small FAT image (mkfs.vfat) mounted over a folder for as long as the object
// lives, by the kernel where it has FAT and otherwise through FUSE (fusefat). Mounting needs root,
// as the tests run here and in CI; where no way to mount is open the test skips, and where one is
// open but fails the test fails. No Qt, like the small disk.
#include "support/systemcommand.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

class FoldingDisk {
public:
  enum class State { Mounted, Impossible, Failed };

  explicit FoldingDisk(std::filesystem::path over, std::size_t bytes = std::size_t(32) << 20)
      : over_(std::move(over)) {
    if (::geteuid() != 0) {
      settle(State::Impossible, "mounting a disk needs root");
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvory-fat-XXXXXX");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
      settle(State::Failed, "no room for the disk's image");
      return;
    }
    image_ = pattern;
    const bool sized = ::ftruncate(fd, off_t(bytes)) == 0;
    ::close(fd);
    if (!sized || systemcommand::run({"mkfs.vfat", image_.string()}) != 0) {
      settle(State::Failed, "mkfs.vfat cannot make the disk (is dosfstools installed?)");
      return;
    }
    if (systemcommand::run(
            {"mount", "-t", "vfat", "-o", "loop", image_.string(), over_.string()}) == 0) {
      settle(State::Mounted, "");
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      settle(State::Impossible, "the kernel mounts no FAT disk and offers no FUSE");
      return;
    }
    if (systemcommand::run({"fusefat", "-o", "rw+", image_.string(), over_.string()}) == 0)
      settle(State::Mounted, "");
    else
      settle(State::Failed, "fusefat cannot mount the disk (is fusefat installed?)");
  }
  ~FoldingDisk() {
    if (state_ == State::Mounted)
      ::umount2(over_.c_str(), MNT_DETACH);
    if (!image_.empty())
      ::unlink(image_.c_str());
  }
  FoldingDisk(const FoldingDisk &) = delete;
  FoldingDisk &operator=(const FoldingDisk &) = delete;

  State state() const { return state_; }
  const std::string &whyNot() const { return whyNot_; }

private:
  void settle(State state, std::string whyNot) {
    state_ = state;
    whyNot_ = std::move(whyNot);
  }

  std::filesystem::path over_;
  std::filesystem::path image_;
  State state_ = State::Failed;
  std::string whyNot_;
};

// Skips the test where no disk can be mounted, and fails it where mounting one failed.
#define KELVORY_REQUIRE_FOLDING_DISK(disk)                                                         \
  do {                                                                                             \
    if ((disk).state() == FoldingDisk::State::Impossible)                                          \
      GTEST_SKIP() << "no FAT disk can be mounted here: " << (disk).whyNot();                      \
    ASSERT_EQ((disk).state(), FoldingDisk::State::Mounted) << (disk).whyNot();                     \
  } while (false)
