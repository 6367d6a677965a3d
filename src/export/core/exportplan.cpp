#include "export/core/exportplan.h"

#include "export/core/exportnames.h"
#include "export/core/mediafolder.h"
#include "export/core/slicegeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace exporter {

namespace {

// The identity of an existing file, through any of its names; none for a file that is not there.
std::optional<std::pair<dev_t, ino_t>> fileIdentity(const QString &path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return std::nullopt;
  return std::make_pair(info.st_dev, info.st_ino);
}

QString quoted(const QString &path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

// `folder`, or the nearest folder above it that exists: a folder the run has yet to make lies on
// that one's disk.
QString existingFolderAt(QString folder) {
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).path();
    if (parent == folder)
      return folder;
    folder = parent;
  }
  return folder;
}

// Whether the disk of `folder` takes names that differ only in the case of their letters for one
// name, as FAT and exFAT memory sticks do. The disk itself is asked: a new hidden file is made
// there and looked up under its name with every letter in the other case. A folder not made yet
// lies on the disk of the nearest folder above it; a folder that takes no new file cannot be asked,
// and the run will not write there anyway.
bool foldsCase(const QString &folder) {
  std::string probe = (QFile::encodeName(folder) + "/.kelvory-case-XXXXXX").toStdString();
  const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
  if (fd < 0)
    return false;
  ::close(fd);
  std::string otherCase = probe;
  for (auto letter = otherCase.begin() + otherCase.rfind('/') + 1; letter != otherCase.end();
       ++letter) {
    if (std::isalpha(static_cast<unsigned char>(*letter)))
      *letter = std::isupper(static_cast<unsigned char>(*letter))
                    ? char(std::tolower(static_cast<unsigned char>(*letter)))
                    : char(std::toupper(static_cast<unsigned char>(*letter)));
  }
  struct stat info {};
  const bool folds = ::lstat(otherCase.c_str(), &info) == 0;
  ::unlink(probe.c_str());
  return folds;
}

// The first bytes of a file, at most `count`; none when it cannot be read.
std::optional<QByteArray> fileStart(const QString &path, qint64 count) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return std::nullopt;
  return file.read(count);
}

bool isJpeg(const QString &path) {
  const std::optional<QByteArray> start = fileStart(path, 3);
  return start && *start == QByteArray("\xFF\xD8\xFF");
}

bool isMovieList(const QString &path) {
  // A list is a few lines; anything longer is no list of ours.
  constexpr qint64 kLongestList = 1 << 16;
  const std::optional<QByteArray> text = fileStart(path, kLongestList + 1);
  return text && text->size() <= kLongestList && text->startsWith("<movielist>\r<targetmovie>") &&
         text->trimmed().endsWith("</movielist>");
}

// The earlier part in the user's words.
QString roleInWords(FileRole role) {
  switch (role) {
  case FileRole::Picture: return QStringLiteral("the picture");
  case FileRole::Page: return QStringLiteral("the page");
  case FileRole::MovieList: return QStringLiteral("the movie list");
  case FileRole::Poster: return QStringLiteral("the poster movie");
  case FileRole::Script: return QStringLiteral("the embedding script");
  case FileRole::MovieCopy: return QStringLiteral("the copy of the movie");
  }
  return {};
}

} // namespace

std::optional<FileRole> earlierRole(const QString &path, const SpriteTrackTest &hasSpriteTrack) {
  if (!QFileInfo(path).isFile())
    return std::nullopt;
  const QString name = QFileInfo(path).fileName();
  static const QRegularExpression pictureName(QStringLiteral("_([1-9]|trailer)\\.jpg$"),
                                              QRegularExpression::CaseInsensitiveOption);
  if (name.endsWith(QStringLiteral("_KVR.mov"), Qt::CaseInsensitive))
    return hasSpriteTrack && hasSpriteTrack(path) ? std::optional(FileRole::Poster) : std::nullopt;
  if (pictureName.match(name).hasMatch())
    return isJpeg(path) ? std::optional(FileRole::Picture) : std::nullopt;
  if (name.compare(QLatin1String(kMovieList), Qt::CaseInsensitive) == 0)
    return isMovieList(path) ? std::optional(FileRole::MovieList) : std::nullopt;
  return std::nullopt;
}

