#pragma once

#include <QApplication>

#include <exception>
#include <functional>
#include <memory>

class QTemporaryDir;

namespace platform {

// The process-wide application: it catches what escapes an event handler and keeps the
// state of the keys that the handlers ask about while they run.
class Application final : public QApplication {
public:
  Application(int &argc, char **argv);
  ~Application() override;

  bool notify(QObject *receiver, QEvent *event) override;

private:
  std::unique_ptr<QTemporaryDir> dialogHistory_;
};

// The framework's handler of unhandled exceptions: tells the user what went wrong.
void reportUnhandledException(std::exception_ptr failure);

// Runs one event handler the way the framework does: a failure that escapes it is reported
// and the application goes on. Returns false when the handler failed.
bool runHandler(const std::function<void()> &handler);

// Lets the event loop run pending work; long loops call it once per pass.
void YieldToNextThread();

// Makes the application-wide key state watch the keyboard. Application does this itself;
// tests that run on a bare QApplication call it once.
void installKeyStateWatcher();

// Classic key codes of the arrow keys.
inline constexpr int kKeyLeftArrow = 123;
inline constexpr int kKeyRightArrow = 124;
inline constexpr int kKeyDownArrow = 125;
inline constexpr int kKeyUpArrow = 126;

// The asynchronous key state: whether a key is held down right now. Command is Control here.
bool AsyncKeyDown(int keyCode);
bool AsyncCommandKey();
bool AsyncShiftKey();
// Forgets every key held down (tests, and when the application loses the keyboard).
void resetKeyState();

} // namespace platform
