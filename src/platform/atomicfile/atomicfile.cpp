#include "platform/atomicfile/atomicfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {
namespace {

// Far more links than any real chain has; a loop of links ends here instead of running forever.
constexpr int kMostLinksFollowed = 40;

std::filesystem::path linkTargetOf(std::filesystem::path path) {
  for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
      break;
    const std::filesystem::path link = std::filesystem::read_symlink(path, error);
    if (error)
      break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

std::filesystem::path folderOf(const std::filesystem::path &path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// The temporary file's name keeps no more of the target's than this, so that a target whose name
// is as long as the file system takes still has a temporary name it takes.
constexpr std::size_t kNameKeptInTemporary = 24;

// "." + the start of the target's name + "." + the six characters mkostemp fills in: hidden, and
// telling whose it was should one outlive a crash. The name is cut between characters.
std::string temporaryPattern(const std::filesystem::path &target) {
  std::string name = target.filename().string();
  if (name.size() > kNameKeptInTemporary) {
    std::size_t cut = kNameKeptInTemporary;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
      --cut;
    name.resize(cut);
  }
  return (folderOf(target) / ("." + name + ".XXXXXX")).string();
}

// The rename is only durable once the folder's own entry list is on disk. A folder that cannot be
// flushed still holds either the old file or the new one, both whole, so this is not a failure.
void flushFolder(const std::filesystem::path &folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  (void)::fsync(fd);
  ::close(fd);
}

} // namespace

mode_t newFilePermissions() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0)
      return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 0644;
}

AtomicFile::AtomicFile(std::filesystem::path target, ReadOnlyTarget readOnly)
    : final_(linkTargetOf(std::move(target))), readOnly_(readOnly) {}

AtomicFile::~AtomicFile() {
  if (!committed_)
    discard();
}

bool AtomicFile::open() {
  if (fd_ >= 0 || error_ != 0)
    return fd_ >= 0;
  std::error_code ignored;
  if (readOnly_ == ReadOnlyTarget::Keep && std::filesystem::exists(final_, ignored) &&
      ::faccessat(AT_FDCWD, final_.c_str(), W_OK, AT_EACCESS) != 0) {
    fail(errno);
    return false;
  }
  std::string pattern = temporaryPattern(final_);
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    fail(errno);
    return false;
  }
  temporary_ = pattern;
  return true;
}

bool AtomicFile::write(const void *data, std::size_t size) {
  if (fd_ < 0 || error_ != 0) {
    fail(EBADF);
    return false;
  }
  const char *bytes = static_cast<const char *>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd_, bytes, size);
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0) {
      // A regular file that takes nothing without saying why has no room left.
      fail(put < 0 ? errno : ENOSPC);
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

void AtomicFile::fail(int error) {
  if (error_ == 0)
    error_ = error != 0 ? error : EIO;
  // Nothing of a failed file is of use, and a full disk wants its blocks back at once.
  if (!committed_)
    discard();
}

bool AtomicFile::commit() {
  if (fd_ < 0 || error_ != 0) {
    fail(EBADF);
    return false;
  }
  mode_t mode = 0;
  struct stat old {};
  if (permissions_)
    mode = *permissions_;
  else if (::stat(final_.c_str(), &old) == 0)
    mode = old.st_mode & 07777;
  else
    mode = newFilePermissions();
  // Some file systems (FAT on a memory stick) keep no permissions; the content is what matters.
  (void)::fchmod(fd_, mode);

  // Where space is reserved late (delayed allocation, network file systems) a full disk is only
  // heard here, at the flush or the close.
  if (::fsync(fd_) != 0) {
    fail(errno);
    return false;
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) {
    fail(errno);
    return false;
  }
  if (::rename(temporary_.c_str(), final_.c_str()) != 0) {
    fail(errno);
    return false;
  }
  committed_ = true;
  temporary_.clear();
  flushFolder(folderOf(final_));
  return true;
}

std::string AtomicFile::errorText() const {
  return error_ == 0 ? std::string() : std::generic_category().message(error_);
}

void AtomicFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

} // namespace platform
