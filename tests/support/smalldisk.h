#pragma once

// A disk of the test's own that can be filled to the last block: a small tmpfs mounted for as long
// as the object lives. Mounting needs root, as the tests run here and in CI; where it is refused,
// mounted() is false and the test skips. No Qt, so that the QuickTime library's tests use it too.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

class SmallDisk {
public:
  // The file that takes up the space; tests that list a folder of the disk leave it out.
  static constexpr const char *kFiller = ".filler";

  // A new folder of the system's temporary folder, or `over`, an existing folder whose content is
  // hidden while the disk is mounted on it.
  explicit SmallDisk(std::size_t bytes, std::filesystem::path over = {}) {
    if (over.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "kelvory-disk-XXXXXX");
      if (!::mkdtemp(pattern.data()))
        return;
      path_ = pattern;
      ownFolder_ = true;
    } else {
      path_ = std::move(over);
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_)
      ::umount2(path_.c_str(), MNT_DETACH);
    if (ownFolder_)
      ::rmdir(path_.c_str());
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path &path() const { return path_; }
  std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

  // Takes up every free block, then gives back `leaveFree` bytes in whole pages.
  void fill(std::size_t leaveFree = 0) const {
    const std::string filler = (path_ / kFiller).string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << "cannot make the filler";
    const std::vector<char> block(64 * 1024, 'f');
    for (std::size_t size = block.size(); size > 0;) {
      const ssize_t put = ::write(fd, block.data(), size);
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0)
        size /= 2;
    }
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::size_t giveBack = (leaveFree + page - 1) / page * page;
    const off_t filled = ::lseek(fd, 0, SEEK_END);
    ASSERT_GE(filled, off_t(giveBack)) << "the disk is too small to leave that much";
    ASSERT_EQ(::ftruncate(fd, filled - off_t(giveBack)), 0);
    ::close(fd);
    ASSERT_EQ(freeBytes(), giveBack);
  }

  std::size_t freeBytes() const {
    struct statvfs info {};
    if (::statvfs(path_.c_str(), &info) != 0)
      return 0;
    return std::size_t(info.f_bavail) * info.f_frsize;
  }

private:
  std::filesystem::path path_;
  bool ownFolder_ = false;
  bool mounted_ = false;
};

// Skips the test where no disk of its own can be mounted.
#define KELVORY_REQUIRE_MOUNTED(disk)                                                              \
  do {                                                                                             \
    if (!(disk).mounted())                                                                         \
      GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";                        \
  } while (false)
