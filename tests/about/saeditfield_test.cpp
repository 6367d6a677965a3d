/*
 * Checks how SAEditField answers Command (sent here as Control) with the arrow keys: Left and
 * Right jump to the start or end of the shown line, Up and Down to the start or end of the whole
 * text, and Shift stretches the selection instead of moving the caret. It also checks that
 * modifier keys pressed on their own leave the selection alone, that the scroll position is
 * counted in lines, that wrapped text is handled by shown lines rather than paragraphs, and that
 * Select All takes every character. Each table row runs on a freshly shown field with no key held.
 */
#include "about/saeditfield.h"

#include "platform/application.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Three letters, a carriage return, three more letters.
const QString kTwoLines = QStringLiteral("abc\rdef");

// One row of the caret table: the starting text and selection, the key and modifiers clicked, and
// the selection expected afterwards. The text itself must come out unchanged.
struct CaretCase {
  const char *name;
  QString text;
  int selStart, selLength;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  int expectedStart, expectedLength;
};

// Lets gtest name a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const CaretCase &c, std::ostream *out) { *out << c.name; }

// A shown field with no key held, for each table of keys.
template <typename Case> class ShownField : public ::testing::TestWithParam<Case> {
protected:
  // Each case builds its own field, so no text, selection or held key carries over from the
  // previous row.
  void SetUp() override {
    platform::resetKeyState();
    field.resize(300, 200);
    field.show();
  }
  SAEditField field;
};

using CaretKeys = ShownField<CaretCase>;

// Example, LeftGoesToTheStartOfTheSecondLine: in "abc\rdef" the carriage return sits at index 3,
// so the second line starts at 4, and Command-Left from 5 lands on 4 with nothing selected.
TEST_P(CaretKeys, MoveOrStretchTheSelectionAsTheTableSays) {
  const CaretCase &c = GetParam();
  field.setText(c.text);
  field.setSelStart(c.selStart);
  field.setSelLength(c.selLength);

  QTest::keyClick(&field, c.key, c.modifiers);

  EXPECT_EQ(field.SelStart(), c.expectedStart);
  EXPECT_EQ(field.SelLength(), c.expectedLength);
  // Catches a key such as Command-G being typed into the text instead of acting only on the caret.
  EXPECT_EQ(field.Text(), c.text) << "a caret key changed the text";
}

// These tests send Command as Qt::ControlModifier.
const Qt::KeyboardModifiers kCmd = Qt::ControlModifier;
const Qt::KeyboardModifiers kCmdShift = Qt::ControlModifier | Qt::ShiftModifier;

