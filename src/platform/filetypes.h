#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// A file type as the desktop knows it: a media-type name, its extensions (".jpg;.jpeg", with
// the leading dot, no blanks) and the classic type and creator codes.
struct FileType {
  QString Name;
  QString Extensions;
  QString MacType;
  QString MacCreator;

  QStringList extensionList() const;
};

// The types the application has declared. Dialogs and drop targets name them by ";"-joined
// lists of type names; a file matches a type by its extension, in any letter case.
class FileTypeRegistry {
public:
  // Declares a type; a second declaration of the same name changes nothing.
  static void registerType(const FileType &type);
  static const std::vector<FileType> &types();
  static void clear();

  // The registered types named in a ";"-joined list, in the list's order.
  static std::vector<FileType> named(const QString &typeNames);
  // Whether the file's extension belongs to one of the named types.
  static bool matches(const QString &fileName, const QString &typeNames);
  // A file dialog filter for the named types, e.g. "image/jpeg (*.jpg *.jpeg)".
  static QString nameFilter(const QString &typeNames);
};

} // namespace platform
