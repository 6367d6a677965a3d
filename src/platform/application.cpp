#include "platform/application.h"

#include "platform/applicationstyle.h"
#include "platform/dialogs.h"

#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>

#include <set>
#include <stdexcept>

namespace platform {
namespace {

std::set<int> &keysDown() {
  static std::set<int> keys;
  return keys;
}

Qt::KeyboardModifiers &keyModifiers() {
  static Qt::KeyboardModifiers modifiers;
  return modifiers;
}

int classicKeyCode(int qtKey) {
  switch (qtKey) {
  case Qt::Key_Left: return kKeyLeftArrow;
  case Qt::Key_Right: return kKeyRightArrow;
  case Qt::Key_Down: return kKeyDownArrow;
  case Qt::Key_Up: return kKeyUpArrow;
  default: return -1;
  }
}

// Watches every key press and release of the application, so that a handler can ask which
// arrows are held while it runs, the way the classic asynchronous key state answered.
class KeyStateWatcher final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    // A key event may pass through the filter once per widget it propagates to; recording
    // a key as down (or up) is idempotent, so that does no harm.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      auto *key = static_cast<QKeyEvent *>(event);
      keyModifiers() = key->modifiers();
      const int code = classicKeyCode(key->key());
      if (code >= 0 && !key->isAutoRepeat()) {
        if (event->type() == QEvent::KeyPress)
          keysDown().insert(code);
        else
          keysDown().erase(code);
      }
    } else if (event->type() == QEvent::ApplicationDeactivate) {
      resetKeyState();
    }
    return false;
  }
};

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv), dialogHistory_(std::make_unique<QTemporaryDir>()) {
  // No display name is set: Qt would append it to every window's title ("Kelvory inspector —
  // Kelvory"); where a name is needed (a message box's title) the application's name serves.
  setApplicationName(QStringLiteral("Kelvory"));
  setQuitOnLastWindowClosed(false);
  setStyle(new ApplicationStyle(style()->name()));
  installKeyStateWatcher();
  // Qt's own dialogs keep their history (recent folders, custom colours) through QSettings in
  // the user's configuration folder, which holds nothing of ours but the preferences file. That
  // history lives in a folder of this run, removed when it ends; without one, in a place that
  // cannot be a folder, so that it is not written at all.
  const QString history =
      dialogHistory_->isValid() ? dialogHistory_->path() : QStringLiteral("/dev/null");
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, history);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, history);
}

Application::~Application() = default;

bool Application::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportUnhandledException(std::current_exception());
    return false;
  }
}

void reportUnhandledException(std::exception_ptr failure) {
  QString what = QStringLiteral("unknown failure");
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception &e) {
    what = QString::fromUtf8(e.what());
  } catch (...) {
  }
  try {
    MsgBox(QStringLiteral("An unexpected error occurred: %1").arg(what));
  } catch (...) {
    // Nothing sensible is left to do when even the message cannot be shown.
  }
}

bool runHandler(const std::function<void()> &handler) {
  try {
    handler();
    return true;
  } catch (...) {
    reportUnhandledException(std::current_exception());
    return false;
  }
}

void YieldToNextThread() { QCoreApplication::processEvents(); }

void installKeyStateWatcher() {
  static bool installed = false;
  if (installed || !qApp)
    return;
  qApp->installEventFilter(new KeyStateWatcher(qApp));
  installed = true;
}

bool AsyncKeyDown(int keyCode) { return keysDown().count(keyCode) > 0; }

bool AsyncCommandKey() {
  return (keyModifiers() | QGuiApplication::queryKeyboardModifiers()).testFlag(Qt::ControlModifier);
}

bool AsyncShiftKey() {
  return (keyModifiers() | QGuiApplication::queryKeyboardModifiers()).testFlag(Qt::ShiftModifier);
}

void resetKeyState() {
  keysDown().clear();
  keyModifiers() = {};
}

} // namespace platform