// Worked rows: ShiftDown from 1 selects 1 to 7 (length 6); ShiftUp from 6 selects 0 to 6; Right
// from 1 stops at 3, just before the carriage return; in "ab\r\rcd" index 3 is the empty line,
// whose end is itself, so Right stays at 3.
INSTANTIATE_TEST_SUITE_P(
    Table, CaretKeys,
    ::testing::Values(
        CaretCase{"LeftGoesToTheStartOfTheSecondLine", kTwoLines, 5, 0, Qt::Key_Left, kCmd, 4, 0},
        CaretCase{"RightStopsBeforeTheLineEnd", kTwoLines, 1, 0, Qt::Key_Right, kCmd, 3, 0},
        CaretCase{"ShiftLeftSelectsBackToTheLineStart", kTwoLines, 5, 0, Qt::Key_Left, kCmdShift, 4,
                  1},
        CaretCase{"ShiftDownSelectsToTheEnd", kTwoLines, 1, 0, Qt::Key_Down, kCmdShift, 1, 6},
        CaretCase{"UpGoesToTheStart", kTwoLines, 5, 0, Qt::Key_Up, kCmd, 0, 0},
        CaretCase{"DownGoesToTheEnd", kTwoLines, 1, 0, Qt::Key_Down, kCmd, 7, 0},
        CaretCase{"ShiftUpSelectsFromTheStart", kTwoLines, 6, 0, Qt::Key_Up, kCmdShift, 0, 6},
        CaretCase{"ShiftRightSelectsToTheLineEnd", kTwoLines, 4, 0, Qt::Key_Right, kCmdShift, 4, 3},
        CaretCase{"AnotherKeyCollapsesTheSelectionToItsStart", kTwoLines, 2, 3, Qt::Key_G, kCmd, 2,
                  0},
        CaretCase{"ArrowsStartFromTheSelectionsStart", kTwoLines, 5, 2, Qt::Key_Left, kCmd, 4, 0},
        CaretCase{"LeftFromTheEndOfTheText", kTwoLines, 7, 0, Qt::Key_Left, kCmd, 4, 0},
        CaretCase{"LeftOnTheFirstLine", kTwoLines, 2, 0, Qt::Key_Left, kCmd, 0, 0},
        CaretCase{"LeftAtALineStartStays", kTwoLines, 4, 0, Qt::Key_Left, kCmd, 4, 0},
        CaretCase{"RightBeforeTheLineEndStays", kTwoLines, 3, 0, Qt::Key_Right, kCmd, 3, 0},
        CaretCase{"RightOnTheLastLineGoesToTheEnd", kTwoLines, 5, 0, Qt::Key_Right, kCmd, 7, 0},
        CaretCase{"RightAtTheEndStays", kTwoLines, 7, 0, Qt::Key_Right, kCmd, 7, 0},
        CaretCase{"EmptyLineBetween", QStringLiteral("ab\r\rcd"), 3, 0, Qt::Key_Right, kCmd, 3, 0},
        CaretCase{"EmptyTextLeft", QString(), 0, 0, Qt::Key_Left, kCmd, 0, 0},
        CaretCase{"EmptyTextRight", QString(), 0, 0, Qt::Key_Right, kCmd, 0, 0},
        CaretCase{"EmptyTextUp", QString(), 0, 0, Qt::Key_Up, kCmd, 0, 0},
        CaretCase{"EmptyTextDown", QString(), 0, 0, Qt::Key_Down, kCmdShift, 0, 0},
        // Without Command the field's own keys work as ever.
        CaretCase{"PlainLeftMovesOneCharacter", kTwoLines, 5, 0, Qt::Key_Left, Qt::NoModifier, 4,
                  0},
        CaretCase{"PlainShiftRightSelectsOneCharacter", kTwoLines, 5, 0, Qt::Key_Right,
                  Qt::ShiftModifier, 5, 1}),
    [](const ::testing::TestParamInfo<CaretCase> &info) { return std::string(info.param.name); });

// One modifier key pressed alone, with the modifiers a keyboard would report while it is down.
struct HeldKeyCase {
  const char *name;
  Qt::Key key;
  Qt::KeyboardModifiers held; // the key's own modifier included, as a keyboard reports it
};

void PrintTo(const HeldKeyCase &c, std::ostream *out) { *out << c.name; }

using ModifierKeys = ShownField<HeldKeyCase>;

// Control goes down before the C of Control+C: pressing it (or another modifier while it is
// held) must leave the selection for the copy.
TEST_P(ModifierKeys, PressedOnTheirOwnLeaveTheSelection) {
  // The selection 2..5 is checked after the press and again after the release, since either event
  // could collapse it.
  const HeldKeyCase &c = GetParam();
  field.setText(kTwoLines);
  field.setSelStart(2);
  field.setSelLength(3);

  QTest::keyPress(&field, c.key, c.held);
  EXPECT_EQ(field.SelStart(), 2);
  EXPECT_EQ(field.SelLength(), 3);
  QTest::keyRelease(&field, c.key, c.held);
  EXPECT_EQ(field.SelLength(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModifierKeys,
    ::testing::Values(
        HeldKeyCase{"Control", Qt::Key_Control, Qt::ControlModifier},
        HeldKeyCase{"ShiftWithControlHeld", Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier},
        HeldKeyCase{"AltWithControlHeld", Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier},
        HeldKeyCase{"MetaWithControlHeld", Qt::Key_Meta, Qt::ControlModifier | Qt::MetaModifier}),
    [](const ::testing::TestParamInfo<HeldKeyCase> &info) { return std::string(info.param.name); });

QString manyLines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i)
    lines << QStringLiteral("line %1").arg(i);
  return lines.join(QLatin1Char('\r'));
}

