#pragma once

#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

// Copies of the files that ship with the application and of the user's movie.
namespace exporter {

// Called once per pass of a long copy, so that the windows stay responsive.
using YieldFunction = std::function<void()>;

// Copies a file to `destination`, or into it under its own name when `destination` is a folder,
// replacing an existing file. The kernel copies the bytes (copy_file_range), so a movie of any
// size passes without being read into memory; the copy is written beside the destination and
// renamed over it only when whole on disk, so a failed copy leaves an earlier one as it was.
// Returns whether the copy is in place; when not, `reason` (if given) receives why.
bool copyFile(const QString &source, const QString &destination, const YieldFunction &yield = {},
              QString *reason = nullptr);

// The same for a file named by its path as the system gives it (bytes that need not be UTF-8),
// copied to exactly `target`.
bool copyFileTo(const std::filesystem::path &source, const std::filesystem::path &target,
                const YieldFunction &yield = {}, QString *reason = nullptr);

// A folder source becomes a same-named folder inside `destination`, copied item by item and
// recursively; a file source is copied as by copyFile. Within a folder only files and folders are
// copied: symbolic links are left out, never followed, and a folder is never copied into itself
// (refused whole). Returns whether every item was copied; when not, `reason` (if given) receives
// the first failure.
bool CopyFileorFolder(const QString &source, const QString &destination,
                      const YieldFunction &yield = {}, QString *reason = nullptr);

// What the user is told of a file that could not be copied: its name, where it was to go and why.
QString uncopiedText(const QString &sourceName, const QString &destination, const QString &reason);

// A copy as copyFileTo makes it, made on a thread of its own while the caller goes on with other
// work, and put in place only when the caller asks: until finish() the target stays exactly as it
// was, and a copy never finished (the object gone first) is stopped and leaves no trace.
class PendingCopy {
public:
  PendingCopy(std::filesystem::path source, std::filesystem::path target);
  ~PendingCopy();
  PendingCopy(const PendingCopy &) = delete;
  PendingCopy &operator=(const PendingCopy &) = delete;

  // Waits until the copy is written, calling `yield` now and then meanwhile, then renames it over
  // the target once it is whole on disk. Returns whether the copy is in place; when not, `reason`
  // (if given) receives why. Once only.
  bool finish(const YieldFunction &yield, QString *reason = nullptr);

private:
  struct Work;
  std::unique_ptr<Work> work_;
  std::atomic<bool> stopped_{false};
  std::future<bool> copying_;
};

} // namespace exporter
