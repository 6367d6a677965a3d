/*
 * Bridges Qt's widget events to the handler fields: each event calls its handler only when one is
 * set. The paint event draws the cached backdrop image first, and the Paint handler draws on top
 * of it. A drag is tracked from a left-button press whose MouseDown answered true until the next
 * release.
 */
#include "platform/canvas.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace platform {

Canvas::Canvas(QWidget *parent) : QWidget(parent) {}

void Canvas::setBackdrop(std::optional<Picture> picture) {
  backdrop_ = std::move(picture);
  // A missing or null picture clears the shown image, so only the Paint handler draws.
  if (backdrop_ && !backdrop_->isNull())
    shown_ = backdrop_->hasMask() ? backdrop_->composited() : backdrop_->image();
  else
    shown_ = QImage();
  update();
}

void Canvas::Scroll(int dx, int dy) { scroll(dx, dy); }

void Canvas::paintEvent(QPaintEvent *) {
  if (!shown_.isNull()) {
    // Qt has painted what lies beneath (the parent) already; the masked backdrop goes over it.
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
  }
  if (Paint) {
    Graphics g(this);
    Paint(g);
  }
}

void Canvas::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton)
    return QWidget::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  // Without a MouseDown handler no drag is tracked, so MouseDrag and MouseUp stay silent.
  tracking_ = MouseDown && MouseDown(p.x(), p.y());
  event->accept();
}

void Canvas::mouseMoveEvent(QMouseEvent *event) {
  if (tracking_ && MouseDrag) {
    const QPoint p = event->position().toPoint();
    MouseDrag(p.x(), p.y());
  }
  event->accept();
}

void Canvas::mouseReleaseEvent(QMouseEvent *event) {
  // A release of any button ends the drag, not only the left one's.
  if (tracking_) {
    tracking_ = false;
    if (MouseUp) {
      const QPoint p = event->position().toPoint();
      MouseUp(p.x(), p.y());
    }
  }
  event->accept();
}

void Canvas::enterEvent(QEnterEvent *event) {
  if (MouseEnter)
    MouseEnter();
  QWidget::enterEvent(event);
}

void Canvas::leaveEvent(QEvent *event) {
  if (MouseExit)
    MouseExit();
  QWidget::leaveEvent(event);
}

void Canvas::keyPressEvent(QKeyEvent *event) {
  // An unhandled key goes to QWidget, which ignores it, so the parent gets it next.
  if (KeyDown && KeyDown(event))
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

} // namespace platform