// Sixty lines in a 200 x 100 field are far more than it can show, so the field has room to scroll.
class ScrollingField : public ::testing::Test {
protected:
  void SetUp() override {
    platform::resetKeyState();
    field.resize(200, 100);
    field.show();
    field.setText(manyLines(60));
  }
  SAEditField field;
};

TEST_F(ScrollingField, CommandDownShowsTheLastLinesAndCommandUpTheFirst) {
  field.setSelStart(20);
  QTest::keyClick(&field, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(field.SelStart(), field.length());
  // The field's own line count and Qt's scroll bar must both agree that the view is at the bottom.
  EXPECT_GT(field.ScrollPosition(), 50);
  EXPECT_EQ(field.verticalScrollBar()->value(), field.verticalScrollBar()->maximum());

  QTest::keyClick(&field, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.ScrollPosition(), 0);
  EXPECT_EQ(field.verticalScrollBar()->value(), 0);
}

TEST_F(ScrollingField, TheScrollPositionCountsLines) {
  // The value reads back unchanged, so it counts lines, not pixels.
  field.setScrollPosition(10);
  EXPECT_EQ(field.ScrollPosition(), 10);
  EXPECT_EQ(field.LineNumAtCharPos(0), 0);
  EXPECT_EQ(field.LineNumAtCharPos(6), 0);
  EXPECT_EQ(field.LineNumAtCharPos(7), 0) << "a line end belongs to the line it ends";
  EXPECT_EQ(field.LineNumAtCharPos(8), 1);
  EXPECT_EQ(field.LineNumAtCharPos(field.length() + 5), 59);
}

TEST(WrappedLines, CommandArrowsKeepToTheLineAsShown) {
  platform::resetKeyState();
  SAEditField field;
  field.resize(160, 300);
  field.show();
  field.setText(QStringLiteral(
      "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron"));
  // The last character sitting on a line after the first proves that the 160-pixel width wraps the
  // paragraph.
  ASSERT_GT(field.LineNumAtCharPos(field.length()), 0) << "the text should wrap";
  const QString text = field.Text();

  // From the middle of the second shown line, Command-Left stops at that line's start,
  // a word start inside the paragraph, not at the paragraph's start.
  int secondLine = 0;
  while (field.LineNumAtCharPos(secondLine + 1) == 0)
    ++secondLine;
  const int middle = secondLine + 2;
  field.setSelStart(middle);
  const int line = field.LineNumAtCharPos(middle + 1);
  ASSERT_EQ(line, 1);
  QTest::keyClick(&field, Qt::Key_Left, Qt::ControlModifier);
  const int start = field.SelStart();
  EXPECT_GT(start, 0);
  // A space just before the new caret shows that the line broke at a word, and the two line checks
  // below put the caret exactly on the boundary.
  EXPECT_EQ(text.at(start - 1), QLatin1Char(' '));
  EXPECT_EQ(field.LineNumAtCharPos(start + 1), line);
  EXPECT_NE(field.LineNumAtCharPos(start), line);

  QTest::keyClick(&field, Qt::Key_Right, Qt::ControlModifier);
  const int end = field.SelStart();
  EXPECT_GT(end, middle);
  EXPECT_LT(end, field.length());
  EXPECT_EQ(field.LineNumAtCharPos(end + 1), line);
  // The caret ends just before the last character of the shown line, still short of the
  // paragraph's end.
  EXPECT_NE(field.LineNumAtCharPos(end + 2), line);
}

// The field is never shown; selecting all still covers all seven characters, the carriage return
// included.
TEST(SelectAll, SelectsTheWholeText) {
  SAEditField field;
  field.setText(kTwoLines);
  field.setSelStart(2);
  // The test expects the action to return false.
  EXPECT_FALSE(field._EditSelectAll_Action());
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.SelLength(), 7);
  EXPECT_EQ(field.SelText(), kTwoLines);
}

} // namespace
