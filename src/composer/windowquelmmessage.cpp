#include "composer/windowquelmmessage.h"

#include "composer/mainwin.h"
#include "platform/application.h"
#include "platform/textstyle.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int kMessageLimit = 42;
// The selected-font label's design text, shown until a font is chosen in the window.
const QString kNoFontChosen = QStringLiteral("Label:");

} // namespace

WindowQuelmMessage &windowQuelmMessage() {
  return platform::windowInstance<WindowQuelmMessage>(false);
}

WindowQuelmMessage::WindowQuelmMessage() {
  setObjectName(QStringLiteral("WindowQuelmMessage"));
  Layout();
  CreateControls();
}

void WindowQuelmMessage::Layout() {
  setWindowTitle(QStringLiteral("Message"));
  setContentSize(346, 313);
  setContentMinimumSize(346, 322);
  setContentMaximumSize(32000, 32000);
}

void WindowQuelmMessage::CreateControls() { _CreateControls0(); }

void WindowQuelmMessage::_CreateControls0() {
  StaticText1 = new QLabel(QStringLiteral("Enter your custom message"), content());
  StaticText1->setObjectName(QStringLiteral("StaticText1"));
  StaticText1->setGeometry(12, 5, 322, 20);
  StaticText1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  StaticText1->setFont(platform::systemFont(12));

  EditFieldMessage = new QLineEdit(content());
  EditFieldMessage->setObjectName(QStringLiteral("EditFieldMessage"));
  EditFieldMessage->setGeometry(12, 28, 323, 32);
  EditFieldMessage->setMaxLength(kMessageLimit);
  EditFieldMessage->setFont(platform::systemFont(12));
  connect(EditFieldMessage, &QLineEdit::textChanged, this,
          [this] { EditFieldMessage_TextChange(); });

  PushButton1 = new QPushButton(QStringLiteral("OK"), content());
  PushButton1->setObjectName(QStringLiteral("PushButton1"));
  PushButton1->setGeometry(245, 282, 89, 20);
  PushButton1->setDefault(true);
  anchor(PushButton1, Right | Bottom);
  connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

  ListBoxFonts = new QListWidget(content());
  ListBoxFonts->setObjectName(QStringLiteral("ListBoxFonts"));
  ListBoxFonts->setGeometry(12, 116, 322, 154);
  ListBoxFonts->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBoxFonts->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  ListBoxFonts->setFont(platform::systemFont(12));
  anchor(ListBoxFonts, Left | Top | Right | Bottom);
  connect(ListBoxFonts, &QListWidget::itemSelectionChanged, this,
          [this] { ListBoxFonts_Change(); });
  onControlOpen([this] { ListBoxFonts_Open(); });

  StaticTextSelectedFont = new QLabel(kNoFontChosen, content());
  StaticTextSelectedFont->setObjectName(QStringLiteral("StaticTextSelectedFont"));
  // It shows an installed font's name, whatever characters that name holds.
  StaticTextSelectedFont->setTextFormat(Qt::PlainText);
  StaticTextSelectedFont->setGeometry(12, 84, 322, 25);
  StaticTextSelectedFont->setFont(platform::systemFont(12, true));
  anchor(StaticTextSelectedFont, Left | Top | Right);
}

int WindowQuelmMessage::ListIndex() const {
  const QList<QListWidgetItem *> selected = ListBoxFonts->selectedItems();
  return selected.isEmpty() ? -1 : ListBoxFonts->row(selected.first());
}

QString WindowQuelmMessage::SelectedText() const {
  const QList<QListWidgetItem *> selected = ListBoxFonts->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

void WindowQuelmMessage::SetListIndex(int row) {
  if (row < 0) {
    ListBoxFonts->clearSelection();
    return;
  }
  ListBoxFonts->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void WindowQuelmMessage::ListBoxFonts_Open() {
  // The count is read again in every pass: the yield may let the installed fonts change.
  for (int i = 0; i <= QFontDatabase::families().size() - 1; ++i) {
    const QStringList families = QFontDatabase::families();
    if (i >= families.size())
      break;
    ListBoxFonts->addItem(families.at(i));
    platform::YieldToNextThread();
  }
  // An index stored before fonts were removed may point past the list: then no row is
  // selected and the stored font stays as it is.
  const int stored = mainWin().WhichFontNumber;
  if (stored >= 0 && stored < ListBoxFonts->count())
    SetListIndex(stored);
}

void WindowQuelmMessage::Event_Open() {
  MainWin &composer = mainWin();
  storeDefaultMessage(composer.QuelmMessage);
  // Showing the stored message is not an edit: nothing is written back for it.
  const QSignalBlocker quiet(EditFieldMessage);
  EditFieldMessage->setText(composer.QuelmMessage);
}

void WindowQuelmMessage::ListBoxFonts_Change() {
  MainWin &composer = mainWin();
  StaticTextSelectedFont->setText(SelectedText());
  composer.WhichFont = StaticTextSelectedFont->text();
  composer.WhichFontNumber = ListIndex();
  composer.AfficheMovie(QString());
}

QString WindowQuelmMessage::chosenFont() const {
  const QString label = StaticTextSelectedFont->text();
  // "Label:" names no font; the readers of the document expect a font name or none.
  return label == kNoFontChosen ? mainWin().WhichFont : label;
}

void WindowQuelmMessage::storeMessage() {
  MainWin &composer = mainWin();
  composer.WhichFont = chosenFont();
  composer.QuelmMessage = EditFieldMessage->text();
  composer.WhichFontNumber = ListIndex();
}

void WindowQuelmMessage::EditFieldMessage_TextChange() {
  storeMessage();
  mainWin().AfficheMovie(QString());
}

void WindowQuelmMessage::keyPressEvent(QKeyEvent *event) {
  // Return reaches the window from whichever control has the focus (the field and the list
  // both pass it on) and presses the default button, as a dialog's Return does.
  const bool plain = event->modifiers() == Qt::NoModifier ||
                     (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      PushButton1->isVisible() && PushButton1->isEnabled()) {
    PushButton1->click();
    return;
  }
  platform::Window::keyPressEvent(event);
}

void WindowQuelmMessage::PushButton1_Action() {
  storeMessage();
  close();
  mainWin().AfficheMovie(QString());
}
