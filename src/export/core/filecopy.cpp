#include "export/core/filecopy.h"

#include "platform/atomicfile/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <linux/falloc.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace exporter {

namespace {

// Large enough that the kernel does the work in few calls, small enough that the windows get a
// turn several times a second even on a slow disk.
constexpr size_t kCopyChunk = size_t(64) << 20;

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

private:
  int fd_;
};

// Starts writing each chunk of a copy to the disk as soon as it is copied, so that the disk works
// while the next chunk is copied and the flush that ends the copy has little left to wait for.
// Only a start: whether the data got there is the flush's to say.
class WriteBack {
public:
  explicit WriteBack(int fd) : fd_(fd) {}
  void written(size_t size) {
    pending_ += size;
    if (pending_ < kCopyChunk)
      return;
    (void)::sync_file_range(fd_, start_, off_t(pending_), SYNC_FILE_RANGE_WRITE);
    start_ += off_t(pending_);
    pending_ = 0;
  }

private:
  int fd_;
  off_t start_ = 0;
  size_t pending_ = 0;
};

// The portable path for file systems where copy_file_range does not apply (older kernels across
// mounts, some network and FUSE file systems): a bounded buffer, never the whole file.
bool copyByReading(int from, platform::AtomicFile &to, const YieldFunction &yield) {
  std::vector<char> buffer(size_t(1) << 20);
  WriteBack writeBack(to.handle());
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0)
      return true;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      to.fail(errno);
      return false;
    }
    if (!to.write(buffer.data(), size_t(got)))
      return false;
    writeBack.written(size_t(got));
    if (yield)
      yield();
  }
}

bool copyContents(int from, platform::AtomicFile &to, const YieldFunction &yield) {
  bool first = true;
  WriteBack writeBack(to.handle());
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to.handle(), nullptr, kCopyChunk, 0);
    if (copied == 0)
      return true;
    if (copied < 0) {
      if (errno == EINTR)
        continue;
      // Only before the first byte can the reading copy take over from the same offsets.
      if (first && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
        return copyByReading(from, to, yield);
      to.fail(errno);
      return false;
    }
    first = false;
    writeBack.written(size_t(copied));
    if (yield)
      yield();
  }
}

std::filesystem::path nativePath(const QString &path) {
  return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Whether `inner` is `outer` or lies somewhere below it, both taken with their links resolved, so
// that a link or a ".." in either path cannot hide it.
bool sameOrInside(const QString &inner, const QString &outer) {
  std::error_code error;
  const std::filesystem::path in = std::filesystem::weakly_canonical(nativePath(inner), error);
  if (error)
    return false;
  const std::filesystem::path out = std::filesystem::weakly_canonical(nativePath(outer), error);
  if (error)
    return false;
  const auto [outEnd, inEnd] = std::mismatch(out.begin(), out.end(), in.begin(), in.end());
  // A trailing separator makes an empty last element.
  return outEnd == out.end() || (std::next(outEnd) == out.end() && outEnd->empty());
}

void explain(QString *reason, const QString &text) {
  if (reason && reason->isEmpty())
    *reason = text;
}

// Takes the room for the whole copy before its first byte, so that a copy that cannot fit fails
// at once, before it has taken the room that the files written beside it meanwhile need. The
// size stays as it is: a source that shrinks while it is copied gives a copy of what was read.
// Where the file system keeps no room in advance, the copy goes on and says itself when the disk
// is full.
bool reserveRoom(platform::AtomicFile &copy, off_t size) {
  if (size <= 0)
    return true;
  // A copy that plainly cannot fit fails before it takes any room: a reservation that runs out
  // holds the disk's last blocks for a moment, in which the pictures written beside it would
  // find the disk full.
  struct statvfs disk {};
  if (::fstatvfs(copy.handle(), &disk) == 0 && disk.f_frsize > 0 &&
      static_cast<unsigned long long>(size) / disk.f_frsize > disk.f_bfree) {
    copy.fail(ENOSPC);
    return false;
  }
  if (::fallocate(copy.handle(), FALLOC_FL_KEEP_SIZE, 0, size) == 0)
    return true;
  if (errno != ENOSPC && errno != EDQUOT)
    return true;
  copy.fail(errno);
  return false;
}

// Opens the source and writes all of it into the temporary file of `copy`, its data on its way to
// the disk; the caller commits it.
bool fillCopy(const std::filesystem::path &source, platform::AtomicFile &copy,
              const YieldFunction &yield, QString *reason) {
  FileDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!from.valid() || ::fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    explain(reason, QStringLiteral("%1 is no file that can be read")
                        .arg(QString::fromStdString(source.string())));
    return false;
  }
  copy.setPermissions(info.st_mode & 0777);
  if (copy.open() && reserveRoom(copy, info.st_size) && copyContents(from.get(), copy, yield))
    return true;
  explain(reason, QString::fromStdString(copy.errorText()));
  return false;
}

