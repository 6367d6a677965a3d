#include "composer/importfixtures.h"

#include "composer/windowquelmmessage.h"
#include "platform/textstyle.h"
#include "shell/app.h"

#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

class MessageEditor : public ImportTest {
protected:
  static WindowQuelmMessage &open() {
    WindowQuelmMessage &editor = windowQuelmMessage();
    editor.show();
    settle();
    return editor;
  }
  static void chooseRow(WindowQuelmMessage &editor, int row) {
    QListWidget *list = editor.ListBoxFonts;
    const QRect cell = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }
};

TEST_F(MessageEditor, FirstOpeningShowsTheDefaultMessageAndNoFont) {
  WindowQuelmMessage &editor = open();
  EXPECT_EQ(editor.windowTitle(), "Message");
  EXPECT_EQ(editor.StaticText1->text(), "Enter your custom message");
  EXPECT_EQ(composer().QuelmMessage, "Click me to play");
  EXPECT_EQ(editor.EditFieldMessage->text(), "Click me to play");
  EXPECT_TRUE(editor.ListBoxFonts->selectedItems().isEmpty());
  EXPECT_EQ(editor.StaticTextSelectedFont->text(), "Label:");
  EXPECT_EQ(editor.ListBoxFonts->count(), QFontDatabase::families().size());
  EXPECT_EQ(composer().WhichFont, "");
  EXPECT_EQ(composer().WhichFontNumber, -1);
  editor.close();
}

// Typing before any font is chosen stores the message and leaves the font as it was:
// "Label:" is no font name.
TEST_F(MessageEditor, TypingWritesTheMessageAtOnceButNeverLabelAsAFont) {
  WindowQuelmMessage &editor = open();
  editor.EditFieldMessage->clear();
  EXPECT_EQ(composer().QuelmMessage, "");
  QTest::keyClicks(editor.EditFieldMessage, "Play me");
  EXPECT_EQ(composer().QuelmMessage, "Play me");
  EXPECT_EQ(composer().WhichFont, "");
  EXPECT_EQ(composer().WhichFontNumber, -1);

  composer().WhichFont = "verdana"; // as the overlay stores it back
  QTest::keyClicks(editor.EditFieldMessage, "!");
  EXPECT_EQ(composer().WhichFont, "verdana");
  editor.close();
  EXPECT_EQ(composer().QuelmMessage, "Play me!"); // the close box keeps what was typed
}

TEST_F(MessageEditor, TheFortyThirdCharacterIsRefused) {
  WindowQuelmMessage &editor = open();
  editor.EditFieldMessage->clear();
  const QString fortyTwo(42, u'm');
  QTest::keyClicks(editor.EditFieldMessage, fortyTwo + "xyz");
  EXPECT_EQ(editor.EditFieldMessage->text(), fortyTwo);
  EXPECT_EQ(composer().QuelmMessage, fortyTwo);
  editor.close();
}

TEST_F(MessageEditor, ChoosingAFontStoresItsNameAndRowAndReopeningSelectsItAgain) {
  WindowQuelmMessage &editor = open();
  ASSERT_GE(editor.ListBoxFonts->count(), 2);
  chooseRow(editor, 1);
  const QString font = editor.ListBoxFonts->item(1)->text();
  EXPECT_EQ(editor.StaticTextSelectedFont->text(), font);
  EXPECT_TRUE(editor.StaticTextSelectedFont->font().bold());
  EXPECT_EQ(composer().WhichFont, font);
  EXPECT_EQ(composer().WhichFontNumber, 1);

  QTest::keyClicks(editor.EditFieldMessage, "?");
  EXPECT_EQ(composer().WhichFont, font);
  QTest::mouseClick(editor.PushButton1, Qt::LeftButton);
  EXPECT_TRUE(editor.isClosed());
  settle();
  EXPECT_EQ(composer().QuelmMessage, "Click me to play?");

  composer().WhichFont = "something else";
  WindowQuelmMessage &again = open();
  ASSERT_EQ(again.ListBoxFonts->selectedItems().size(), 1);
  EXPECT_EQ(again.ListBoxFonts->row(again.ListBoxFonts->selectedItems().first()), 1);
  EXPECT_EQ(composer().WhichFont, font);
  EXPECT_EQ(again.EditFieldMessage->text(), "Click me to play?");
  again.close();
}

