#pragma once

#include "platform/picture.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace platform {

// The framework's canvas: a control that shows its backdrop picture (a masked one over what
// lies beneath it) and hands its mouse, key and paint events to the handlers its window set.
// Mouse positions are in the canvas's own coordinates.
class Canvas : public QWidget {
public:
  explicit Canvas(QWidget *parent = nullptr);

  void setBackdrop(std::optional<Picture> picture);
  const std::optional<Picture> &Backdrop() const { return backdrop_; }

  std::function<void(Graphics &)> Paint;
  // Returning true from MouseDown asks for the drag and up events that follow.
  std::function<bool(int x, int y)> MouseDown;
  std::function<void(int x, int y)> MouseDrag;
  std::function<void(int x, int y)> MouseUp;
  std::function<void()> MouseEnter;
  std::function<void()> MouseExit;
  // Returning true means the key was handled.
  std::function<bool(QKeyEvent *event)> KeyDown;

  // Shifts what the canvas shows by an offset over its whole area and moves its child controls
  // by the same offset; the uncovered part is repainted through the paint event.
  void Scroll(int dx, int dy);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  std::optional<Picture> backdrop_;
  // What the backdrop looks like once its mask is turned into alpha: made once per backdrop,
  // since a canvas repaints far more often than its backdrop changes.
  QImage shown_;
  bool tracking_ = false;
};

} // namespace platform
