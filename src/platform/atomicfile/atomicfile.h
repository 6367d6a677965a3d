#pragma once

// No Qt here: the QuickTime library writes its movies through this too.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// A file that takes the place of another only once it is whole on disk. It is written under a
// hidden temporary name in the target's own folder (at most 32 bytes, however long the target's
// name, which may be as long as the disk takes), every write is checked, and commit() flushes
// it to the disk, closes it, checks both and only then renames it over the target. Until then the
// old file stays exactly as it was; a write that fails, or a file dropped without commit(), leaves
// no trace beside it.
//
// A symbolic link at the target is followed: the file it points to is replaced and the link kept,
// so that a preferences file linked from elsewhere stays linked.
class AtomicFile {
public:
  // Whether an existing target the user may not write is replaced. The preferences and the page
  // keep such a file as the user protected it; copies and movies replace it, since a copy takes its
  // source's permissions and a read-only movie would otherwise block every later export.
  enum class ReadOnlyTarget { Keep, Replace };

  explicit AtomicFile(std::filesystem::path target, ReadOnlyTarget readOnly = ReadOnlyTarget::Keep);
  ~AtomicFile();
  AtomicFile(const AtomicFile &) = delete;
  AtomicFile &operator=(const AtomicFile &) = delete;

  // Makes the temporary file; false when the folder takes no new file (or the target is kept).
  bool open();
  // Appends bytes; false from the first failure on.
  bool write(const void *data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // The temporary file, for a caller that fills it by other means (a kernel copy); such a caller
  // reports its own failures with fail(). Any failure removes the temporary file at once.
  int handle() const { return fd_; }
  void fail(int error);
  // The permission bits of the finished file. Unless set, it keeps those of the file it replaces,
  // and a new file gets what the process's creation mask allows of rw-rw-rw-.
  void setPermissions(mode_t mode) { permissions_ = mode; }
  // Flushes, closes and renames; false, with the old file untouched, when any of it fails.
  bool commit();

  // The first failure's errno (0 while all is well) and the system's sentence for it.
  int error() const { return error_; }
  std::string errorText() const;

private:
  void discard();

  std::filesystem::path final_;
  std::filesystem::path temporary_;
  ReadOnlyTarget readOnly_;
  std::optional<mode_t> permissions_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
};

// The permissions a new file gets from the process's creation mask (rw-rw-rw- less the mask),
// read without umask(), which would change the mask for every thread for a moment.
mode_t newFilePermissions();

} // namespace platform
