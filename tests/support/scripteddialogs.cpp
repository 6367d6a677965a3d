/*
 * Answers the application's dialog calls from queues the test fills, recording what each call
 * asked for. The object is the platform's dialogs for as long as it lives. Most methods take the
 * next queued answer or a fallback. A message box queued with a key, or a save queued on screen,
 * opens Qt's real dialog instead and drives it from a queued call that runs inside that dialog's
 * own event loop.
 */
#include "support/scripteddialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pops the front answer, or returns `fallback` when nothing is queued, so an unscripted dialog
// reads as cancelled.
template <class T> T takeOr(std::deque<T> &queue, T fallback) {
  if (queue.empty())
    return fallback;
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

} // namespace

ScriptedDialogs::ScriptedDialogs() { platform::setDialogs(this); }

ScriptedDialogs::~ScriptedDialogs() { platform::setDialogs(nullptr); }

void ScriptedDialogs::messageBox(const QString &text) {
  messages << text;
  // With no key queued the box never reaches the screen and the call returns at once, as if OK had
  // been pressed.
  if (messageKeys_.empty()) {
    if (onMessageBox)
      onMessageBox(text);
  } else {
    const Qt::Key key = messageKeys_.front();
    messageKeys_.pop_front();
    bool dismissed = false;
    // Runs in the box's own event loop, once it is up.
    QMetaObject::invokeMethod(
        qApp,
        [&] {
          auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
          // If no message box is modal, the call gives up: `dismissed` stays false and the
          // expectation below fails.
          if (!box)
            return;
          if (onMessageBox)
            onMessageBox(text);
          box->activateWindow();
          if (QTest::qWaitForWindowActive(box))
            QTest::keyClick(box->windowHandle(), key);
          dismissed = !box->isVisible();
          if (!dismissed)
            box->reject(); // the test fails rather than wait for a user forever
        },
        Qt::QueuedConnection);
    // This call blocks in the box's event loop until the box closes. The queued call above runs
    // inside that loop, which is why `key` and `dismissed`, captured by reference, are still alive
    // when it runs.
    platform::qtDialogs().messageBox(text);
    EXPECT_TRUE(dismissed) << "the key did not dismiss the message box \"" << text.toStdString()
                           << "\"";
  }
  if (onMessageBoxDismissed)
    onMessageBoxDismissed(text);
}

std::optional<platform::FolderItem> ScriptedDialogs::openFile(const QString &fileTypes) {
  openFilters << fileTypes;
  return takeOr<std::optional<platform::FolderItem>>(openAnswers_, std::nullopt);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString &suggestedName) {
  saveSuggestions << suggestedName;
  if (saveOnScreen_.empty())
    return takeOr<std::optional<QString>>(saveAnswers_, std::nullopt);
  const QString path = saveOnScreen_.front();
  saveOnScreen_.pop_front();
  bool answered = false;
  // Runs in the dialog's own event loop, once it is up.
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
          return;
        // The returned path is whatever Qt's dialog makes of `path` after selectFile, not `path`
        // itself.
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // its Save button
        answered = !dialog->isVisible();
        if (!answered)
          dialog->reject(); // the test fails rather than wait for a user forever
      },
      Qt::QueuedConnection);
  const std::optional<QString> chosen = platform::qtDialogs().saveFile(suggestedName);
  EXPECT_TRUE(answered) << "the save dialog did not take " << path.toStdString();
  return chosen;
}

std::optional<QColor> ScriptedDialogs::selectColor(const QColor &, const QString &prompt) {
  colorPrompts << prompt;
  return takeOr<std::optional<QColor>>(colorAnswers_, std::nullopt);
}

platform::DialogButton ScriptedDialogs::showModal(const platform::MessageDialog &dialog) {
  dialogsShown.push_back(dialog);
  // An unscripted modal dialog answers Cancel.
  return takeOr(dialogAnswers_, platform::DialogButton::Cancel);
}

void ScriptedDialogs::openUrl(const QString &url) { openedUrls << url; }