std::optional<QString> missingResources(const QString &templateFolder) {
  if (!QFileInfo(templateFolder).isDir())
    return QStringLiteral("The export's resources are missing: the template folder was looked for "
                          "at %1 and is not there. Nothing was written.")
        .arg(quoted(templateFolder));
  const QString script = QDir(templateFolder).filePath(QLatin1String(kEmbeddingScript));
  if (!QFileInfo(script).isFile())
    return QStringLiteral("The export's resources are missing: the embedding script was looked "
                          "for at %1 and is not there. Nothing was written.")
        .arg(quoted(script));
  return std::nullopt;
}

std::vector<PlannedFile> plannedFiles(const ExportInputs &in,
                                      const platform::FolderItem &chosenPage) {
  const QDir media(mediaFolderOf(chosenPage).AbsolutePath());
  const QString movieFileName = in.movie.Name();
  const QString imageMovieName = ImageMovieName(exportName(movieFileName));
  std::vector<PlannedFile> files;
  if (in.layout == PageLayout::StyleSheet) {
    files.push_back({media.filePath(backgroundFileName(imageMovieName)),
                     QStringLiteral("the background image"), FileRole::Picture});
    files.push_back({media.filePath(movieCellFileName(imageMovieName)),
                     QStringLiteral("the movie cell's picture"), FileRole::Picture});
  } else {
    const SliceTable cells = tableSlices(in.x, in.y, in.movieWidth, in.movieHeight,
                                         in.picture.width(), in.picture.height());
    for (int cell = 1; cell <= 9; ++cell) {
      if (!cells[cell].isEmpty())
        files.push_back({media.filePath(sliceFileName(imageMovieName, cell)),
                         QStringLiteral("the slice %1").arg(cell), FileRole::Picture});
    }
  }
  files.push_back({chosenPage.Parent().Child(pageFileName(chosenPage.Name())).AbsolutePath(),
                   QStringLiteral("the page"), FileRole::Page});
  if (in.embedMode == ExternalList)
    files.push_back({media.filePath(QLatin1String(kMovieList)), QStringLiteral("the movie list"),
                     FileRole::MovieList});
  files.push_back({media.filePath(QuelmMovieName(exportName(movieFileName))),
                   QStringLiteral("the poster movie"), FileRole::Poster});
  files.push_back({media.filePath(QLatin1String(kEmbeddingScript)),
                   QStringLiteral("the embedding script"), FileRole::Script});
  files.push_back({media.filePath(movieFileName), QStringLiteral("the copy of the movie"),
                   FileRole::MovieCopy});
  return files;
}

std::optional<QString> nameTooLong(const std::vector<PlannedFile> &planned, const QString &pagePath,
                                   const QString &movieFileName) {
  std::map<QString, long> limits;
  for (const PlannedFile &file : planned) {
    const QFileInfo info(file.path);
    const QString folder = existingFolderAt(info.path());
    auto known = limits.find(folder);
    if (known == limits.end())
      known =
          limits.emplace(folder, ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX))
              .first;
    const long limit = known->second; // -1: the disk sets none, or cannot be asked
    const qsizetype bytes = QFile::encodeName(info.fileName()).size();
    if (limit <= 0 || bytes <= limit)
      continue;
    if (file.path == pagePath)
      return QStringLiteral("The page %1 would have a name of %2 bytes, more than the %3 bytes "
                            "that file names may have on the disk of %4. Nothing was written. "
                            "Choose a shorter name for the page.")
          .arg(quoted(info.fileName()))
          .arg(bytes)
          .arg(limit)
          .arg(quoted(folder));
    return QStringLiteral("The movie %1 would give %2 a name of %3 bytes, more than the %4 bytes "
                          "that file names may have on the disk of %5. Nothing was written. Give "
                          "the movie file a shorter name and import it again.")
        .arg(quoted(movieFileName), file.what)
        .arg(bytes)
        .arg(limit)
        .arg(quoted(folder));
  }
  return std::nullopt;
}

