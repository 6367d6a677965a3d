// How the user places the movie frame on the background (mouse and arrow keys), how the
// background scrolls under it, and how the composer fits itself to a new background.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/appresources.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>

namespace {

// Room kept along the right and bottom edges for the scroll bars.
constexpr int kScrollBarRoom = 16;
// The fitting never makes the window narrower than this.
constexpr int kNarrowestFittedWidth = 240;

void setFrameCursor(QWidget *frame, const std::optional<QCursor> &cursor) {
  if (cursor)
    frame->setCursor(*cursor);
}

// The frame's corner in window coordinates. The frame is a child of the background canvas
// (so that it scrolls with it), while the placement rules speak of window coordinates.
QPoint frameCorner(const MainWin &window) {
  return window.CanvasMovie->pos() + window.CanvasImg->pos();
}

void moveFrame(MainWin &window, int left, int top) {
  window.CanvasMovie->move(QPoint(left, top) - window.CanvasImg->pos());
}

// Where the picture lies in window coordinates: shifted by the scroll offsets, below the
// canvas's top.
QPoint pictureOrigin(const MainWin &window) {
  return {window.jLeft, window.jTop + window.CanvasImg->y()};
}

// The drag's clamps, taken on the picture itself: the frame ends on the picture whatever part
// of it is scrolled into view. A frame larger than the picture cannot lie on it; its right and
// bottom edges then meet the picture's, since those steps come last.
QPoint clampedOnPicture(const MainWin &window, QPoint onPicture) {
  const int pw = window.CanvasImg->pic.Width();
  const int ph = window.CanvasImg->pic.Height();
  const int fw = window.CanvasMovie->width();
  const int fh = window.CanvasMovie->height();
  int x = onPicture.x();
  int y = onPicture.y();
  if (x < 0)
    x = 0;
  if (pw < x + fw)
    x = pw - fw;
  if (y < 0)
    y = 0;
  if (ph < y + fh)
    y = ph - fh;
  return {x, y};
}

} // namespace

void MainWin::CanvasMovie_MouseEnter() {
  if (!MovieSource.isNull())
    setFrameCursor(CanvasMovie, openhand());
}

bool MainWin::CanvasMovie_MouseDown(int x, int y) {
  oldx = x;
  oldy = y;
  CanvasMovie->setFocus(Qt::MouseFocusReason);
  return true;
}

void MainWin::CanvasMovie_MouseDrag(int x, int y) {
  if (MovieSource.isNull())
    return;
  setFrameCursor(CanvasMovie, closehand());
  if (x != oldx || y != oldy) {
    // The anchor stays put: x and y are measured from the frame's corner, which moves with
    // the frame, so the point grabbed at the mouse-down stays under the mouse.
    const QPoint moved = frameCorner(*this) + QPoint(x - oldx, y - oldy);
    const QPoint origin = pictureOrigin(*this);
    const QPoint corner = clampedOnPicture(*this, moved - origin) + origin;
    moveFrame(*this, corner.x(), corner.y());
  }
  // Also without movement: the paint that follows rewrites the position labels.
  CanvasMovie->update();
}

void MainWin::CanvasMovie_MouseUp(int, int) {
  if (!MovieSource.isNull())
    setFrameCursor(CanvasMovie, openhand());
}

bool MainWin::CanvasMovie_KeyDown(QKeyEvent *) {
  // The key the event names does not matter: every arrow held down right now nudges the
  // frame, so that two arrows held together move it diagonally. The keys keep the frame on
  // the canvas's visible rectangle, not on the picture.
  const int cl = CanvasImg->x();
  const int ct = CanvasImg->y();
  const int cw = CanvasImg->width();
  const int ch = CanvasImg->height();
  const int fw = CanvasMovie->width();
  const int fh = CanvasMovie->height();
  const QPoint corner = frameCorner(*this);
  int fl = corner.x();
  int ft = corner.y();
  if (platform::AsyncKeyDown(platform::kKeyLeftArrow)) {
    fl = fl - 1;
    if (fl < 0)
      fl = 0;
  }
  if (platform::AsyncKeyDown(platform::kKeyRightArrow)) {
    fl = fl + 1;
    if (cl + cw < fl + fw)
      fl = cl + cw - fw;
  }
  if (platform::AsyncKeyDown(platform::kKeyDownArrow)) {
    ft = ft + 1;
    if (ct + ch < ft + fh)
      ft = ct + ch - fh;
  }
  if (platform::AsyncKeyDown(platform::kKeyUpArrow)) {
    ft = ft - 1;
    if (ft < ct)
      ft = ct;
  }
  if (QPoint(fl, ft) != corner)
    moveFrame(*this, fl, ft);
  // A frame larger than the visible canvas, or a canvas larger than a new picture that the
  // window has not fitted yet, can leave the canvas's rectangle reaching off the picture.
  keepFrameOnPicture();
  return false;
}

