// The export run: the one operation that turns the composed document into a page folder.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/exportnames.h"
#include "export/exportplan.h"
#include "export/mediafolder.h"
#include "export/runguard.h"
#include "export/templatefolder.h"
#include "export/windowbusy.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "shell/aerevealinfinder.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>

#include <exception>

namespace {

// The files this run is about to write, against each other and against the movie and the picture
// the user imported, before the first of them is written.
std::optional<QString> OverwriteConflict(const MainWin &composer) {
  WindowInfo &inspector = windowInfo();
  const QString name = exporter::ExportName(composer.MovieSource.Name());
  const QImage &picture = composer.CanvasImg->pic.image();

  exporter::ExportInputs in;
  in.pagePath =
      composer.fpath.Parent().Child(exporter::PageFileName(composer.fpath.Name())).AbsolutePath();
  in.mediaPath = exporter::MediaFolderOf(composer.fpath).AbsolutePath();
  in.imageMovieName = exporter::ImageMovieName(name);
  in.quelmMovieName = exporter::QuelmMovieName(name);
  in.styleSheet = inspector.PopupMenuPageEncodage->currentIndex() != 0;
  in.cells = exporter::TableSlices(Val(inspector.Posx->text()), Val(inspector.Posy->text()),
                                   composer.CanvasMovie->width(), composer.CanvasMovie->height(),
                                   picture.width(), picture.height());
  in.movieList = inspector.PopupMenuEmbedChoice->currentIndex() == 1;
  in.movieFileName = composer.MovieSource.Name();

  std::vector<exporter::ImportedFile> imported{{composer.MovieSource.AbsolutePath(), true}};
  if (!composer.ImageSource.isNull())
    imported.push_back({composer.ImageSource.AbsolutePath(), false});
  const std::vector<exporter::PlannedFile> planned = exporter::PlannedFiles(in);
  return exporter::OverwriteConflict(planned, planned.back().path, imported);
}

} // namespace

QString MainWin::CheckName(const QString &name) { return exporter::CheckName(name); }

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
          exporter::MissingResources(exporter::CurrentTemplateFolder())) {
    platform::MsgBox(*missing);
    return;
  }

  const std::optional<QString> chosen = platform::dialogs().saveFile(QStringLiteral("index.html"));
  if (!chosen) {
    fpath = platform::FolderItem();
    return;
  }
  fpath = platform::FolderItem::fromPath(*chosen);
  if (const std::optional<QString> conflict = OverwriteConflict(*this)) {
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
  try {
    exporter::YieldDuringRun();
    const QString name = exporter::ExportName(MovieSource.Name());
    ImageMovieName = exporter::ImageMovieName(name);
    QuelmMovieName = exporter::QuelmMovieName(name);

    if (windowInfo().PopupMenuPageEncodage->currentIndex() == 0) {
      ExportImages();
      BuildHTML();
    } else {
      ExportImagesCSS();
      BuildHTMLCSS();
    }

    if (windowInfo().PopupMenuEmbedChoice->currentIndex() == 1)
      BuildExportxml();

    ExportMovie();
    WiredCopyQTtrack(exporter::TemplateName(windowInfo().PopupMenuEmbedChoice->currentIndex()));

    CopyExternalJS();
    CopyFileorFolder(MovieSource, exporter::MediaFolderOf(fpath).Child(MovieSource.Name()));
  } catch (const exporter::RunAbandoned &) {
    // The composer is gone, and this object with it: nothing of it may be touched any more.
    closeBusy();
    return;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    closeBusy();
    platform::reportUnhandledException(failure);
    return;
  }

  closeBusy();
  AERevealInFinder reveal(fpath.AbsolutePath());
}