// Thrown from the copy's passes once its owner has stopped it.
struct CopyStopped {};

bool copyFolder(const QString &source, const QString &destination, const YieldFunction &yield,
                QString *reason) {
  const QString copy = QDir(destination).filePath(QFileInfo(source).fileName());
  // A copy made inside its own source would be listed, and copied again, at the next level down.
  if (sameOrInside(copy, source)) {
    explain(reason, QStringLiteral("a folder cannot be copied into itself"));
    return false;
  }
  if (!QDir().mkpath(copy)) {
    explain(reason, QStringLiteral("the folder %1 cannot be made").arg(copy));
    return false;
  }
  bool complete = true;
  const QFileInfoList items = QDir(source).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo &item : items) {
    // Only files and folders are copied. A symbolic link is never followed: one to "." or ".."
    // would make the copy endless, and one pointing out of the folder would publish whatever it
    // names. Pipes and devices are no files to copy.
    if (item.isSymLink())
      continue;
    if (item.isDir())
      complete = copyFolder(item.filePath(), copy, yield, reason) && complete;
    else if (item.isFile())
      complete = copyFile(item.filePath(), QDir(copy).filePath(item.fileName()), yield, reason) &&
                 complete;
    if (yield)
      yield();
  }
  return complete;
}

} // namespace

bool copyFile(const QString &source, const QString &destination, const YieldFunction &yield,
              QString *reason) {
  QString target = destination;
  if (QFileInfo(destination).isDir())
    target = QDir(destination).filePath(QFileInfo(source).fileName());
  return copyFileTo(nativePath(source), nativePath(target), yield, reason);
}

bool copyFileTo(const std::filesystem::path &source, const std::filesystem::path &target,
                const YieldFunction &yield, QString *reason) {
  // Written under a temporary name first and renamed over the target only once whole on disk, so
  // that an interrupted copy or a full disk never leaves a part of the movie in place of the old
  // copy.
  platform::AtomicFile copy(target, platform::AtomicFile::ReadOnlyTarget::Replace);
  if (fillCopy(source, copy, yield, reason) && copy.commit())
    return true;
  explain(reason, QString::fromStdString(copy.errorText()));
  return false;
}

QString uncopiedText(const QString &sourceName, const QString &destination, const QString &reason) {
  return QStringLiteral("%1 cannot be copied to %2 (%3).").arg(sourceName, destination, reason);
}

// What the copy's thread alone touches until it is done.
struct PendingCopy::Work {
  Work(std::filesystem::path from, std::filesystem::path target)
      : source(std::move(from)),
        copy(std::move(target), platform::AtomicFile::ReadOnlyTarget::Replace) {}
  std::filesystem::path source;
  platform::AtomicFile copy;
  QString reason;
};

PendingCopy::PendingCopy(std::filesystem::path source, std::filesystem::path target)
    : work_(std::make_unique<Work>(std::move(source), std::move(target))) {
  copying_ = std::async(std::launch::async, [work = work_.get(), stopped = &stopped_] {
    const auto pass = [stopped] {
      if (stopped->load())
        throw CopyStopped{};
    };
    try {
      if (!fillCopy(work->source, work->copy, pass, &work->reason))
        return false;
    } catch (const CopyStopped &) {
      return false;
    }
    // The data goes to the disk here, beside the caller's work, so that the flush of the commit
    // has only the file's own records left to write.
    (void)::sync_file_range(work->copy.handle(), 0, 0,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                SYNC_FILE_RANGE_WAIT_AFTER);
    return true;
  });
}

PendingCopy::~PendingCopy() {
  stopped_ = true;
  if (copying_.valid())
    copying_.wait();
}

bool PendingCopy::finish(const YieldFunction &yield, QString *reason) {
  while (copying_.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
    if (yield)
      yield();
  if (copying_.get() && work_->copy.commit())
    return true;
  explain(reason, work_->reason);
  explain(reason, QString::fromStdString(work_->copy.errorText()));
  return false;
}

bool CopyFileorFolder(const QString &source, const QString &destination, const YieldFunction &yield,
                      QString *reason) {
  if (!QFileInfo(source).isDir())
    return copyFile(source, destination, yield, reason);
  return copyFolder(source, destination, yield, reason);
}

} // namespace exporter
