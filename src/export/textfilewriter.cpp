/*
 * Writes text as UTF-8 plus one newline through a QSaveFile, so a failed write leaves any earlier
 * file whole; returns the failing step's name, or nothing on success.
 */
#include "export/textfilewriter.h"

#include <QSaveFile>

namespace exporter {

std::optional<QString> WriteTextFile(const QString &path, const QString &text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QString::fromLatin1(kStepCreateFile);

  const QByteArray bytes = text.toUtf8() + '\n';
  if (file.write(bytes) != bytes.size() || !file.commit())
    return QString::fromLatin1(kStepWriteText);
  return std::nullopt;
}

} // namespace exporter
