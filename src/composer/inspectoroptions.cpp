// The inspector's option handlers: the options live in the controls while the application
// runs and in the preferences between runs; the colours belong to the document and start
// black and white at every run.
#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "composer/windowqt.h"
#include "composer/windowquelmmessage.h"
#include "platform/base/textnumber.h"
#include "platform/dialogs.h"
#include "platform/media/controllerbar.h"
#include "platform/textstyle.h"
#include "shell/app.h"
#include "shell/norveasyprefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kPickColourPrompt = QStringLiteral("pick a color:");

// Text sizes are given in points as the controls' design speaks of them, and read by the
// system's rule: unlike the inspector's other controls, a pop-up is not set a pixel smaller
// (see controlFont in windowinfo.cpp).
void setTextSize(QWidget *control, int points) {
  QFont font = control->font();
  font.setPixelSize(platform::systemFontPixelSize(points));
  control->setFont(font);
}

// A stored index outside the menu's items comes only from a damaged file: the default then.
void loadListIndex(QComboBox *popup, const QString &key, int defaultIndex) {
  setTextSize(popup, 12);
  const int index = NorvEasyPrefs::GetPrefNumber(key, defaultIndex);
  popup->setCurrentIndex(index >= 0 && index < popup->count() ? index : defaultIndex);
}

void loadOption(QCheckBox *box, const QString &key) {
  box->setChecked(NorvEasyPrefs::GetPrefBoolean(key, true));
}

void storeOption(const QCheckBox *box, const QString &key) {
  NorvEasyPrefs::SetPrefBoolean(key, box->isChecked());
}

// Colours are 24-bit: whatever alpha a picker hands back is dropped.
QColor opaque(const QColor &colour) { return QColor::fromRgb(colour.rgb()); }

void redrawOverlay() { mainWin().AfficheMovie(QString()); }

} // namespace

void WindowInfo::BevelButton1_Action() {
  if (mainWin().MovieSource.isNull()) {
    platform::MsgBox(QStringLiteral("First, import a movie file!"));
    return;
  }
  windowQT().Show();
}

void WindowInfo::CheckBoxImgFromMovie_Open() {
  CheckBoxImgFromMovie->setChecked(app().MyImgfromMovie);
}

void WindowInfo::CheckBoxImgFromMovie_Action() {
  app().MyImgfromMovie = CheckBoxImgFromMovie->isChecked();
}

void WindowInfo::CheckBoxImgFromMovie_Close() {
  NorvEasyPrefs::SetPrefBoolean(QStringLiteral("imgfromMovie"), app().MyImgfromMovie);
}

void WindowInfo::PopupMenuPageEncodage_Open() {
  loadListIndex(PopupMenuPageEncodage, QStringLiteral("code"), 1);
}

void WindowInfo::PopupMenuPageEncodage_Close() {
  NorvEasyPrefs::SetPrefNumber(QStringLiteral("code"), PopupMenuPageEncodage->currentIndex());
}

void WindowInfo::PopupMenuEmbedChoice_Open() {
  loadListIndex(PopupMenuEmbedChoice, QStringLiteral("embedchoice"), 0);
}

void WindowInfo::PopupMenuEmbedChoice_Close() {
  NorvEasyPrefs::SetPrefNumber(QStringLiteral("embedchoice"), PopupMenuEmbedChoice->currentIndex());
}

void WindowInfo::Rectangle1_Open() {
  MainWin &composer = mainWin();
  composer.BackgroundColor = QColor(0, 0, 0);
  setFillColor(Rectangle1, composer.BackgroundColor);
}

void WindowInfo::Rectangle2_Open() {
  MainWin &composer = mainWin();
  composer.TextColor = QColor(255, 255, 255);
  setFillColor(Rectangle2, composer.TextColor);
}

