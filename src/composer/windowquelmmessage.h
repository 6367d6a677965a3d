#pragma once

#include "platform/window.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The message editor: the text drawn on the movie frame and its font. Every change is written
// into the document at once, so the composer previews the message while it is typed.
class WindowQuelmMessage : public platform::Window {
public:
  WindowQuelmMessage();

  QLabel *StaticText1 = nullptr;
  QLineEdit *EditFieldMessage = nullptr;
  QPushButton *PushButton1 = nullptr;
  QListWidget *ListBoxFonts = nullptr;
  QLabel *StaticTextSelectedFont = nullptr;

  void EditFieldMessage_TextChange();
  void PushButton1_Action();
  void ListBoxFonts_Open();
  void ListBoxFonts_Change();
  void AddMenuHandlers() {}

protected:
  void Event_Open() override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  // The list's selected row, -1 when none; and its text, empty when none.
  int ListIndex() const;
  QString SelectedText() const;
  void SetListIndex(int row);
  // The font to store from the label: the label's font name, or, while it still shows its
  // design text because no font was chosen in this window, the document's font unchanged.
  QString chosenFont() const;
  void storeMessage();
};

WindowQuelmMessage &windowQuelmMessage();
