// The export run: the one operation that turns the composed document into a page folder.
#include "export/run/exportrun.h"

#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/core/exportnames.h"
#include "export/core/exportplan.h"
#include "export/core/filecopy.h"
#include "export/core/mediafolder.h"
#include "export/core/templatefolder.h"
#include "export/run/runguard.h"
#include "export/run/windowbusy.h"
#include "platform/application.h"
#include "platform/base/textnumber.h"
#include "platform/dialogs.h"
#include "quicktime/quicktime.h"
#include "shell/aerevealinfinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <QFile>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A run needs a movie.
bool movieChosen(const MainWin &composer) {
  if (!composer.MovieSource.isNull())
    return true;
  platform::MsgBox(QStringLiteral("You have to choose a movie file."));
  return false;
}

// Without its resources the run would write a page that loads a script that is not there; the
// user learns it before choosing where the page goes.
bool resourcesPresent() {
  const std::optional<QString> missing =
      exporter::missingResources(exporter::currentTemplateFolder());
  if (missing)
    platform::MsgBox(*missing);
  return !missing;
}

// The save dialog offers "index.html"; the chosen file is fpath, nothing after a cancel.
bool pageFileChosen(MainWin &composer) {
  const std::optional<QString> chosen = platform::dialogs().saveFile(QStringLiteral("index.html"));
  composer.fpath = chosen ? platform::FolderItem::fromPath(*chosen) : platform::FolderItem();
  return chosen.has_value();
}

// A poster is told by its sprite track; a file the library cannot read as a movie is none.
bool hasSpriteTrack(const QString &path) {
  namespace qt = kelvory::quicktime;
  const auto movie = qt::AtomMovie::open(QFile::encodeName(path).toStdString());
  if (!movie)
    return false;
  for (int track = 0; track < movie->trackCount(); ++track)
    if (movie->handlerType(track) == qt::fourcc("sprt"))
      return true;
  return false;
}

// The files this run is about to write, against the longest name their disk takes, against each
// other, against the movie and the picture the user imported and against what earlier exports
// left there, before the first of them is written.
std::optional<QString> overwriteConflict(const MainWin &composer) {
  const exporter::ExportInputs &in = composer.RunInputs;
  std::vector<exporter::ImportedFile> imported{{in.movie.AbsolutePath(), true}};
  if (!in.pictureFile.isNull())
    imported.push_back({in.pictureFile.AbsolutePath(), false});
  const std::vector<exporter::PlannedFile> planned = exporter::plannedFiles(in, composer.fpath);
  const QString page =
      composer.fpath.Parent().Child(exporter::pageFileName(composer.fpath.Name())).AbsolutePath();
  if (std::optional<QString> tooLong = exporter::nameTooLong(planned, page, in.movie.Name()))
    return tooLong;
  return exporter::overwriteConflict(planned, planned.back().path, imported, hasSpriteTrack);
}

// The progress window holds every other window up while it shows, so that no click, drag
// or menu changes the document midway; it is held by a guarded pointer, as the application may
// be quitting under it. The work starts at once: the window is painted at the run's first yield,
// while the pictures' threads encode, rather than before anything is written.
QPointer<WindowBusy> showProgressWindow() {
  const QPointer<WindowBusy> busy = &windowBusy();
  busy->startRun();
  busy->show();
  return busy;
}

// Closed by the run alone.
void closeProgressWindow(const QPointer<WindowBusy> &busy) {
  if (busy)
    busy->endRun();
}

// The export names, from the movie file's name.
void deriveExportNames(MainWin &composer) {
  const QString name = exporter::exportName(composer.RunInputs.movie.Name());
  composer.ImageMovieName = exporter::ImageMovieName(name);
  composer.QuelmMovieName = exporter::QuelmMovieName(name);
}

// The pictures of the page layout, then the page that reads their slicing table.
void writePicturesAndPage(MainWin &composer) {
  if (composer.RunInputs.layout == exporter::PageLayout::Table) {
    composer.ExportImages();
    composer.BuildHTML();
  } else {
    composer.ExportImagesCSS();
    composer.BuildHTMLCSS();
  }
}

// The movie list, for the embed mode that reads it.
void writeMovieList(MainWin &composer) {
  if (composer.RunInputs.embedMode == exporter::ExternalList)
    composer.BuildExportxml();
}

// The poster movie with the embed mode's sprite track.
void writePosterMovie(MainWin &composer) {
  composer.ExportMovie();
  composer.WiredCopyQTtrack(exporter::templateName(composer.RunInputs.embedMode));
}

