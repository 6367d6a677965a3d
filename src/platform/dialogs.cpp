#include "platform/dialogs.h"

#include "platform/filetypes.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QUrl>

namespace platform {
namespace {

QWidget *dialogParent() { return QApplication::activeWindow(); }

QMessageBox::Icon messageIcon(int classicIcon) {
  switch (classicIcon) {
  case 0: return QMessageBox::Information;
  case 1: return QMessageBox::Warning;
  case 2: return QMessageBox::Critical;
  case 3: return QMessageBox::Question;
  default: return QMessageBox::NoIcon;
  }
}

class QtDialogs final : public Dialogs {
public:
  void messageBox(const QString &text) override {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                    QMessageBox::Ok, dialogParent());
    // Messages quote file names; Qt would take a name that looks like markup for rich text.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  }

  std::optional<FolderItem> openFile(const QString &fileTypes) override {
    // As a URL: a dialog that hands the choice over as a URI keeps the bytes of a name that
    // is not UTF-8, where a file name given as text would have lost them.
    const QUrl url = QFileDialog::getOpenFileUrl(dialogParent(), QString(), QUrl(),
                                                 FileTypeRegistry::nameFilter(fileTypes));
    const FolderItem chosen = FolderItem::fromUrl(url);
    if (chosen.isNull())
      return std::nullopt;
    return chosen;
  }

  std::optional<QString> saveFile(const QString &suggestedName) override {
    // The dialog QFileDialog::getSaveFileName shows, made here so that it outlives the answer: a
    // file dialog writes the folders the user visited to Qt's settings file, flushed to disk, as
    // it is destroyed, and the work the answer starts (an export) is not to wait for that. It
    // goes once the event that asked for it has been handled; a yield of that work to the event
    // loop does not destroy it.
    auto *dialog = new QFileDialog(dialogParent(), QString(), suggestedName);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    dialog->setSupportedSchemes({QStringLiteral("file")});
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const QPointer<QFileDialog> open(dialog);
    const int answer = dialog->exec();
    if (!open)
      return std::nullopt;
    const QString path =
        answer == QDialog::Accepted ? dialog->selectedUrls().value(0).toLocalFile() : QString();
    dialog->deleteLater();
    if (path.isEmpty())
      return std::nullopt;
    return path;
  }

  std::optional<QColor> selectColor(const QColor &initial, const QString &prompt) override {
    const QColor chosen = QColorDialog::getColor(initial, dialogParent(), prompt);
    if (!chosen.isValid())
      return std::nullopt;
    return chosen;
  }

  DialogButton showModal(const MessageDialog &dialog) override {
    QMessageBox box(dialogParent());
    box.setWindowTitle(dialog.title);
    box.setIcon(messageIcon(dialog.icon));
    // Dialog texts may come from outside (a web feed): show them as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(dialog.message);
    if (!dialog.explanation.isEmpty())
      box.setInformativeText(Qt::convertFromPlainText(dialog.explanation));
    QPushButton *action = nullptr;
    QPushButton *alternate = nullptr;
    if (dialog.actionButton.visible)
      action = box.addButton(dialog.actionButton.caption, QMessageBox::AcceptRole);
    if (dialog.alternateActionButton.visible)
      alternate = box.addButton(dialog.alternateActionButton.caption, QMessageBox::ActionRole);
    if (dialog.cancelButton.visible)
      box.addButton(dialog.cancelButton.caption, QMessageBox::RejectRole);
    if (action)
      box.setDefaultButton(action);
    box.exec();
    QAbstractButton *pressed = box.clickedButton();
    if (pressed && pressed == action)
      return DialogButton::Action;
    if (pressed && pressed == alternate)
      return DialogButton::Alternate;
    return DialogButton::Cancel;
  }

  void openUrl(const QString &url) override { QDesktopServices::openUrl(QUrl(url)); }
};

Dialogs *current = nullptr;

} // namespace

Dialogs &qtDialogs() {
  static QtDialogs instance;
  return instance;
}

Dialogs &dialogs() { return current ? *current : qtDialogs(); }

void setDialogs(Dialogs *replacement) { current = replacement; }

} // namespace platform
