/*
 * Builds the framework's windows on Qt widgets. A content widget fills each window below its
 * optional menu bar, and an event filter on that widget turns paints into Event_Paint and resizes
 * into moves of the anchored controls. The Open and Close handlers each run once, guarded by
 * opened_ and closed_. Quit and destroyAllWindows share the file's quitting flag and find the
 * windows by walking Qt's top-level widgets.
 */
#include "platform/window.h"

#include "platform/application.h"
#include "platform/menus.h"
#include "platform/picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {
namespace {

std::function<void()> &applicationCloseHandler() {
  // A function-local static, made on first use and shared by every caller.
  static std::function<void()> handler;
  return handler;
}

// Set by Quit so that nested calls return at once; only destroyAllWindows clears it.
bool quitting = false;

// The width of the window system's frame on each side, taken as the gap between the inner geometry
// and the framed one. It is all zeros before the window has been framed.
QMargins frameMarginsOf(const QWidget &window) {
  const QRect inner = window.geometry();
  const QRect outer = window.frameGeometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

} // namespace

Window::Window(QWidget *parent) : QWidget(parent, Qt::Window), content_(new QWidget(this)) {
  // Qt deletes the window once it has closed, so anything that keeps a pointer to it must guard
  // that pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(content_);
  content_->setObjectName(QStringLiteral("content"));
  // The content's paint and resize events come to eventFilter below.
  content_->installEventFilter(this);
}

void Window::anchor(QWidget *control, int edges) {
  // Records the control's present geometry and the present design content size, so a control must
  // be placed and the content size set before it is anchored.
  anchors_.push_back({control, edges, control->geometry(), designContentSize_});
}

bool Window::eventFilter(QObject *watched, QEvent *event) {
  if (watched == content_) {
    if (event->type() == QEvent::Paint) {
      Graphics g(content_);
      runHandler([&] { Event_Paint(g); });
    } else if (event->type() == QEvent::Resize) {
      for (const Anchor &anchor : anchors_) {
        if (!anchor.control)
          continue;
        // The growth of the content since the design. With a design width of 400 and a content now
        // 500 wide, dx is 100: a control at left 300 and 80 wide moves to left 400 when anchored
        // Right, and widens to 180 when anchored Left and Right.
        const int dx = content_->width() - anchor.contentDesign.width();
        const int dy = content_->height() - anchor.contentDesign.height();
        QRect g = anchor.design;
        if (anchor.edges & Right) {
          if (anchor.edges & Left)
            g.setWidth(std::max(0, g.width() + dx));
          else
            g.moveLeft(g.left() + dx);
        }
        if (anchor.edges & Bottom) {
          if (anchor.edges & Top)
            g.setHeight(std::max(0, g.height() + dy));
          else
            g.moveTop(g.top() + dy);
        }
        anchor.control->setGeometry(g);
      }
    }
  }
  // The event is not consumed, so the content still paints and resizes itself.
  return QWidget::eventFilter(watched, event);
}

Window::~Window() = default;

void Window::setContentSize(int width, int height) {
  designContentSize_ = QSize(width, height);
  content_->resize(width, height);
  // The minimum size makes the layout's size hint cover the whole content. It is lifted again
  // below so the user can still make the window smaller.
  content_->setMinimumSize(width, height);
  // The layout's size: the content with the menu bar above it. adjustSize() would hold the
  // window to two thirds of the screen, cutting off the lower part of a larger content.
  layout()->activate();
  resize(sizeHint());
  content_->setMinimumSize(0, 0);
}

QSize Window::availableContentSize() const {
  const QScreen *screen = this->screen();
  if (!screen)
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  const QRect available = screen->availableGeometry();
  // Before a window is first shown the window system has not framed it yet; the frames it gave
  // the application's other windows tell how much room this one's will take.
  QMargins frame = frameMarginsOf(*this);
  if (frame.isNull()) {
    // The largest frame on each side among the visible windows stands in for this window's own
    // frame.
    for (const QWidget *other : QApplication::topLevelWidgets()) {
      if (other == this || !other->isVisible())
        continue;
      const QMargins margins = frameMarginsOf(*other);
      frame = QMargins(std::max(frame.left(), margins.left()), std::max(frame.top(), margins.top()),
                       std::max(frame.right(), margins.right()),
                       std::max(frame.bottom(), margins.bottom()));
    }
  }
  const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
  return QSize(available.width() - frame.left() - frame.right(),
               available.height() - frame.top() - frame.bottom() - bar);
}

void Window::setContentMinimumSize(int width, int height) {
  const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
  // The menu bar's height is added so that the limit applies to the content alone.
  setMinimumSize(width, height + bar);
}

void Window::setContentMaximumSize(int width, int height) {
  const int bar = menuBar_ ? menuBar_->sizeHint().height() : 0;
  setMaximumSize(width, height + bar);
}

void Window::setFixedContentSize(int width, int height) {
  designContentSize_ = QSize(width, height);
  content_->setFixedSize(width, height);
  // SetFixedSize holds the window to the layout's size hint, so the window cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

int Window::contentWidth() const { return content_->width(); }

int Window::contentHeight() const { return content_->height(); }

void Window::setBackgroundColor(const QColor &colour) {
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, colour);
  content_->setPalette(palette);
  // Without auto fill, the palette's Window colour would not be painted behind the content.
  content_->setAutoFillBackground(true);
}

void Window::setMenuBar(MenuBar &bar) {
  menuBar_ = bar.attachTo(this);
  // The layout places its menu bar above the content and does not count it as part of the content.
  static_cast<QVBoxLayout *>(layout())->setMenuBar(menuBar_);
}

void Window::onControlOpen(std::function<void()> handler) {
  openHandlers_.push_back(std::move(handler));
}

void Window::onControlClose(std::function<void()> handler) {
  closeHandlers_.push_back(std::move(handler));
}

void Window::openWindow(bool show) {
  // Opening happens once; any later call does nothing.
  if (opened_)
    return;
  opened_ = true;
  for (const auto &handler : openHandlers_)
    runHandler(handler);
  runHandler([this] { Event_Open(); });
  if (show)
    this->show();
}

void Window::closeEvent(QCloseEvent *event) {
  // The handlers run on the first close only; a later close is still accepted.
  if (closed_) {
    event->accept();
    return;
  }
  closed_ = true;
  for (const auto &handler : closeHandlers_)
    runHandler(handler);
  runHandler([this] { Event_Close(); });
  event->accept();
}

void Window::changeEvent(QEvent *event) {
  // Only a change to active runs the handler, not a change to inactive.
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    runHandler([this] { Event_Activate(); });
  QWidget::changeEvent(event);
}

void Window::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Qt also sends a resize event when a window is first shown (no old size): that is no
  // change of size, and the framework's Resized event reports only changes.
  if (opened_ && event->oldSize().isValid() && event->oldSize() != event->size())
    runHandler([this] { Event_Resized(); });
}

void Quit() {
  if (quitting)
    return;
  quitting = true;
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    // close() runs each window's closeEvent, and with it that window's close handlers, before the
    // application's handler runs.
    if (auto *window = dynamic_cast<Window *>(widget); window && !window->isClosed())
      window->close();
  }
  if (applicationCloseHandler())
    runHandler(applicationCloseHandler());
  // Ends the event loop with exit code 0.
  QCoreApplication::exit(0);
}

void setApplicationCloseHandler(std::function<void()> handler) {
  applicationCloseHandler() = std::move(handler);
}

bool isQuitting() { return quitting; }

void destroyAllWindows() {
  // Deleting one window may take others with it, so hold the rest by guarded pointers.
  std::vector<QPointer<Window>> windows;
  for (QWidget *widget : QApplication::topLevelWidgets()) {
    if (auto *window = dynamic_cast<Window *>(widget))
      windows.emplace_back(window);
  }
  for (const QPointer<Window> &window : windows)
    delete window.data();
  // Clears the flag so that the next Quit runs again.
  quitting = false;
}

} // namespace platform