void MainWin::keepFrameOnPicture() {
  const QPoint origin = pictureOrigin(*this);
  const QPoint corner = frameCorner(*this);
  const QPoint placed = clampedOnPicture(*this, corner - origin) + origin;
  if (placed != corner)
    moveFrame(*this, placed.x(), placed.y());
}

void MainWin::placeFrameOnPicture(QPoint onPicture) {
  const QPoint corner = onPicture + pictureOrigin(*this);
  moveFrame(*this, corner.x(), corner.y());
}

void setScrollMaximum(QScrollBar *bar, int maximum) {
  // Qt takes a maximum below the minimum as a new minimum and brings the value down to it: the
  // offsets would turn positive and the picture would be drawn away from the canvas's corner.
  bar->setMaximum(std::max(0, maximum));
}

void MainWin::publishFramePosition() {
  // A move while the application quits must not bring a closed inspector back.
  if (platform::isQuitting())
    return;
  const QPoint onPicture = frameCorner(*this) - pictureOrigin(*this);
  WindowInfo &inspector = windowInfo();
  const auto write = [](QLabel *label, int value) {
    const QString text = QString::number(value);
    if (label->text() != text)
      label->setText(text);
  };
  write(inspector.Posx, onPicture.x());
  write(inspector.Posy, onPicture.y());
}

void MainWin::CanvasMovie_Paint(platform::Graphics &) { publishFramePosition(); }

void MainWin::ScrollBarVert_ValueChanged() {
  CanvasImg->Scrollmeto(jLeft, -ScrollBarVert->value());
}

void MainWin::ScrollBarHor_ValueChanged() { CanvasImg->Scrollmeto(-ScrollBarHor->value(), jTop); }

void MainWin::Event_Resized() { resetwindow = true; }

bool MainWin::event(QEvent *event) {
  // Every paint inside the window, also one of an opaque control alone that leaves the
  // window's own surface unpainted, starts with an update of the window's picture: the
  // fitting runs there as at the window's own paint, so that it never waits for an
  // unrelated repaint.
  if (event->type() == QEvent::UpdateRequest)
    platform::runHandler([this] { fitWindowWhenAsked(); });
  return platform::Window::event(event);
}

bool MainWin::eventFilter(QObject *watched, QEvent *event) {
  // The labels follow every move of the frame, also one that leaves it out of view, where it
  // does not paint.
  if (watched == CanvasMovie && event->type() == QEvent::Move)
    publishFramePosition();
  return platform::Window::eventFilter(watched, event);
}

void MainWin::Event_Paint(platform::Graphics &) { fitWindowWhenAsked(); }

void MainWin::fitWindowWhenAsked() {
  if (resetwindow) {
    const int ct = CanvasImg->y();
    const int pw = CanvasImg->pic.Width();
    const int ph = CanvasImg->pic.Height();
    // The window's width and height are those of its content, below the menu bar.
    const int frameWidth = width() - contentWidth();
    const int frameHeight = height() - contentHeight();
    int cw = 0;
    int ch = 0;
    const int W = contentWidth();
    if (pw < W - kScrollBarRoom) {
      cw = pw;
      const int fitted =
          pw + kScrollBarRoom < kNarrowestFittedWidth ? kNarrowestFittedWidth : pw + kScrollBarRoom;
      // Qt keeps the window within its minimum size, so a narrower request stops there.
      resize(fitted + frameWidth, height());
    } else {
      cw = W - kScrollBarRoom;
    }
    const int H = contentHeight();
    if (ph < H - ct - kScrollBarRoom) {
      ch = ph;
      resize(width(), ph + ct + kScrollBarRoom + frameHeight);
    } else {
      ch = H - ct - kScrollBarRoom;
    }
    CanvasImg->resize(cw, ch);
    setScrollMaximum(ScrollBarVert, ph - ch);
    setScrollMaximum(ScrollBarHor, pw - cw);
  }
  resetwindow = false;
}

void DalvoCanvas::Scrollmeto(int x, int y) {
  auto *composer = dynamic_cast<MainWin *>(window());
  if (!composer)
    return;
  const int dx = x - composer->jLeft;
  const int dy = y - composer->jTop;
  composer->jLeft = x;
  composer->jTop = y;
  // Moves the movie frame, a child of this canvas, by the same offset: its position on the
  // picture does not change.
  Scroll(dx, dy);
}

void DalvoCanvas::Event_Paint(platform::Graphics &g) {
  const auto *composer = dynamic_cast<const MainWin *>(window());
  if (!composer)
    return;
  g.DrawPicture(pic, composer->jLeft, composer->jTop);
}
