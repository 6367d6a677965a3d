// The export run: the one operation that turns the composed document into a page folder.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/core/exportnames.h"
#include "export/core/exportplan.h"
#include "export/core/mediafolder.h"
#include "export/core/templatefolder.h"
#include "export/run/runguard.h"
#include "export/run/windowbusy.h"
#include "platform/application.h"
#include "platform/base/textnumber.h"
#include "platform/dialogs.h"
#include "shell/aerevealinfinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The files this run is about to write, against each other and against the movie and the picture
// the user imported, before the first of them is written.
std::optional<QString> overwriteConflict(const exporter::ExportInputs &in,
                                         const platform::FolderItem &chosenPage) {
  std::vector<exporter::ImportedFile> imported{{in.movie.AbsolutePath(), true}};
  if (!in.pictureFile.isNull())
    imported.push_back({in.pictureFile.AbsolutePath(), false});
  const std::vector<exporter::PlannedFile> planned = exporter::plannedFiles(in, chosenPage);
  return exporter::overwriteConflict(planned, planned.back().path, imported);
}

} // namespace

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
  if (MovieSource.isNull()) {
    platform::MsgBox(QStringLiteral("You have to choose a movie file."));
    return;
  }
  // Without its resources the run would write a page that loads a script that is not there; the
  // user learns it before choosing where the page goes.
  if (const std::optional<QString> missing =
          exporter::missingResources(exporter::currentTemplateFolder())) {
    platform::MsgBox(*missing);
    return;
  }

  const std::optional<QString> chosen = platform::dialogs().saveFile(QStringLiteral("index.html"));
  if (!chosen) {
    fpath = platform::FolderItem();
    return;
  }
  fpath = platform::FolderItem::fromPath(*chosen);
  // The composition and the options as they stand now are what the whole run exports.
  readExportInputs();
  // The value shares the background picture; it is let go with the run, so that it never holds
  // a picture the composer no longer shows.
  const auto releaseInputs = [this] { RunInputs = {}; };
  if (const std::optional<QString> conflict = overwriteConflict(RunInputs, fpath)) {
    releaseInputs();
    platform::MsgBox(*conflict);
    return;
  }
  const exporter::RunGuard running(this);

  // The progress window holds every other window up while it shows, so that no click, drag or
  // menu changes the document midway; it is still held by a guarded pointer, as the application
  // may be quitting under it.
  const QPointer<WindowBusy> busy = &windowBusy();
  busy->startRun();
  busy->show();
  const auto closeBusy = [&busy] {
    if (busy)
      busy->endRun();
  };

  // A failure that escapes a step ends the run there; the progress window must not outlive it.
  // The work starts at once: the window is painted at the run's first yield, while the
  // pictures' threads encode, rather than before anything is written.
  try {
    const QString name = exporter::exportName(RunInputs.movie.Name());
    ImageMovieName = exporter::ImageMovieName(name);
    QuelmMovieName = exporter::QuelmMovieName(name);

    if (RunInputs.layout == exporter::PageLayout::Table) {
      ExportImages();
      BuildHTML();
    } else {
      ExportImagesCSS();
      BuildHTMLCSS();
    }

    if (RunInputs.embedMode == exporter::ExternalList)
      BuildExportxml();

    ExportMovie();
    WiredCopyQTtrack(exporter::templateName(RunInputs.embedMode));

    CopyExternalJS();
    CopyFileorFolder(RunInputs.movie, exporter::mediaFolderOf(fpath).Child(RunInputs.movie.Name()));
  } catch (const exporter::RunAbandoned &) {
    // The composer is gone, and this object with it: nothing of it may be touched any more.
    closeBusy();
    return;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    releaseInputs();
    closeBusy();
    platform::reportUnhandledException(failure);
    return;
  }

  releaseInputs();
  closeBusy();
  AERevealInFinder reveal(fpath.AbsolutePath());
}
