#pragma once

#include "platform/canvas.h"
#include "platform/window.h"

class QLabel;
class QPushButton;
class SAEditField;

// The credits as the about box shows them: a carriage return ends each line, and a small
// tag mark-up (b, i, font size) styles them.
extern const char kAppCredits[];

// The about box: the header picture with the version, the link to the product page, and the
// credits, styled from their mark-up each time the window opens.
class AboutBoxWin : public platform::Window {
public:
  AboutBoxWin();

  QPushButton *PushButton1 = nullptr;
  platform::Canvas *CanvasImage = nullptr;
  QLabel *version = nullptr;
  SAEditField *EditAppCredits = nullptr;
  QLabel *StaticTextURL = nullptr;

  void Layout();
  void CreateControls();
  void _CreateControls0();
  void PushButton1_Action();
  bool StaticTextURL_MouseDown(int x, int y);
  void StaticTextURL_MouseEnter();
  void StaticTextURL_MouseExit();
  void AddMenuHandlers();

  // Puts the text into the credits field and, when asked, turns its tags into styles: each
  // tag is deleted and styles the text from its place to the end.
  void SetCreditFieldText(const QString &text, bool parseTags);

  // The product page: the link shows it and a click opens it.
  static QString productPageAddress();

protected:
  void Event_Open() override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};

AboutBoxWin &aboutBoxWin();