std::optional<QString> overwriteConflict(const std::vector<PlannedFile> &planned,
                                         const QString &movieCopyPath,
                                         const std::vector<ImportedFile> &imported,
                                         const SpriteTrackTest &hasSpriteTrack) {
  // Only the movie's own name is free; every other name is made by the export.
  const auto renameHint = [&](const PlannedFile &a, const PlannedFile &b) {
    return a.path == movieCopyPath || b.path == movieCopyPath
               ? QStringLiteral(" Give the movie file another name and import it again.")
               : QString();
  };
  std::map<QString, bool> foldingFolders;
  const auto folding = [&](const QString &folder) {
    auto known = foldingFolders.find(folder);
    if (known == foldingFolders.end())
      known = foldingFolders.emplace(folder, foldsCase(existingFolderAt(folder))).first;
    return known->second;
  };
  for (size_t i = 0; i < planned.size(); ++i) {
    for (size_t j = i + 1; j < planned.size(); ++j) {
      const PlannedFile &a = planned[i];
      const PlannedFile &b = planned[j];
      if (a.path == b.path)
        return QStringLiteral("The export would write %1 and %2 as the same file %3. Nothing was "
                              "written.%4")
            .arg(a.what, b.what, quoted(a.path), renameHint(a, b));
      const QFileInfo first(a.path);
      const QFileInfo second(b.path);
      if (first.path() == second.path() &&
          first.fileName().compare(second.fileName(), Qt::CaseInsensitive) == 0 &&
          folding(first.path()))
        return QStringLiteral("The export would write %1 %2 and %3 %4 as one file, since the disk "
                              "does not tell capital from small letters. Nothing was written.%5")
            .arg(a.what, quoted(a.path), b.what, quoted(b.path), renameHint(a, b));
    }
  }

  for (const ImportedFile &source : imported) {
    const auto identity = fileIdentity(source.path);
    if (!identity)
      continue;
    for (const PlannedFile &file : planned) {
      if (fileIdentity(file.path) != identity)
        continue;
      if (source.movie && file.path == movieCopyPath)
        continue;
      return QStringLiteral("The export would replace the imported %1 %2 with %3. Nothing was "
                            "written. Choose another folder for the page, or move the %1 elsewhere "
                            "and import it again.")
          .arg(source.movie ? QStringLiteral("movie") : QStringLiteral("picture"),
               quoted(source.path), file.what);
    }
  }

  // What an earlier export left: another page's file is kept where the run would give its name
  // another part. Only the movie's own name can do that, as every other name tells its part.
  for (const PlannedFile &file : planned) {
    const std::optional<FileRole> earlier = earlierRole(file.path, hasSpriteTrack);
    if (!earlier || *earlier == file.role)
      continue;
    if (file.role == FileRole::MovieCopy) {
      const auto movie = std::find_if(imported.begin(), imported.end(),
                                      [](const ImportedFile &source) { return source.movie; });
      if (movie != imported.end() && (fileIdentity(file.path) == fileIdentity(movie->path) ||
                                      earlierRole(movie->path, hasSpriteTrack) == earlier))
        continue;
    }
    return QStringLiteral("The export would replace %1 %2 of an earlier export with %3. Nothing "
                          "was written.%4")
        .arg(roleInWords(*earlier), quoted(file.path), file.what, renameHint(file, file));
  }
  return std::nullopt;
}

} // namespace exporter
