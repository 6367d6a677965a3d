#pragma once

#include <QString>

#include <filesystem>

namespace platform {

// A reference to a file or folder that may or may not exist yet. A default-made item refers
// to nothing (the framework's Nil).
class FolderItem {
public:
  FolderItem() = default;
  explicit FolderItem(std::filesystem::path path);
  static FolderItem fromPath(const QString &path);

  bool isNull() const { return path_.empty(); }
  explicit operator bool() const { return !isNull(); }
  const std::filesystem::path &path() const { return path_; }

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
