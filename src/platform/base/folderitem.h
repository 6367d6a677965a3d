#pragma once

#include <QString>

#include <filesystem>

class QUrl;

namespace platform {

// A reference to a file or folder that may or may not exist yet. A default-made item refers
// to nothing (the framework's Nil).
//
// The path is kept as the system gives it, in bytes: a name that is not valid UTF-8 has no
// QString that would lead back to the file. Name() and AbsolutePath() are for showing; open
// the file through path().
class FolderItem {
public:
  FolderItem() = default;
  explicit FolderItem(std::filesystem::path path);
  static FolderItem fromPath(const QString &path);
  // The local file a "file:" URL names (nothing for any other URL), with the bytes of its
  // percent-encoded name.
  static FolderItem fromUrl(const QUrl &url);

  bool isNull() const { return path_.empty(); }
  explicit operator bool() const { return !isNull(); }
  const std::filesystem::path &path() const { return path_; }

  // As text: UTF-8, with each byte that is not part of a valid sequence shown as U+FFFD, as
  // the file dialogs show such a name.
  QString Name() const;
  QString AbsolutePath() const;
  FolderItem Child(const QString &name) const;
  FolderItem Parent() const;
  bool Exists() const;
  bool Directory() const;
  // Creates the folder (and nothing above it); true when it exists afterwards.
  bool CreateAsFolder() const;
  // Deletes the file or the empty folder; true when it is gone afterwards.
  bool Delete() const;
  // The classic type and creator codes live in extended attributes where the file system
  // has them; elsewhere they are silently not kept.
  void setMacType(const QString &code) const;
  void setMacCreator(const QString &code) const;
  QString MacType() const;
  QString MacCreator() const;

  friend bool operator==(const FolderItem &, const FolderItem &) = default;

private:
  std::filesystem::path path_;
};

// The user's preferences folder ($XDG_CONFIG_HOME, else ~/.config), created when missing.
FolderItem PreferencesFolder();

} // namespace platform
