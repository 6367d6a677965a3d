#include "composer/windowqt.h"

#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/dialogs.h"
#include "platform/media/controllerbar.h"
#include "platform/media/framegrabber.h"
#include "platform/media/moviedecoder.h"
#include "platform/media/movieplayer.h"
#include "platform/mediasupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kMinimumWidth = 320;
constexpr int kMinimumHeight = 240;
// Room below the player for the button row.
constexpr int kButtonRowHeight = 32;
// The background is always this much taller than the frame, so the controller bar can be
// switched on later without the movie outgrowing it.
constexpr int kBackgroundExtraHeight = platform::kControllerBarHeight;

// Why the picker cannot show a movie that opened, or an empty text when it can: a movie of
// sound alone, or one whose frames all fail to decode, would leave it an empty window.
QString noPictureReason(platform::MovieDecoder &movie) {
  if (!movie.hasVideo())
    return QStringLiteral("it has no video track.");
  if (movie.frameAt(0).isNull())
    return QStringLiteral("none of its frames can be decoded.");
  return {};
}

} // namespace

WindowQT &windowQT() { return platform::windowInstance<WindowQT>(false); }
WindowQT *openWindowQT() { return platform::openWindowInstance<WindowQT>(); }

WindowQT::WindowQT() {
  setObjectName(QStringLiteral("WindowQT"));
  Layout();
  CreateControls();
}

void WindowQT::Layout() {
  setWindowTitle(QStringLiteral("Choose Picture"));
  // A document window with close and minimise boxes and no zoom box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setContentSize(320, 288);
  setContentMinimumSize(kMinimumWidth, kMinimumHeight);
  setContentMaximumSize(32000, 32000);
}

void WindowQT::CreateControls() { _CreateControls0(); }

void WindowQT::_CreateControls0() {
  // Without the media module the picker has no player; opening it says why (Event_Open).
  if (platform::MediaSupport *media = platform::mediaSupport()) {
    MoviePlayer1 = media->newMoviePlayer(content());
    MoviePlayer1->setObjectName(QStringLiteral("MoviePlayer1"));
    MoviePlayer1->setGeometry(0, 0, 320, 256);
  }

  BevelButton1 = new QPushButton(QStringLiteral("Get Picture"), content());
  BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
  BevelButton1->setGeometry(154, 261, 162, 22);
  BevelButton1->setFocusPolicy(Qt::NoFocus);
  anchor(BevelButton1, Right | Bottom);
  connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });

  // Below the window's lower edge at every size: the picker closes by its close box.
  BevelButton2 = new QPushButton(QStringLiteral("Close"), content());
  BevelButton2->setObjectName(QStringLiteral("BevelButton2"));
  BevelButton2->setGeometry(0, 378, 96, 22);
  BevelButton2->setFocusPolicy(Qt::NoFocus);
  anchor(BevelButton2, Left | Bottom);
  connect(BevelButton2, &QPushButton::clicked, this, [this] { BevelButton2_Action(); });
}

void WindowQT::Show() {
  if (isClosed())
    return;
  followMovieSource();
  if (isClosed())
    return;
  show();
  raise();
  activateWindow();
}

void WindowQT::Event_Open() { showMovieSource(); }

void WindowQT::followMovieSource() {
  if (MoviePlayer1 && MoviePlayer1->movieFile() != mainWin().MovieSource.path())
    showMovieSource();
}

void WindowQT::showMovieSource() {
  const MainWin &composer = mainWin();
  if (composer.MovieSource.isNull()) {
    platform::MsgBox(QStringLiteral("Please import a movie file!"));
    close();
    return;
  }
  QString reason;
  platform::MediaSupport *media = platform::mediaSupport(&reason);
  // The player was made with the window, from the same module.
  if (!media) {
    platform::MsgBox(platform::mediaSupportFailure(reason));
    close();
    return;
  }
  // A file that yields no movie leaves the player empty, at its current size.
  const std::unique_ptr<platform::MovieDecoder> movie =
      media->openMovie(composer.MovieSource.path());
  if (const QString why = movie ? noPictureReason(*movie) : QString(); !why.isEmpty()) {
    platform::MsgBox(QStringLiteral("No picture can be taken from the movie \"%1\": %2")
                         .arg(composer.MovieSource.Name(), why));
    close();
    return;
  }
  MoviePlayer1->setMovie(movie.get());
  if (movie)
    fitPlayerToScreen(*movie);
  // Sized by the movie, never by the user: a movie that replaces another frees the size first.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // The minimum size holds for a small movie too, so the button row keeps its place.
  setContentSize(std::max(MoviePlayer1->width(), kMinimumWidth),
                 std::max(MoviePlayer1->height() + kButtonRowHeight, kMinimumHeight));
  setFixedSize(size());
  update();
}

void WindowQT::fitPlayerToScreen(const platform::MovieDecoder &movie) {
  const QSize room = availableContentSize() - QSize(0, kButtonRowHeight);
  if (MoviePlayer1->width() <= room.width() && MoviePlayer1->height() <= room.height())
    return;
  // Scaled down as a whole, so the picture keeps its proportions; the controller bar keeps its
  // height. "Get Picture" still takes the frame at the movie's own size.
  const double scale = std::min(
      static_cast<double>(room.width()) / movie.movieWidth(),
      static_cast<double>(room.height() - platform::kControllerBarHeight) / movie.movieHeight());
  MoviePlayer1->resize(static_cast<int>(movie.movieWidth() * scale),
                       static_cast<int>(movie.movieHeight() * scale) +
                           platform::kControllerBarHeight);
}

void WindowQT::BevelButton1_Action() {
  WindowInfo &inspector = windowInfo();
  MainWin &composer = mainWin();
  const int ctrl = inspector.CheckBoxController->isChecked() ? platform::kControllerBarHeight : 0;

  // The frame taken is the frame on the screen when the button was pressed.
  MoviePlayer1->pause();
  // The picker is open, so the media module is loaded.
  const std::unique_ptr<platform::FrameGrabber> grabber =
      platform::mediaSupport()->openFrameGrabber(composer.MovieSource.path());
  QImage frame;
  if (grabber) {
    grabber->setPosition(MoviePlayer1->position());
    frame = grabber->picture();
  }
  if (frame.isNull()) {
    // Nothing changes; the picker stays open so another frame can be tried.
    platform::MsgBox(
        QStringLiteral("No picture can be taken from the movie \"%1\" at this position.")
            .arg(composer.MovieSource.Name()));
    return;
  }
  const int w = frame.width();
  const int h = frame.height();

  composer.CanvasImg->pic = platform::Picture(w, h + kBackgroundExtraHeight, 32);
  platform::Graphics g = composer.CanvasImg->pic.graphics();
  g.DrawPicture(platform::Picture::fromImage(frame), 0, 0, w, h + ctrl, 0, 0, w, h);
  composer.CanvasImg->update();

  inspector.FieldMovieName->setText(composer.MovieSource.Name());
  inspector.FieldmovieHeight->setText(QString::number(grabber->movieHeight() + ctrl));
  inspector.FieldmovieWidth->setText(QString::number(grabber->movieWidth()));
  composer.AfficheMovie(QString());

  composer.CanvasMovie->move(0, composer.CanvasMovie->y());
  composer.CanvasMovie->move(composer.CanvasMovie->x(), 0);
  // The window's corner is the picture's only while the composer is not scrolled.
  composer.keepFrameOnPicture();
  composer.CanvasMovie->update();
  composer.resetwindow = true;

  composer.show();
  composer.raise();
  composer.activateWindow();
  close();
}

void WindowQT::BevelButton2_Action() { close(); }