// Every text of the window is the system font at design size 12, the chosen font's label bold.
TEST_F(MessageEditor, EveryTextIsTheSystemFontAtTwelve) {
  WindowQuelmMessage &editor = open();
  const int twelve = QFontInfo(platform::systemFont(12)).pixelSize();
  const std::vector<std::pair<QWidget *, bool>> texts = {
      // clang-format off
      {editor.StaticText1, false},
      {editor.EditFieldMessage, false},
      {editor.ListBoxFonts, false},
      {editor.StaticTextSelectedFont, true},
      // clang-format on
  };
  for (const auto &[control, bold] : texts) {
    SCOPED_TRACE(control->objectName().toStdString());
    EXPECT_EQ(QFontInfo(control->font()).pixelSize(), twelve);
    EXPECT_EQ(control->font().bold(), bold);
  }
  editor.close();
}

TEST_F(MessageEditor, DeselectingStoresNoFont) {
  WindowQuelmMessage &editor = open();
  chooseRow(editor, 0);
  ASSERT_EQ(composer().WhichFontNumber, 0);
  editor.ListBoxFonts->clearSelection();
  EXPECT_EQ(editor.StaticTextSelectedFont->text(), "");
  EXPECT_EQ(composer().WhichFont, "");
  EXPECT_EQ(composer().WhichFontNumber, -1);
  editor.close();
}

// Return presses the default button "OK" wherever the focus is: in the text field and in the
// font list alike (the keypad's Enter too), writing what the window shows and closing it.
struct ReturnCase {
  const char *where;
  bool inList;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};

TEST_F(MessageEditor, ReturnActsAsOkInTheFieldAndInTheFontList) {
  const ReturnCase cases[] = {
      // clang-format off
      {"Return in the field", false, Qt::Key_Return, Qt::NoModifier},
      {"Return in the list", true, Qt::Key_Return, Qt::NoModifier},
      {"Enter in the list", true, Qt::Key_Enter, Qt::KeypadModifier},
      // clang-format on
  };
  for (const ReturnCase &c : cases) {
    SCOPED_TRACE(c.where);
    composer().QuelmMessage.clear();
    WindowQuelmMessage &editor = open();
    ASSERT_GE(editor.ListBoxFonts->count(), 2);
    chooseRow(editor, 1);
    const QString font = editor.ListBoxFonts->item(1)->text();
    QTest::keyClicks(editor.EditFieldMessage, "!");
    QWidget *control = c.inList ? static_cast<QWidget *>(editor.ListBoxFonts)
                                : static_cast<QWidget *>(editor.EditFieldMessage);
    control->setFocus();
    composer().WhichFont.clear(); // so that only OK's own writes can put the font back
    QTest::keyClick(control, c.key, c.modifiers);
    EXPECT_TRUE(editor.isClosed());
    settle();
    EXPECT_EQ(composer().QuelmMessage, "Click me to play!");
    EXPECT_EQ(composer().WhichFont, font);
    EXPECT_EQ(composer().WhichFontNumber, 1);
  }
}

// The composer previews the message while it is typed and as soon as a font is chosen: each
// change draws the movie frame's overlay afresh from the document.
TEST_F(MessageEditor, TypingAndChoosingAFontRedrawThePreview) {
  setBackground(800, 600);
  dialogs.answerOpen(movie(QStringLiteral("clip.mov"), 320, 240));
  app()._ImportMovie_Action();
  ASSERT_TRUE(dialogs.messages.isEmpty());
  WindowQuelmMessage &editor = open();
  // The message is white on the white veil: it shows in the overlay's mask.
  const auto overlay = [] { return *composer().CanvasMovie->Backdrop()->mask(); };
  ASSERT_TRUE(composer().CanvasMovie->Backdrop().has_value());

  QImage before = overlay();
  QTest::keyClicks(editor.EditFieldMessage, "!");
  EXPECT_NE(overlay().cacheKey(), before.cacheKey()) << "typing redraws the overlay";
  EXPECT_TRUE(overlay() != before) << "the message drawn is the one typed";

  const int row = editor.ListBoxFonts->count() - 1;
  before = overlay();
  chooseRow(editor, row);
  ASSERT_EQ(composer().WhichFontNumber, row);
  EXPECT_NE(overlay().cacheKey(), before.cacheKey()) << "choosing a font redraws the overlay";
  editor.close();
}

TEST_F(MessageEditor, StoredRowPastTheListSelectsNothing) {
  composer().WhichFontNumber = 1000000;
  composer().WhichFont = "Gone";
  WindowQuelmMessage &editor = open();
  EXPECT_TRUE(editor.ListBoxFonts->selectedItems().isEmpty());
  EXPECT_EQ(composer().WhichFont, "Gone");
  editor.close();
}

} // namespace
