// The poster movie the page embeds: the movie cell's picture as a movie of one frame, carrying a
// copy of the embed mode's sprite track, which does whatever the poster does in the browser.
//
// The poster is written once: ExportMovie makes it in memory and WiredCopyQTtrack, which adds
// the sprite track, writes it, with or without that track.
//
// Two kinds of failure are told apart. A poster that cannot be made or written ends the run, as
// every other failure of a step does: the page would embed a movie that is not there. A sprite
// template that cannot be used is reported and the run goes on, since the poster still shows its
// picture without it.
#include "composer/mainwin.h"
#include "export/core/exportnames.h"
#include "export/core/mediafolder.h"
#include "export/core/slicegeometry.h"
#include "export/core/templatefolder.h"
#include "export/run/runguard.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "quicktime/quicktime.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace qt = kelvory::quicktime;

namespace exporter {

// The poster as ExportMovie left it for the sprite step.
struct PendingPoster {
  std::filesystem::path file;
  qt::AtomMovie movie;
};

} // namespace exporter

namespace {

// Thrown for the run's own handler, which reports it and ends the run.
[[noreturn]] void posterFailure(const QString &what, const std::optional<qt::Error> &error) {
  std::string text = what.toStdString();
  if (error)
    text += " (" + error->message + ")";
  throw std::runtime_error(text);
}

std::optional<std::uint32_t> timeScaleOf(const std::filesystem::path &file) {
  const auto movie = qt::AtomMovie::open(file);
  if (!movie || movie->timeScale() == 0)
    return std::nullopt;
  return movie->timeScale();
}

// The template folder rule of the copies into "media", so that the script and the templates are
// always taken from the same folder. A folder that is not there gives no reference at all.
platform::FolderItem templateFile(const QString &templateName) {
  const platform::FolderItem wired =
      platform::FolderItem::fromPath(exporter::currentTemplateFolder());
  if (!wired.Directory())
    return {};
  return wired.Child(exporter::templateFileName(templateName));
}

// The poster for the sprite step: the one ExportMovie left in memory for that file, else the
// file as it lies. `unwritten` tells which.
qt::VantelMovie takePoster(std::shared_ptr<exporter::PendingPoster> &pendingPoster,
                           const std::filesystem::path &file, bool &unwritten) {
  const std::shared_ptr<exporter::PendingPoster> pending = std::move(pendingPoster);
  pendingPoster.reset();
  unwritten = pending && pending->file == file;
  if (unwritten)
    return qt::VantelMovie(std::move(pending->movie), file);
  return qt::VantelMovie(file, false);
}

// The poster's write is the last call made on it: a failure the plugin kept is the write's.
void checkPosterWritten(const qt::VantelMovie &poster, const QString &name) {
  if (poster.lastError())
    posterFailure(QStringLiteral("the poster movie %1 cannot be written").arg(name),
                  poster.lastError());
}

// A poster taken from memory is written as it is when no track is added to it.
void writeUnchanged(qt::VantelMovie &poster, bool unwritten, const QString &name) {
  if (!unwritten)
    return;
  poster.qtFlush();
  checkPosterWritten(poster, name);
}

// A poster left in memory is written as it is when the sprite step ends before it is opened.
void writePendingPoster(std::shared_ptr<exporter::PendingPoster> &pendingPoster,
                        const QString &name) {
  if (!pendingPoster)
    return;
  const std::filesystem::path file = pendingPoster->file;
  bool unwritten = false;
  qt::VantelMovie poster = takePoster(pendingPoster, file, unwritten);
  writeUnchanged(poster, unwritten, name);
}

} // namespace

void MainWin::ExportMovie() {
  pendingPoster_.reset();
  const platform::FolderItem media = exporter::mediaFolderOf(fpath);
  if (media.isNull())
    return;
  const platform::FolderItem image = media.Child(exporter::movieCellFileName(ImageMovieName));
  const platform::FolderItem posterFile = media.Child(QuelmMovieName);

  // The run's own movie cell, as its slicer encoded it, whether or not its file was written; the
  // file as it lies when the poster is made on its own.
  const std::optional<QByteArray> cellJpeg = std::exchange(movieCellJpeg_, std::nullopt);
  auto source = cellJpeg ? qt::EditableMovie::stillImage(qt::ByteView(
                               reinterpret_cast<const std::uint8_t *>(cellJpeg->constData()),
                               std::size_t(cellJpeg->size())))
                         : qt::EditableMovie::openStillImage(image.path());
  if (!source)
    posterFailure(QStringLiteral(
                      "the poster movie cannot be made: the movie cell's picture %1 cannot be read")
                      .arg(image.Name()),
                  source.error());

  qt::EditableMovie poster = qt::EditableMovie::createUnwritten(posterFile.path());
  poster.setProgressHandler([](double) { platform::YieldToNextThread(); });

  // The library's progress calls yield but are not the place to end the run: it is ended once the
  // library has returned.
  const auto appended = poster.appendMovieSegment(*source, 0, source->duration(), true);
  exporter::checkComposer();
  if (!appended)
    posterFailure(QStringLiteral("the poster movie %1 cannot be made").arg(posterFile.Name()),
                  appended.error());

  // Handed on as its file would read back, so that the sprite step meets the same movie, and
  // writes the same bytes, as it would have opening a poster written here.
  auto laidOut = poster.movie().toBytes();
  if (!laidOut)
    posterFailure(QStringLiteral("the poster movie %1 cannot be made").arg(posterFile.Name()),
                  laidOut.error());
  auto made = qt::AtomMovie::fromBytes(std::move(*laidOut));
  if (!made)
    posterFailure(QStringLiteral("the poster movie %1 cannot be made").arg(posterFile.Name()),
                  made.error());
  pendingPoster_ = std::make_shared<exporter::PendingPoster>(
      exporter::PendingPoster{posterFile.path(), std::move(*made)});
}

