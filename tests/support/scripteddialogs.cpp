#include "support/scripteddialogs.h"

namespace {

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
  if (onMessageBox)
    onMessageBox(text);
}

std::optional<platform::FolderItem> ScriptedDialogs::openFile(const QString &fileTypes) {
  openFilters << fileTypes;
  return takeOr<std::optional<platform::FolderItem>>(openAnswers_, std::nullopt);
}

std::optional<QString> ScriptedDialogs::saveFile(const QString &suggestedName) {
  saveSuggestions << suggestedName;
  return takeOr<std::optional<QString>>(saveAnswers_, std::nullopt);
}

std::optional<QColor> ScriptedDialogs::selectColor(const QColor &, const QString &prompt) {
  colorPrompts << prompt;
  return takeOr<std::optional<QColor>>(colorAnswers_, std::nullopt);
}

platform::DialogButton ScriptedDialogs::showModal(const platform::MessageDialog &dialog) {
  dialogsShown.push_back(dialog);
  return takeOr(dialogAnswers_, platform::DialogButton::Cancel);
}

void ScriptedDialogs::openUrl(const QString &url) { openedUrls << url; }
