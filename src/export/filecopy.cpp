#include "export/filecopy.h"

#include "shell/app.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

// The portable path for file systems where copy_file_range does not apply (older kernels across
// mounts, some network and FUSE file systems): a bounded buffer, never the whole file.
bool CopyByReading(int from, int to, const YieldFunction &yield) {
  std::vector<char> buffer(size_t(1) << 20);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got == 0)
      return true;
    if (got < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer.data() + done, size_t(got - done));
      if (put < 0 && errno == EINTR)
        continue;
      if (put <= 0)
        return false;
      done += put;
    }
    if (yield)
      yield();
  }
}

bool CopyContents(int from, int to, const YieldFunction &yield) {
  bool first = true;
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kCopyChunk, 0);
    if (copied == 0)
      return true;
    if (copied < 0) {
      if (errno == EINTR)
        continue;
      // Only before the first byte can the reading copy take over from the same offsets.
      if (first && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
        return CopyByReading(from, to, yield);
      return false;
    }
    first = false;
    if (yield)
      yield();
  }
}

} // namespace

QString TemplateFolder(const QString &applicationDirPath) {
  // The application object's own rule for an installed layout, so that the two never disagree on
  // where the resources are; in the build folder the templates lie beside the executable.
  const QString base = App::IsBundleAt(applicationDirPath)
                           ? App::BundleResourceFolderAt(applicationDirPath).AbsolutePath()
                           : applicationDirPath;
  return QDir(base).filePath(QStringLiteral("Wired"));
}

bool CopyFile(const QString &source, const QString &destination, const YieldFunction &yield) {
  QString target = destination;
  if (QFileInfo(destination).isDir())
    target = QDir(destination).filePath(QFileInfo(source).fileName());

  FileDescriptor from(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
  if (!from.valid())
    return false;
  struct stat info {};
  if (::fstat(from.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return false;

  // Written under a temporary name first, so that an interrupted copy never stands under the
  // movie's name and a repeated export replaces the old copy in one step.
  QTemporaryFile partial(QFileInfo(target).absolutePath() + QStringLiteral("/.") +
                         QFileInfo(target).fileName() + QStringLiteral(".XXXXXX"));
  if (!partial.open())
    return false;
  const int to = partial.handle();
  if (!CopyContents(from.get(), to, yield))
    return false;
  ::fchmod(to, info.st_mode & 0777);

  partial.close();
  if (::rename(QFile::encodeName(partial.fileName()).constData(),
               QFile::encodeName(target).constData()) != 0)
    return false;
  partial.setAutoRemove(false);
  return true;
}

bool CopyFileorFolder(const QString &source, const QString &destination,
                      const YieldFunction &yield) {
  const QFileInfo sourceInfo(source);
  if (!sourceInfo.isDir())
    return CopyFile(source, destination, yield);

  const QString copy = QDir(destination).filePath(sourceInfo.fileName());
  bool complete = QDir().mkpath(copy);
  const QFileInfoList items = QDir(source).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo &item : items) {
    complete =
        (item.isDir() ? CopyFileorFolder(item.filePath(), copy, yield)
                      : CopyFile(item.filePath(), QDir(copy).filePath(item.fileName()), yield)) &&
        complete;
    if (yield)
      yield();
  }
  return complete;
}

} // namespace exporter
