/*
 * Stands in for the process's fsync() and close() so a test can count flushes of regular files by
 * name or make the chosen step fail with EIO. Each wrapper first reads its state through the
 * atomics `counting` and `armed`, without locking. Only then does it take `guard`, the one mutex
 * that covers the step, prefix, failure count and per-name counts. A FlushFailure or FlushCount
 * object switches its behaviour on for its lifetime and clears its tally when it starts.
 */
#include "support/flushfailure.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::atomic<bool> armed{false};
std::mutex guard;
FlushFailure::Step failingStep = FlushFailure::Step::Flush;
std::string failingPrefix;
int failed = 0;

std::atomic<bool> counting{false};
std::map<std::string, int> flushCounts;

// Reads the descriptor's /proc link and keeps only the text after the last '/', or empty when the
// link cannot be read.
std::string fileNameOf(int fd) {
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0)
    return {};
  const std::string path(target, std::size_t(length));
  return path.substr(path.rfind('/') + 1);
}

void countFlush(int fd) {
  if (!counting.load())
    return;
  struct stat status {};
  // Pipes, sockets and other non-regular descriptors are never counted.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    return;
  const std::string name = fileNameOf(fd);
  const std::lock_guard<std::mutex> lock(guard);
  ++flushCounts[name];
}

// Whether this call is one to fail: the step chosen, on a file whose name begins as chosen.
bool failsHere(FlushFailure::Step step, int fd) {
  if (!armed.load())
    return false;
  const std::string name = fileNameOf(fd);
  if (name.empty())
    return false;
  const std::lock_guard<std::mutex> lock(guard);
  // rfind at position 0 is a prefix test, so an empty prefix matches every named file.
  if (step != failingStep || name.rfind(failingPrefix, 0) != 0)
    return false;
  ++failed;
  return true;
}

} // namespace

FlushFailure::FlushFailure(Step step, std::string namePrefix) {
  const std::lock_guard<std::mutex> lock(guard);
  failingStep = step;
  failingPrefix = std::move(namePrefix);
  failed = 0;
  armed = true;
}

FlushFailure::~FlushFailure() { armed = false; }

int FlushFailure::failures() const {
  const std::lock_guard<std::mutex> lock(guard);
  return failed;
}

FlushCount::FlushCount() {
  const std::lock_guard<std::mutex> lock(guard);
  flushCounts.clear();
  counting = true;
}

FlushCount::~FlushCount() { counting = false; }

std::map<std::string, int> FlushCount::byName() const {
  const std::lock_guard<std::mutex> lock(guard);
  return flushCounts;
}

std::string FlushCount::finalName(const std::string &flushed) {
  // The atomic file's temporary name: "." + the name + "." + six characters of mkstemp.
  constexpr std::size_t kSuffix = 7;
  // ".index.html.a1B2c3" has 18 bytes with '.' at 18-7=11, so substr(1, 10) gives "index.html".
  if (flushed.size() > kSuffix + 1 && flushed[0] == '.' && flushed[flushed.size() - kSuffix] == '.')
    return flushed.substr(1, flushed.size() - kSuffix - 1);
  return flushed;
}

// The system's own calls are reached through the kernel directly: these definitions take the
// place of the C library's for the whole program.
extern "C" int fsync(int fd) {
  countFlush(fd);
  if (failsHere(FlushFailure::Step::Flush, fd)) {
    errno = EIO;
    return -1;
  }
  // Goes straight to the kernel because the name fsync now resolves to this very definition.
  return int(::syscall(SYS_fsync, fd));
}

extern "C" int close(int fd) {
  if (failsHere(FlushFailure::Step::Close, fd)) {
    ::syscall(SYS_close, fd);
    errno = EIO;
    return -1;
  }
  return int(::syscall(SYS_close, fd));
}
