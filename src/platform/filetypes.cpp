/*
 * Keeps one process-wide list of declared file types and answers questions about ";"-joined lists
 * of type names against it. registerType adds a type by name. matches and nameFilter both go
 * through named, so a name that was never registered is left out of their answers.
 */
#include "platform/filetypes.h"

#include <algorithm>

namespace platform {
namespace {

// A function-local static, so the list is made on first use and is the one list behind every
// static member.
std::vector<FileType> &registry() {
  static std::vector<FileType> types;
  return types;
}

} // namespace

// Empty parts are dropped, so ".jpg;;.jpeg;" gives two extensions and an empty string gives none.
QStringList FileType::extensionList() const { return Extensions.split(u';', Qt::SkipEmptyParts); }

void FileTypeRegistry::registerType(const FileType &type) {
  auto &types = registry();
  // Only the name is compared, so the first declaration of a name keeps its extensions and codes.
  const bool known = std::any_of(types.begin(), types.end(),
                                 [&](const FileType &t) { return t.Name == type.Name; });
  if (!known)
    types.push_back(type);
}

const std::vector<FileType> &FileTypeRegistry::types() { return registry(); }

void FileTypeRegistry::clear() { registry().clear(); }

std::vector<FileType> FileTypeRegistry::named(const QString &typeNames) {
  std::vector<FileType> result;
  // A name listed twice yields its type twice.
  for (const QString &name : typeNames.split(u';', Qt::SkipEmptyParts)) {
    for (const FileType &type : registry()) {
      if (type.Name == name)
        result.push_back(type);
    }
  }
  return result;
}

bool FileTypeRegistry::matches(const QString &fileName, const QString &typeNames) {
  for (const FileType &type : named(typeNames)) {
    for (const QString &extension : type.extensionList()) {
      // The length test means a file named just ".jpg" does not match, while "PHOTO.JPG" matches
      // ".jpg".
      if (fileName.endsWith(extension, Qt::CaseInsensitive) && fileName.size() > extension.size())
        return true;
    }
  }
  return false;
}

QString FileTypeRegistry::nameFilter(const QString &typeNames) {
  QStringList patterns;
  QStringList filters;
  for (const FileType &type : named(typeNames)) {
    QStringList own;
    for (const QString &extension : type.extensionList())
      own << QStringLiteral("*") + extension;
    patterns << own;
    filters << QStringLiteral("%1 (%2)").arg(type.Name, own.join(u' '));
  }
  // With image/jpeg and image/png this gives "All accepted files (*.jpg *.jpeg *.png);;image/jpeg
  // (*.jpg *.jpeg);;image/png (*.png)"; no known names give an empty string.
  if (filters.size() > 1)
    filters.prepend(QStringLiteral("All accepted files (%1)").arg(patterns.join(u' ')));
  return filters.join(QStringLiteral(";;"));
}

} // namespace platform
