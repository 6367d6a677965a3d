/*
 * Derives every file name of an export from two inputs: the imported movie's file name and the
 * page name chosen in the save dialog. exportName cuts the movie name once, and the image, slice,
 * background and poster names are all built from that result.
 */
#include "export/core/exportnames.h"

#include "export/core/slicegeometry.h"

namespace exporter {

QString CheckName(const QString &name) {
  const qsizetype dot = name.indexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

QString exportName(const QString &movieFileName) {
  const QString name = CheckName(movieFileName);
  qsizetype end = 0;
  // Counts code points rather than UTF-16 units: "holidaysatsea.mov" becomes "holidaysatsea", and
  // the loop stops after ten characters with end 10, giving "holidaysat".
  for (int kept = 0; kept < kExportNameLength && end < name.size(); ++kept)
    end += (name.at(end).isHighSurrogate() && end + 1 < name.size()) ? 2 : 1;
  return name.left(end);
}

QString ImageMovieName(const QString &exportName) { return exportName + QLatin1Char('_'); }

QString sliceFileName(const QString &imageMovieName, int cell) {
  return imageMovieName + QString::number(cell) + QStringLiteral(".jpg");
}

QString movieCellFileName(const QString &imageMovieName) {
  return sliceFileName(imageMovieName, kMovieCell);
}

QString backgroundFileName(const QString &imageMovieName) {
  return imageMovieName + QStringLiteral("trailer.jpg");
}

QString QuelmMovieName(const QString &exportName) {
  return exportName + QStringLiteral("_KVR.mov");
}

QString templateName(EmbedMode embedMode) {
  switch (embedMode) {
  case InternalList: return QStringLiteral("url_int");
  case ExternalList: return QStringLiteral("url_ext");
  case ChainedMovies: return QStringLiteral("url_start");
  // Reached by pop-up indices outside the three modes, such as -1.
  default: return QString();
  }
}

QString templateFileName(const QString &templateName) {
  return templateName + QStringLiteral(".mov");
}

QString pageFileName(const QString &chosenName) {
  return CheckName(chosenName) + QStringLiteral(".html");
}

} // namespace exporter
