#pragma once

// A read-only disk that holds one file under a name one byte longer than ext4 and tmpfs take: a
// squashfs image (mksquashfs, whose names may have 256 bytes) mounted over a folder for as long as
// the object lives, as a disc image would be. No copy of its file on an ordinary disk can keep the
// file's name. Mounting needs root, as the tests run here and in CI; where no way to mount is open
// the test skips, and where one is open but fails the test fails. No Qt, like the other disks.
#include "support/systemcommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

class LongNameDisk {
public:
  enum class State { Mounted, Impossible, Failed };

  // The longest name the disk takes.
  static constexpr std::size_t kLongestName = 256;

  // `name` on the disk holds the bytes of the file `content`.
  LongNameDisk(std::filesystem::path over, const std::string &name,
               const std::filesystem::path &content)
      : over_(std::move(over)) {
    if (::geteuid() != 0) {
      settle(State::Impossible, "mounting a disk needs root");
      return;
    }
    if (!knownToTheKernel("squashfs")) {
      settle(State::Impossible, "the kernel mounts no squashfs disk");
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "kelvory-long-XXXXXX");
    if (!::mkdtemp(pattern.data())) {
      settle(State::Failed, "no room for the disk's image");
      return;
    }
    work_ = pattern;
    std::filesystem::create_directory(work_ / "empty");
    // A pseudo file: its name is given here, since no ordinary disk could hold it under that name.
    const std::string pseudo = name + " f 444 0 0 cat " + content.string();
    if (systemcommand::run({"mksquashfs", (work_ / "empty").string(), (work_ / "disk").string(),
                            "-noappend", "-quiet", "-no-progress", "-p", pseudo}) != 0) {
      settle(State::Failed, "mksquashfs cannot make the disk (is squashfs-tools installed?)");
      return;
    }
    if (systemcommand::run({"mount", "-t", "squashfs", "-o", "loop,ro", (work_ / "disk").string(),
                            over_.string()}) != 0) {
      settle(State::Failed, "the squashfs disk cannot be mounted");
      return;
    }
    settle(State::Mounted, "");
  }
  ~LongNameDisk() {
    if (state_ == State::Mounted)
      ::umount2(over_.c_str(), MNT_DETACH);
    if (!work_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(work_, ignored);
    }
  }
  LongNameDisk(const LongNameDisk &) = delete;
  LongNameDisk &operator=(const LongNameDisk &) = delete;

  State state() const { return state_; }
  const std::string &whyNot() const { return whyNot_; }

private:
  void settle(State state, std::string whyNot) {
    state_ = state;
    whyNot_ = std::move(whyNot);
  }

  static bool knownToTheKernel(const std::string &type) {
    std::ifstream known("/proc/filesystems");
    std::string line;
    while (std::getline(known, line))
      if (line.size() >= type.size() &&
          line.compare(line.size() - type.size(), type.size(), type) == 0)
        return true;
    return false;
  }

  std::filesystem::path over_;
  std::filesystem::path work_;
  State state_ = State::Failed;
  std::string whyNot_;
};

// Skips the test where no such disk can be mounted, and fails it where mounting one failed.
#define KELVORY_REQUIRE_LONG_NAME_DISK(disk)                                                       \
  do {                                                                                             \
    if ((disk).state() == LongNameDisk::State::Impossible)                                         \
      GTEST_SKIP() << "no squashfs disk can be mounted here: " << (disk).whyNot();                 \
    ASSERT_EQ((disk).state(), LongNameDisk::State::Mounted) << (disk).whyNot();                    \
  } while (false)
