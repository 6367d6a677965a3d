/*
 * Tests the message editor window: its first state, how typing and the font list write into the
 * composer's QuelmMessage, WhichFont and WhichFontNumber at once, the 42-character limit, closing
 * by OK, Return or the close box, and how a stored row selects a font again on reopening. open()
 * shows the editor and settles pending events before a test looks at it; chooseRow clicks the
 * centre of a row inside the list's viewport so the choice goes through the list's own mouse
 * handling.
 */
#include "import_fixtures.h"

#include "composer/windowquelmmessage.h"

#include <QFontDatabase>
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

// The list holds one row per family in QFontDatabase; no font chosen means an empty WhichFont, row
// -1 and the "Label:" placeholder.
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
  // Clearing the field empties the stored message at once, before any OK.
  editor.EditFieldMessage->clear();
  EXPECT_EQ(composer().QuelmMessage, "");
  QTest::keyClicks(editor.EditFieldMessage, "Play me");
  EXPECT_EQ(composer().QuelmMessage, "Play me");
  EXPECT_EQ(composer().WhichFont, "");
  EXPECT_EQ(composer().WhichFontNumber, -1);

  // A font set elsewhere survives further typing, so typing alone never writes the label text as a
  // font.
  composer().WhichFont = "verdana"; // as the overlay stores it back
  QTest::keyClicks(editor.EditFieldMessage, "!");
  EXPECT_EQ(composer().WhichFont, "verdana");
  editor.close();
  EXPECT_EQ(composer().QuelmMessage, "Play me!"); // the close box keeps what was typed
}

// Of "m" repeated 42 times and then "xyz", only the 42 letters are taken, and the stored message
// matches the field.
TEST_F(MessageEditor, TheFortyThirdCharacterIsRefused) {
  WindowQuelmMessage &editor = open();
  editor.EditFieldMessage->clear();
  const QString fortyTwo(42, u'm');
  QTest::keyClicks(editor.EditFieldMessage, fortyTwo + "xyz");
  EXPECT_EQ(editor.EditFieldMessage->text(), fortyTwo);
  EXPECT_EQ(composer().QuelmMessage, fortyTwo);
  editor.close();
}

// A chosen row shows its name in bold and stores both name and row; later typing keeps that font.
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

  // On reopening, the stored row 1 wins over this name: the row is selected and WhichFont becomes
  // its name again.
  composer().WhichFont = "something else";
  WindowQuelmMessage &again = open();
  ASSERT_EQ(again.ListBoxFonts->selectedItems().size(), 1);
  EXPECT_EQ(again.ListBoxFonts->row(again.ListBoxFonts->selectedItems().first()), 1);
  EXPECT_EQ(composer().WhichFont, font);
  EXPECT_EQ(again.EditFieldMessage->text(), "Click me to play?");
  again.close();
}

// Clearing the selection blanks the label and stores an empty font with row -1.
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

// Return in the message field closes the window as OK does and keeps the message.
TEST_F(MessageEditor, ReturnActsAsOk) {
  WindowQuelmMessage &editor = open();
  QTest::keyClick(editor.EditFieldMessage, Qt::Key_Return);
  EXPECT_TRUE(editor.isClosed());
  settle();
  EXPECT_EQ(composer().QuelmMessage, "Click me to play");
}

// A stored row beyond the list's count selects no row, and the stored font name is left as it was.
TEST_F(MessageEditor, StoredRowPastTheListSelectsNothing) {
  composer().WhichFontNumber = 1000000;
  composer().WhichFont = "Gone";
  WindowQuelmMessage &editor = open();
  EXPECT_TRUE(editor.ListBoxFonts->selectedItems().isEmpty());
  EXPECT_EQ(composer().WhichFont, "Gone");
  editor.close();
}

} // namespace