bool WindowInfo::CanvasBackColor_MouseDown(int, int) {
  MainWin &composer = mainWin();
  if (const auto chosen =
          platform::dialogs().selectColor(composer.BackgroundColor, kPickColourPrompt)) {
    composer.BackgroundColor = opaque(*chosen);
    setFillColor(Rectangle1, composer.BackgroundColor);
    // Only the exported page uses the back colour: the preview stays as it is.
    CanvasBackColor->update();
  }
  return false;
}

void WindowInfo::CanvasBackColor_Paint(platform::Graphics &) {}

bool WindowInfo::CanvasTextColor_MouseDown(int, int) {
  MainWin &composer = mainWin();
  if (const auto chosen = platform::dialogs().selectColor(composer.TextColor, kPickColourPrompt)) {
    composer.TextColor = opaque(*chosen);
    setFillColor(Rectangle2, composer.TextColor);
    redrawOverlay();
    CanvasTextColor->update();
  }
  return false;
}

void WindowInfo::CanvasTextColor_Paint(platform::Graphics &) {}

void WindowInfo::CheckBoxFrame_Action() { redrawOverlay(); }

void WindowInfo::CheckBoxFrame_Open() { loadOption(CheckBoxFrame, QStringLiteral("shape")); }

void WindowInfo::CheckBoxFrame_Close() { storeOption(CheckBoxFrame, QStringLiteral("shape")); }

void WindowInfo::CheckBoxAddTEXT_Action() {
  BevelButtonEditMessage->setEnabled(CheckBoxAddTEXT->isChecked());
  redrawOverlay();
}

void WindowInfo::CheckBoxAddTEXT_Open() { loadOption(CheckBoxAddTEXT, QStringLiteral("message")); }

void WindowInfo::CheckBoxAddTEXT_Close() {
  storeOption(CheckBoxAddTEXT, QStringLiteral("message"));
}

void WindowInfo::BevelButtonEditMessage_Action() {
  WindowQuelmMessage &editor = windowQuelmMessage();
  editor.show();
  editor.raise();
  editor.activateWindow();
}

void WindowInfo::BevelButtonEditMessage_Open() { BevelButtonEditMessage->update(); }

void WindowInfo::CheckBoxfade_Open() { loadOption(CheckBoxfade, QStringLiteral("fade")); }

void WindowInfo::CheckBoxfade_Close() { storeOption(CheckBoxfade, QStringLiteral("fade")); }

void WindowInfo::CheckBoxProtect_Open() { loadOption(CheckBoxProtect, QStringLiteral("protect")); }

void WindowInfo::CheckBoxProtect_Close() {
  storeOption(CheckBoxProtect, QStringLiteral("protect"));
}

// Connected to the box's clicked signal, which only the user raises: the Open handler and
// the refusal below set the box without moving the height label, which is what the movie
// loads expect (the natural height plus the bar exactly while the box is on).
void WindowInfo::CheckBoxController_Action() {
  const int h = platform::Val(FieldmovieHeight->text());
  if (!CheckBoxController->isChecked()) {
    FieldmovieHeight->setText(QString::number(h - platform::kControllerBarHeight));
    redrawOverlay();
    return;
  }
  MainWin &composer = mainWin();
  const int needed = h + platform::kControllerBarHeight;
  if (composer.CanvasImg->pic.Height() >= needed) {
    FieldmovieHeight->setText(QString::number(needed));
    redrawOverlay();
    return;
  }
  platform::MsgBox(
      QStringLiteral("Choose a bigger image ! minimum size required for this movie : ") +
      QString::number(composer.CanvasMovie->width()) + QStringLiteral(" x ") +
      QString::number(composer.CanvasMovie->height() + platform::kControllerBarHeight));
  CheckBoxController->setChecked(false);
}

void WindowInfo::CheckBoxController_Open() {
  loadOption(CheckBoxController, QStringLiteral("controller"));
}

void WindowInfo::CheckBoxController_Close() {
  storeOption(CheckBoxController, QStringLiteral("controller"));
}

void WindowInfo::BevelButtonExport_Action() { startExport(); }
