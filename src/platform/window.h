#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QMenuBar;

namespace platform {

class Graphics;
class MenuBar;

// A window of the framework: a top-level widget whose content area has the size the window
// settings give (a menu bar, when shown, sits above it). Its controls are children of
// content() placed at window coordinates. Opening runs the controls' Open handlers in the
// order the controls were made, then the window's own Event_Open; closing runs the
// controls' Close handlers, then Event_Close, and the window is destroyed.
class Window : public QWidget {
public:
  explicit Window(QWidget *parent = nullptr);
  ~Window() override;

  QWidget *content() const { return content_; }
  void setContentSize(int width, int height);
  void setContentMinimumSize(int width, int height);
  void setContentMaximumSize(int width, int height);
  void setFixedContentSize(int width, int height);
  // The largest content the window can show with its frame and menu bar wholly inside the
  // available area of its screen (the screen less its panels and docks).
  QSize availableContentSize() const;
  int contentWidth() const;
  int contentHeight() const;
  void setBackgroundColor(const QColor &colour);
  void setMenuBar(MenuBar &bar);

  // Handlers of the window's controls, in the order the controls were made.
  void onControlOpen(std::function<void()> handler);
  void onControlClose(std::function<void()> handler);

  // Keeps the distances of a control's anchored edges to the matching edges of the content
  // as the window is resized: an edge pair anchored on both sides stretches the control,
  // one anchored on the far side only moves it.
  enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };
  void anchor(QWidget *control, int edges);

  // Runs the Open handlers and shows the window when it is visible on creation.
  void openWindow(bool show = true);
  bool isClosed() const { return closed_; }

protected:
  virtual void Event_Open() {}
  virtual void Event_Close() {}
  virtual void Event_Activate() {}
  virtual void Event_Resized() {}
  // Paints the window's own surface, beneath its controls.
  virtual void Event_Paint(Graphics &) {}

  bool eventFilter(QObject *watched, QEvent *event) override;

  void closeEvent(QCloseEvent *event) override;
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *content_;
  QMenuBar *menuBar_ = nullptr;
  struct Anchor {
    QPointer<QWidget> control;
    int edges;
    QRect design;
    QSize contentDesign;
  };
  std::vector<Anchor> anchors_;
  // The content size the controls were laid out for; anchors keep their distances to it.
  QSize designContentSize_;
  std::vector<std::function<void()>> openHandlers_;
  std::vector<std::function<void()>> closeHandlers_;
  bool opened_ = false;
  bool closed_ = false;
};

template <class W> QPointer<W> &instanceOf() {
  static QPointer<W> instance;
  return instance;
}

// The single instance of a window class: the open one, or a new one made and opened.
// A window that has been closed is built afresh at its next reference.
template <class W> W &windowInstance(bool show = true) {
  QPointer<W> &instance = instanceOf<W>();
  if (!instance || instance->isClosed()) {
    instance = new W();
    instance->openWindow(show);
  }
  return *instance;
}

// The open instance of a window class, or nothing; none is made.
template <class W> W *openWindowInstance() {
  W *window = instanceOf<W>();
  return window && !window->isClosed() ? window : nullptr;
}

// Quitting: every open window closes (its controls store what they keep), then the
// application's Close handler runs and the event loop ends. Re-entrant calls do nothing.
void Quit();
void setApplicationCloseHandler(std::function<void()> handler);
bool isQuitting();
// Deletes every window and ends the quit in progress, if any: the application's last step, after
// its event loop has ended (and the tests' between cases).
void destroyAllWindows();

} // namespace platform
