#pragma once

#include "platform/base/folderitem.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// The three buttons of a message dialog; ShowModal answers with the one that was pressed.
enum class DialogButton { Action, Cancel, Alternate };

struct MessageDialogButton {
  QString caption;
  bool visible = false;
};

struct MessageDialog {
  QString title;
  QString message;
  QString explanation;
  MessageDialogButton actionButton{QStringLiteral("OK"), true};
  MessageDialogButton cancelButton;
  MessageDialogButton alternateActionButton;
  // The classic icon numbers: 0 note, 1 caution, 2 stop, 3 question; -1 shows none.
  int icon = -1;
};

// Every modal conversation with the user goes through this seam, so that tests can answer
// as a user would and see exactly what was shown. The application installs the Qt dialogs;
// tests install a scripted stand-in.
class Dialogs {
public:
  virtual ~Dialogs() = default;

  // A modal message box with one OK button; returns once the user dismissed it.
  virtual void messageBox(const QString &text) = 0;
  // The open-file dialog limited to the named file types (";"-joined names of registered
  // types); the chosen file, named by its bytes, or nothing when the user cancelled.
  virtual std::optional<FolderItem> openFile(const QString &fileTypes) = 0;
  // The save-file dialog with a suggested file name; the chosen path or nothing.
  virtual std::optional<QString> saveFile(const QString &suggestedName) = 0;
  // The colour picker with a prompt; the chosen colour, or nothing when cancelled.
  virtual std::optional<QColor> selectColor(const QColor &initial, const QString &prompt) = 0;
  virtual DialogButton showModal(const MessageDialog &dialog) = 0;
  // Opens an address in the user's web browser.
  virtual void openUrl(const QString &url) = 0;
};

Dialogs &dialogs();
// Installs another implementation (tests); passing nullptr restores the Qt dialogs.
void setDialogs(Dialogs *replacement);
// The Qt dialogs themselves, whatever is installed: a test's stand-in shows one of them when
// the user is to answer it on the screen.
Dialogs &qtDialogs();

// The framework's MsgBox.
inline void MsgBox(const QString &text) { dialogs().messageBox(text); }

} // namespace platform
