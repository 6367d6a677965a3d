/*
 * Before an export, checks that the template folder and its AC_QuickTime.js exist. It returns the
 * message for the first one missing, with its path quoted.
 */
#include "export/exportplan.h"

#include <QDir>
#include <QFileInfo>

namespace exporter {

namespace {

QString Quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

} // namespace

std::optional<QString> MissingResources(const QString &templateFolder) {
  if (!QFileInfo(templateFolder).isDir())
    return QStringLiteral("The export's resources are missing: the template folder was looked for "
                          "at %1 and is not there. Nothing was written.")
        .arg(Quoted(templateFolder));
  // This is checked only once the folder exists, so a missing folder is reported as the folder,
  // never as the script.
  const QString script = QDir(templateFolder).filePath(QStringLiteral("AC_QuickTime.js"));
  if (!QFileInfo(script).isFile())
    return QStringLiteral("The export's resources are missing: the embedding script was looked "
                          "for at %1 and is not there. Nothing was written.")
        .arg(Quoted(script));
  return std::nullopt;
}

} // namespace exporter
