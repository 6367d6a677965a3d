#pragma once

// A disk that takes names differing only in the case of their letters for one name, as a FAT
// memory stick does: a small FAT image (mkfs.vfat) mounted over a folder for as long as the object
// lives, by the kernel where it has FAT and otherwise through FUSE (fusefat). Mounting needs root,
// as the tests run here and in CI; where no way to mount is open the test skips, and where one is
// open but fails the test fails. No Qt, like the small disk.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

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
    if (!sized || run({"mkfs.vfat", image_.string()}) != 0) {
      settle(State::Failed, "mkfs.vfat cannot make the disk (is dosfstools installed?)");
      return;
    }
    if (run({"mount", "-t", "vfat", "-o", "loop", image_.string(), over_.string()}) == 0) {
      settle(State::Mounted, "");
      return;
    }
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
      settle(State::Impossible, "the kernel mounts no FAT disk and offers no FUSE");
      return;
    }
    if (run({"fusefat", "-o", "rw+", image_.string(), over_.string()}) == 0)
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

  // Where a command lies: the system's tools lie in sbin, which a test's PATH need not hold.
  static std::string executable(const std::string &name) {
    std::string folders = "/usr/sbin:/sbin";
    if (const char *path = std::getenv("PATH"))
      folders += std::string(":") + path;
    for (std::size_t start = 0; start <= folders.size();) {
      std::size_t end = folders.find(':', start);
      if (end == std::string::npos)
        end = folders.size();
      const std::string candidate = folders.substr(start, end - start) + "/" + name;
      if (end > start && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
      start = end + 1;
    }
    return {};
  }

  // A command's exit status, its output dropped; -1 when it cannot be started.
  static int run(const std::vector<std::string> &command) {
    const std::string program = executable(command.front());
    if (program.empty())
      return -1;
    std::vector<char *> argv;
    for (const std::string &word : command)
      argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
      return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
      if (errno != EINTR)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