void MainWin::WiredCopyQTtrack(const QString &templateName) {
  QString name = templateName;

  Spritefolder = templateFile(name);
  if (Spritefolder.isNull()) {
    writePendingPoster(pendingPoster_, QuelmMovieName);
    platform::MsgBox(QStringLiteral("Do not find Movie Sprite !"));
    return;
  }

  const platform::FolderItem posterFile = exporter::mediaFolderOf(fpath).Child(QuelmMovieName);
  bool unwritten = false;
  qt::VantelMovie movie = takePoster(pendingPoster_, posterFile.path(), unwritten);
  if (!movie.isOpen())
    posterFailure(QStringLiteral("the poster movie %1 cannot be opened to add its sprite track")
                      .arg(QuelmMovieName),
                  movie.lastError());

  // The template is checked before anything of the poster changes: a template that cannot be used
  // leaves the poster as a plain picture.
  if (!Spritefolder.Exists()) {
    writeUnchanged(movie, unwritten, QuelmMovieName);
    platform::MsgBox(
        QStringLiteral("The sprite template %1 is missing from the template folder %2.")
            .arg(Spritefolder.Name(), Spritefolder.Parent().AbsolutePath()));
    return;
  }
  qt::VantelMovie sprite(Spritefolder.path(), false);
  if (!sprite.isOpen() || sprite.qtTracksCount() == 0) {
    writeUnchanged(movie, unwritten, QuelmMovieName);
    platform::MsgBox(QStringLiteral("The sprite template %1 is not a movie with a sprite track.")
                         .arg(Spritefolder.AbsolutePath()));
    return;
  }

  qt::VantelGraphicsContext gc;
  qt::VantelRect cell;
  cell.width = MyImgPos(exporter::kMovieCell, exporter::kFieldWidth);
  cell.height = MyImgPos(exporter::kMovieCell, exporter::kFieldHeight);

  // Both movies come from this application with the same time scale, so the template's number is
  // taken as it is; a template made elsewhere has its duration converted to the poster's units.
  const auto posterScale = timeScaleOf(posterFile.path());
  const auto spriteScale = timeScaleOf(Spritefolder.path());
  std::int64_t duration = sprite.qtDuration();
  if (posterScale && spriteScale)
    duration =
        std::int64_t(qt::rescaleDuration(std::uint64_t(duration), *spriteScale, *posterScale));
  movie.setQtDuration(duration);

  // Only the copy in memory is mapped: the template file itself is never written.
  qt::VantelTrack spriteLast = sprite.qtTrack(sprite.qtTracksCount() - 1);
  gc.srcBounds = spriteLast.qtBounds();
  gc.dstBounds = cell;
  spriteLast.qtDisplayProperties(gc);

  // Wired actions find the sprite track by its name, so a second track of that name would make
  // the target ambiguous.
  for (int i = 0; i < movie.qtTracksCount(); ++i) {
    if (QString::fromStdString(movie.qtTrack(i).qtTrackName()) == name) {
      platform::MsgBox(QStringLiteral("already a SpriteTrack named : ") + name);
      name.clear();
      break;
    }
    exporter::yieldDuringRun();
  }

  if (!name.isEmpty()) {
    movie.qtInsertTrack(sprite.qtTrack(0), std::nullopt, true);
    movie.qtTrack(movie.qtTracksCount() - 1).setQtTrackLayer(-100);
  }
  qt::VantelTrack last = movie.qtTrack(movie.qtTracksCount() - 1);
  last.setQtTrackName(sprite.qtTrack(0).qtTrackName());
  last.setEnabled(true);

  // The plugin keeps its failures to itself; a poster without its sprite track must not pass for
  // a finished one, nor one that did not reach its file.
  const std::optional<qt::Error> editFailure = movie.lastError();
  movie.qtFlush();
  if (editFailure)
    posterFailure(QStringLiteral("the sprite track cannot be added to the poster movie %1")
                      .arg(QuelmMovieName),
                  editFailure);
  checkPosterWritten(movie, QuelmMovieName);
}