// The copy of the movie into "media", named like the movie file.
platform::FolderItem movieCopyOf(const MainWin &composer) {
  return exporter::mediaFolderOf(composer.fpath).Child(composer.RunInputs.movie.Name());
}

// The embedding script, then the movie's copy, into "media". A copy that failed is reported as
// the copy routine reports one, and the run goes on.
void copyScriptAndMovie(MainWin &composer, exporter::PendingCopy &movieCopy) {
  composer.CopyExternalJS();
  QString reason;
  if (!movieCopy.finish(exporter::yieldDuringRun, &reason))
    platform::MsgBox(exporter::uncopiedText(composer.RunInputs.movie.Name(),
                                            movieCopyOf(composer).AbsolutePath(), reason));
}

// The export steps, in their order. A step that yields may find the composer closed: it throws
// RunAbandoned, and no later step runs.
void runExportSteps(MainWin &composer) {
  deriveExportNames(composer);
  // The movie's copy is the run's longest write and needs nothing the other steps make: it starts
  // here, on a thread of its own, so that the disk copies while the pictures are encoded, and is
  // put in place at its own step; a run that ends before leaves any earlier copy as it was. It
  // goes by the bytes of the movie's name, which need not be UTF-8.
  exporter::ensureMediaFolder(composer.fpath);
  exporter::PendingCopy movieCopy(composer.RunInputs.movie.path(), movieCopyOf(composer).path());
  writePicturesAndPage(composer);
  writeMovieList(composer);
  writePosterMovie(composer);
  copyScriptAndMovie(composer, movieCopy);
}

} // namespace

void registerExportRun() { MainWin::exportCommand = &MainWin::Export; }

QString MainWin::CheckName(const QString &name) { return exporter::CheckName(name); }

void MainWin::readExportInputs() {
  WindowInfo &inspector = windowInfo();
  exporter::ExportInputs in;
  in.movie = MovieSource;
  in.pictureFile = ImageSource;
  in.layout = exporter::pageLayoutOf(inspector.PopupMenuPageEncodage->currentIndex());
  in.embedMode = exporter::embedModeOf(inspector.PopupMenuEmbedChoice->currentIndex());
  // The inspector shows the frame's place as the composer last wrote it; a label that holds no
  // number yet (the frame never drawn) counts as 0.
  in.x = platform::Val(inspector.Posx->text());
  in.y = platform::Val(inspector.Posy->text());
  in.movieWidth = CanvasMovie->width();
  in.movieHeight = CanvasMovie->height();
  in.picture = CanvasImg->pic.image();
  in.fade = inspector.CheckBoxfade->isChecked();
  in.frame = inspector.CheckBoxFrame->isChecked();
  in.message = inspector.CheckBoxAddTEXT->isChecked();
  in.controller = inspector.CheckBoxController->isChecked();
  in.protect = inspector.CheckBoxProtect->isChecked();
  in.backgroundColor = BackgroundColor;
  in.textColor = TextColor;
  in.messageText = QuelmMessage;
  in.font = WhichFont;
  RunInputs = std::move(in);
}

void MainWin::Export() {
  // The run yields to the event loop in its long loops, so a second click on Export could start a
  // run inside the running one; it is ignored instead.
  if (exporter::RunGuard::running())
    return;
  if (!movieChosen(*this) || !resourcesPresent() || !pageFileChosen(*this))
    return;

  // The composition and the options as they stand now are what the whole run exports. The value
  // shares the background picture; it is let go with the run, so that it never holds a picture
  // the composer no longer shows.
  readExportInputs();
  const auto releaseInputs = [this] { RunInputs = {}; };
  if (const std::optional<QString> conflict = overwriteConflict(*this)) {
    releaseInputs();
    platform::MsgBox(*conflict);
    return;
  }
  const exporter::RunGuard running(this);
  const QPointer<WindowBusy> busy = showProgressWindow();

  // A failure that escapes a step ends the run there; the progress window must not outlive it.
  try {
    runExportSteps(*this);
  } catch (const exporter::RunAbandoned &) {
    // The composer is gone, and this object with it: nothing of it may be touched any more.
    closeProgressWindow(busy);
    return;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    releaseInputs();
    closeProgressWindow(busy);
    platform::reportUnhandledException(failure);
    return;
  }

  releaseInputs();
  closeProgressWindow(busy);
  // The file manager is asked to show the chosen file.
  AERevealInFinder reveal(fpath.AbsolutePath());
}
