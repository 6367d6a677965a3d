/*
 * Writes a text through platform::AtomicFile, turning a failure to open into one step message and
 * a failure to write or commit into the other.
 */
#include "export/core/textfilewriter.h"

#include "platform/atomicfile/atomicfile.h"

#include <QFile>

namespace exporter {

std::optional<QString> writeTextFile(const QString &path, const QString &text) {
  platform::AtomicFile file(QFile::encodeName(path).toStdString());
  if (!file.open())
    return QString::fromLatin1(kStepCreateFile);

  // This is the single LF after the whole text, since the builders end their own lines in CR.
  const QByteArray bytes = text.toUtf8() + '\n';
  if (!file.write(bytes.constData(), static_cast<std::size_t>(bytes.size())) || !file.commit())
    return QString::fromLatin1(kStepWriteText);
  return std::nullopt;
}

} // namespace exporter
