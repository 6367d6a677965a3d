/*
 * Wraps a byte path and answers questions about it without throwing. Every filesystem call takes
 * an error_code, and a failed absolute() falls back to the path as given. A file URL is turned
 * into a path from its percent-decoded bytes, so names that are not UTF-8 survive. Type and
 * creator codes are stored as Latin-1 extended attributes; they are written without any check and
 * read back as empty when absent. PreferencesFolder is the only function here that throws.
 */
#include "platform/base/folderitem.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

#include <sys/xattr.h>

#include <stdexcept>
#include <system_error>

namespace platform {
namespace {

constexpr const char *kTypeAttribute = "user.mac.type";
constexpr const char *kCreatorAttribute = "user.mac.creator";

void writeAttribute(const std::filesystem::path &path, const char *name, const QString &value) {
  // toLatin1 turns any character outside Latin-1 into "?", so such a code is stored changed.
  const QByteArray bytes = value.toLatin1();
  // Not every file system keeps user attributes; the codes are a courtesy, not data.
  (void)::setxattr(path.c_str(), name, bytes.constData(), static_cast<size_t>(bytes.size()), 0);
}

QString readAttribute(const std::filesystem::path &path, const char *name) {
  // Sixteen bytes hold any four-character code; a longer stored value makes getxattr fail with
  // ERANGE, which reads as empty here.
  char buffer[16] = {};
  const ssize_t length = ::getxattr(path.c_str(), name, buffer, sizeof buffer);
  if (length <= 0)
    return {};
  return QString::fromLatin1(buffer, static_cast<qsizetype>(length));
}

} // namespace

FolderItem::FolderItem(std::filesystem::path path) : path_(std::move(path)) {}

FolderItem FolderItem::fromPath(const QString &path) {
  // An empty text gives the null item, never the current folder.
  if (path.isEmpty())
    return {};
  // toStdString gives UTF-8 bytes, which the POSIX path keeps unchanged.
  return FolderItem(std::filesystem::path(path.toStdString()));
}

FolderItem FolderItem::fromUrl(const QUrl &url) {
  if (!url.isLocalFile())
    return {};
  // A file on another host keeps Qt's own reading of it.
  if (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))
    return fromPath(url.toLocalFile());
  // QUrl::toLocalFile would turn the bytes of a name that is not UTF-8 into U+FFFD; the
  // percent-encoded path still holds them.
  const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  // A file URL with an empty path names nothing.
  if (bytes.isEmpty())
    return {};
  return FolderItem(std::filesystem::path(bytes.toStdString()));
}

QString FolderItem::Name() const { return QString::fromStdString(path_.filename().string()); }

QString FolderItem::AbsolutePath() const {
  std::error_code error;
  const auto absolute = std::filesystem::absolute(path_, error);
  // When absolute() fails, the path is shown as it was given, even if relative.
  return QString::fromStdString((error ? path_ : absolute).string());
}

FolderItem FolderItem::Child(const QString &name) const {
  return FolderItem(path_ / name.toStdString());
}

FolderItem FolderItem::Parent() const {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path_, error);
  if (error)
    absolute = path_;
  // The root has no relative part, so its parent is the null item: "/home" gives "/", and "/"
  // gives null.
  if (!absolute.has_relative_path())
    return {};
  return FolderItem(absolute.parent_path());
}

bool FolderItem::Exists() const {
  std::error_code error;
  return !isNull() && std::filesystem::exists(path_, error);
}

bool FolderItem::Directory() const {
  std::error_code error;
  return !isNull() && std::filesystem::is_directory(path_, error);
}

bool FolderItem::CreateAsFolder() const {
  std::error_code error;
  // create_directory makes no parents and reports an error for a folder that already exists; the
  // answer is read from the disk afterwards, so an existing folder counts as success.
  std::filesystem::create_directory(path_, error);
  return Directory();
}

bool FolderItem::Delete() const {
  std::error_code error;
  // remove fails on a folder that is not empty; Exists then stays true, so the result is false.
  std::filesystem::remove(path_, error);
  return !Exists();
}

void FolderItem::setMacType(const QString &code) const {
  writeAttribute(path_, kTypeAttribute, code);
}

void FolderItem::setMacCreator(const QString &code) const {
  writeAttribute(path_, kCreatorAttribute, code);
}

QString FolderItem::MacType() const { return readAttribute(path_, kTypeAttribute); }

QString FolderItem::MacCreator() const { return readAttribute(path_, kCreatorAttribute); }

FolderItem PreferencesFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // mkpath also succeeds when the folder is already there; only an unknown or uncreatable location
  // throws.
  if (folder.isEmpty() || !QDir().mkpath(folder))
    throw std::runtime_error("The preferences folder cannot be reached.");
  return FolderItem::fromPath(folder);
}

} // namespace platform
