#pragma once

#include "platform/dialogs.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The dialog seam as a user would answer it, scripted by the test: each dialog takes the
// next answer queued for its kind (none queued: OK for a message box, cancel for the rest)
// and everything shown is kept. Installed on construction, removed on destruction.
class ScriptedDialogs final : public platform::Dialogs {
public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;

  // Answers.
  void answerOpen(const std::optional<QString> &path) {
    openAnswers_.push_back(path ? std::optional(platform::FolderItem::fromPath(*path))
                                : std::nullopt);
  }
  // A file named by bytes that may not be UTF-8, as the system lists it.
  void answerOpen(const platform::FolderItem &file) { openAnswers_.push_back(file); }
  void answerSave(std::optional<QString> path) { saveAnswers_.push_back(std::move(path)); }
  // The next save dialog is Qt's own, on the screen, and the user chooses this file in it.
  void answerSaveOnScreen(const QString &path) { saveOnScreen_.push_back(path); }
  void answerColor(std::optional<QColor> colour) { colorAnswers_.push_back(std::move(colour)); }
  void answerDialog(platform::DialogButton button) { dialogAnswers_.push_back(button); }
  // The next message box is Qt's own, on the screen, and the user dismisses it with this key
  // (Return, Escape, Space): the key travels the way a typed one does, shortcuts and all.
  void answerMessageWithKey(Qt::Key key) { messageKeys_.push_back(key); }
  // Runs while a message box is up, before it is dismissed (to look at the screen then).
  std::function<void(const QString &)> onMessageBox;
  // Runs once a message box has been dismissed, before the code that showed it goes on.
  std::function<void(const QString &)> onMessageBoxDismissed;

  // What was shown.
  QStringList messages;
  QStringList openFilters;
  QStringList saveSuggestions;
  QStringList colorPrompts;
  std::vector<platform::MessageDialog> dialogsShown;
  QStringList openedUrls;

  void messageBox(const QString &text) override;
  std::optional<platform::FolderItem> openFile(const QString &fileTypes) override;
  std::optional<QString> saveFile(const QString &suggestedName) override;
  std::optional<QColor> selectColor(const QColor &initial, const QString &prompt) override;
  platform::DialogButton showModal(const platform::MessageDialog &dialog) override;
  void openUrl(const QString &url) override;

private:
  std::deque<std::optional<platform::FolderItem>> openAnswers_;
  std::deque<std::optional<QString>> saveAnswers_;
  std::deque<std::optional<QColor>> colorAnswers_;
  std::deque<platform::DialogButton> dialogAnswers_;
  std::deque<Qt::Key> messageKeys_;
  std::deque<QString> saveOnScreen_;
};
