#include "composer/movieimport.h"

#include "composer/appevents.h"
#include "composer/dalvocanvas.h"
#include "composer/importrefusal.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "composer/windowqt.h"
#include "platform/dialogs.h"
#include "platform/media/controllerbar.h"
#include "platform/media/moviedecoder.h"
#include "platform/mediasupport.h"
#include "shell/filetypes.h"

#include <QCheckBox>
#include <QLabel>

namespace {

bool fitsBackground(const platform::MovieDecoder &movie, int allowance,
                    const platform::Picture &background, MovieSizeTest test) {
  const int width = movie.movieWidth();
  const int height = movie.movieHeight();
  if (height <= 0)
    return false;
  if (test == MovieSizeTest::Strict)
    return height + allowance < background.Height() && width < background.Width();
  return height + allowance <= background.Height() && width <= background.Width();
}

} // namespace

void importMovieFile(const platform::FolderItem &file, int controllerAllowance,
                     MovieSizeTest test) {
  if (refuseFolder(file, ImportKind::Movie))
    return;
  QString reason;
  platform::MediaSupport *media = platform::mediaSupport(&reason);
  if (!media) {
    platform::MsgBox(platform::mediaSupportFailure(reason));
    return;
  }
  MainWin &composer = mainWin();
  WindowInfo &inspector = windowInfo();
  composer.MovieSource = file;
  // An open picker never shows another movie than the composer's.
  if (WindowQT *picker = openWindowQT())
    picker->followMovieSource();
  const std::unique_ptr<platform::MovieDecoder> movie = media->openMovie(file.path());

  if (inspector.CheckBoxImgFromMovie->isChecked()) {
    windowQT().Show();
    return;
  }
  // A movie whose sample tables were cut off, or whose media data is missing, still opens
  // with its size; only decoding shows that no picture can be had from it. Its first frame
  // tells, and costs little.
  if (!movie || (movie->hasVideo() && movie->frameAt(0).isNull())) {
    platform::MsgBox(
        QStringLiteral("The file \"%1\" can't be opened as a movie.").arg(file.Name()));
    return;
  }
  if (!fitsBackground(*movie, controllerAllowance, composer.CanvasImg->pic, test)) {
    platform::MsgBox(QStringLiteral(
        "Your movie has no video track or has greater dimensions than the background image."));
    return;
  }
  inspector.FieldMovieName->setText(composer.MovieSource.Name());
  inspector.FieldmovieHeight->setText(QString::number(controllerAllowance + movie->movieHeight()));
  inspector.FieldmovieWidth->setText(QString::number(movie->movieWidth()));
  composer.AfficheMovie(QString());
}

bool _ImportMovie_Action() {
  // The allowance is taken before the dialog: a change while it is up does not count.
  const int allowance =
      windowInfo().CheckBoxController->isChecked() ? platform::kControllerBarHeight : 0;
  const std::optional<platform::FolderItem> chosen =
      platform::dialogs().openFile(FileTypes::kMovieTypes);
  if (!chosen)
    return false;
  importMovieFile(*chosen, allowance, MovieSizeTest::Strict);
  return false;
}
