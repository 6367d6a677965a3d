#pragma once

#include "platform/dialogs.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace bench {

// The user of a benchmark that drives the application: the open dialog answers with `file`,
// every other dialog is cancelled, and a message box is kept to be reported (a run that the
// application refused measures nothing).
class BenchDialogs final : public platform::Dialogs {
public:
  QString file;
  QStringList messages;
  void messageBox(const QString &text) override { messages << text; }
  std::optional<platform::FolderItem> openFile(const QString &) override {
    return platform::FolderItem::fromPath(file);
  }
  std::optional<QString> saveFile(const QString &) override { return std::nullopt; }
  std::optional<QColor> selectColor(const QColor &, const QString &) override {
    return std::nullopt;
  }
  platform::DialogButton showModal(const platform::MessageDialog &) override {
    return platform::DialogButton::Cancel;
  }
  void openUrl(const QString &) override {}
};

} // namespace bench
