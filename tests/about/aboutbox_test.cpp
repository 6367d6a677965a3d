/*
 * Tests of the about box, each opening it through the application's own command on a running
 * application from the AboutBox fixture and then reading the window's widgets. The credits field
 * is checked character by character: stylesOf and sizesOf move a one-character selection along the
 * field and turn each character's style or size into one letter, so a whole expectation is one
 * short string. The Markup table sends inputs through SetCreditFieldText and compares text,
 * letters and selection afterwards. Other tests drive the link with synthetic enter, leave and
 * click events, close and reopen the box, and send Control keys to the read-only field.
 */
#include "about/aboutboxwin.h"
#include "about/makerhost.h"
#include "about/saeditfield.h"
#include "platform/application.h"
#include "shell/app.h"
#include "shell/appresources.h"
#include "support/testsupport.h"

#include <QAction>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// One letter per character of the field: '.' plain, 'b' bold, 'i' italic, 'B' both.
QString stylesOf(SAEditField &field) {
  QString styles;
  for (int i = 0; i < field.length(); ++i) {
    // Each character is read through a selection of length 1, so the helper leaves the selection
    // on the last character, and an empty field yields the empty string.
    field.setSelStart(i);
    field.setSelLength(1);
    const bool bold = field.SelBold();
    const bool italic = field.SelItalic();
    // Bold and italic together give 'B', so "<b>a<i>b" reads "bB".
    styles += bold && italic ? u'B' : bold ? u'b' : italic ? u'i' : u'.';
  }
  return styles;
}

// One letter per character: 'n' the field's 10 points, 'z' size 0, 'L' 14, 's' 8, '?' other.
QString sizesOf(SAEditField &field) {
  QString sizes;
  for (int i = 0; i < field.length(); ++i) {
    field.setSelStart(i);
    field.setSelLength(1);
    // Sizes are matched exactly: 12 would read '?'. Only 10, 0, 14 and 8 have letters.
    switch (field.SelTextSize()) {
    case 10: sizes += u'n'; break;
    case 0: sizes += u'z'; break;
    case 14: sizes += u'L'; break;
    case 8: sizes += u's'; break;
    default: sizes += u'?'; break;
    }
  }
  return sizes;
}

QString withoutTags(QString text) {
  // Removes each run from '<' to the next '>', e.g. "<b>Head:</b>" becomes "Head:". A '<' with no
  // later '>' stays in the text.
  return text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

class AboutBox : public ::testing::Test {
protected:
  // Runs the command the About menu item is bound to, and lets settle() run before the window is
  // looked up through aboutBoxWin().
  AboutBoxWin &openAboutBox() {
    app()._aboutbox_Action();
    settle();
    return aboutBoxWin();
  }

  // Declared before running, so the dialogs are in place before the application starts and are
  // destroyed after it.
  ScriptedDialogs dialogs;
  RunningApp running;
};

TEST_F(AboutBox, ShowsTheHeaderPictureTheLongVersionAndTheLink) {
  AboutBoxWin &box = openAboutBox();
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(box.windowTitle(), QStringLiteral("About KELVORY"));
  // Asserted rather than expected, because the next line dereferences the optional.
  ASSERT_TRUE(box.CanvasImage->Backdrop().has_value());
  EXPECT_EQ(box.CanvasImage->Backdrop()->image(), KELVORY_win()->image());
  EXPECT_EQ(box.version->text(), QStringLiteral("Kelvory 1.2.3"));
  // A label narrower than its size hint would show the version cut off.
  EXPECT_GE(box.version->width(), box.version->sizeHint().width()) << "the version is cut short";
  EXPECT_EQ(box.StaticTextURL->text(),
            QStringLiteral("http://") + makerHost() + QStringLiteral("/kelvory/\r"));
}

TEST_F(AboutBox, TheCreditsShowWithoutTagsWithBoldHeadingsFromTheirFirstLine) {
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;

  const QString credits = QString::fromLatin1(kAppCredits);
  EXPECT_EQ(field.Text(), withoutTags(credits));
  EXPECT_FALSE(field.Text().contains(QLatin1Char('<')));
  EXPECT_EQ(field.ScrollPosition(), 0);
  EXPECT_EQ(field.SelLength(), 0);
  EXPECT_EQ(field.SelStart(), 0);

  // Bold exactly where the headings are.
  const QString text = field.Text();
  // Expected letters start all '.'; each heading's span is overwritten with 'b'. For "Artwork:"
  // found at offset k, characters k to k+7 become 'b'. The ASSERT stops a missing heading from
  // reaching replace with -1.
  QString expected(text.size(), u'.');
  for (const QString heading : {QStringLiteral("Engineering:"), QStringLiteral("Artwork:"),
                                QStringLiteral("Documentation:"), QStringLiteral("Testing:"),
                                QStringLiteral("Disclaimer:")}) {
    const qsizetype at = text.indexOf(heading);
    ASSERT_GE(at, 0) << heading.toStdString();
    expected.replace(at, heading.size(), QString(heading.size(), u'b'));
  }
  EXPECT_EQ(stylesOf(field), expected);
  // Every character is at 10 points, including the disclaimer behind its font tag.
  EXPECT_EQ(sizesOf(field), QString(text.size(), u'n'));
}

// The credits, the link and the Close button are all at design size 10, and the credits' font
// tag, which asks for 10, shows its text at the field's own size.
TEST_F(AboutBox, TheCreditsShowAtTheSizeOfTheOtherTextsOfTheBox) {
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;
  // The link's pixel size serves as the reference that the button and field must match.
  const int ten = QFontInfo(box.StaticTextURL->font()).pixelSize();
  EXPECT_EQ(QFontInfo(box.PushButton1->font()).pixelSize(), ten);
  EXPECT_EQ(QFontInfo(field.font()).pixelSize(), ten);

  // The font tag stands in front of the disclaimer, the last paragraph.
  QTextCursor cursor(field.document());
  // A cursor's charFormat is that of the character before its position, so 1 reads the first
  // character and length() the last one, inside the disclaimer.
  for (const int at : {1, field.length()}) {
    cursor.setPosition(at);
    // Resolving against the document's default font fills in what the character format leaves
    // unset.
    const QFont shown = cursor.charFormat().font().resolve(field.document()->defaultFont());
    EXPECT_EQ(QFontInfo(shown).pixelSize(), ten) << "character " << at;
  }
}

// The opening sets the credits before the window shows; set on a field that the user has
// scrolled to its end, they come back showing their first line from its very top.
TEST_F(AboutBox, SettingTheCreditsScrollsBackToTheTop) {
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;
  QScrollBar *bar = field.verticalScrollBar();
  // Without a positive maximum the scroll to the end would not move the bar, and the test would
  // prove nothing.
  ASSERT_GT(bar->maximum(), 0) << "the credits should be longer than the field";
  platform::resetKeyState();
  QTest::keyClick(&field, Qt::Key_Down, Qt::ControlModifier);
  ASSERT_EQ(bar->value(), bar->maximum());

  // true asks for the markup to be parsed, as the opening does; the test at the end of this group
  // passes false.
  box.SetCreditFieldText(QString::fromLatin1(kAppCredits), true);

  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(field.ScrollPosition(), 0);
  EXPECT_EQ(field.SelLength(), 0);
}

TEST_F(AboutBox, TheCreditsFollowTheirLayout) {
  // The credits use '\r' for line ends; splitting gives 16 lines, the first empty.
  const QStringList lines = QString::fromLatin1(kAppCredits).split(QLatin1Char('\r'));
  ASSERT_EQ(lines.size(), 16);
  EXPECT_EQ(lines.at(0), QString());
  EXPECT_EQ(lines.at(1), QStringLiteral("<b>Engineering:</b>"));
  EXPECT_EQ(lines.at(4), QStringLiteral("<b>Artwork:</b>"));
  EXPECT_EQ(lines.at(7), QStringLiteral("<b>Documentation:</b>"));
  EXPECT_EQ(lines.at(10), QStringLiteral("<b>Testing:</b>"));
  // Name lines are indented by exactly six spaces: the seventh character is not a space.
  for (int names : {2, 5, 8, 11}) {
    EXPECT_TRUE(lines.at(names).startsWith(QStringLiteral("      ")));
    EXPECT_NE(lines.at(names).at(6), QLatin1Char(' '));
  }
  for (int empty : {3, 6, 9, 13})
    EXPECT_EQ(lines.at(empty), QString());
  EXPECT_EQ(lines.at(12), QStringLiteral("       "));
  EXPECT_EQ(lines.at(14), QStringLiteral("<b>Disclaimer:</b>"));
  EXPECT_TRUE(lines.at(15).startsWith(QStringLiteral("<font size=\"10\">")));
  EXPECT_TRUE(lines.at(15).endsWith(QStringLiteral("</font>")));
}

// One case of credits markup, with the expected field text and one style and one size letter per
// character of that text.
struct MarkupCase {
  const char *name;
  const char *input;
  const char *text;   // the field's text afterwards ('\r' ends lines)
  const char *styles; // see stylesOf
  const char *sizes;  // see sizesOf
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const MarkupCase &c, std::ostream *out) { *out << c.name; }

// Inherits the AboutBox fixture, so each table case gets its own running application.
class Markup : public AboutBox, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(Markup, DeletesEachTagAndStylesFromItsPlaceOn) {
  const MarkupCase &c = GetParam();
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;
  // A selection set beforehand shows that setting the text brings the selection back to 0 with
  // length 0.
  field.setSelStart(3);
  field.setSelLength(2);

  box.SetCreditFieldText(QString::fromLatin1(c.input), true);

  EXPECT_EQ(field.Text(), QString::fromLatin1(c.text));
  EXPECT_EQ(field.SelLength(), 0);
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.ScrollPosition(), 0);
  EXPECT_EQ(stylesOf(field), QString::fromLatin1(c.styles));
  EXPECT_EQ(sizesOf(field), QString::fromLatin1(c.sizes));
}

// Each case's name becomes its test name. The cases fix the parser's behaviour. A style runs until
// its own closing tag, so "<b>a<i>b</b>c</i>d" reads "bBi.". The size is taken from the first
// quoted value whatever its attribute, cut to a whole number, and 0 when that value is not a
// number or there are no quotes. A '<' pairs with the next '>', and the text between them is
// deleted as one tag. With no later '>', the parse stops and the rest stays as text.
INSTANTIATE_TEST_SUITE_P(
    Table, Markup,
    ::testing::Values(
        MarkupCase{"BoldHeading", "<b>Head:</b>\rtext", "Head:\rtext", "bbbbb.....", "nnnnnnnnnn"},
        MarkupCase{"ItalicWord", "a <i>word</i> end", "a word end", "..iiii....", "nnnnnnnnnn"},
        MarkupCase{"StylesRunToTheEndUntilChanged", "<b>a<i>b</b>c</i>d", "abcd", "bBi.", "nnnn"},
        MarkupCase{"FontSizeAndBack", "x<font size=\"14\">big</font>y", "xbigy", ".....", "nLLLn"},
        MarkupCase{"FontTagsDoNotNest", "<font size=\"14\">a<font size=\"8\">b</font>c", "abc",
                   "...", "LsL"},
        MarkupCase{"FirstQuotedValueIsTheSizeWhateverItsName", "x<font color=\"14\">big</font>y",
                   "xbigy", ".....", "nLLLn"},
        MarkupCase{"AColourBeforeTheSizeGivesSizeZero",
                   "x<font color=\"red\" size=\"14\">big</font>y", "xbigy", ".....", "nzzzn"},
        MarkupCase{"AFontTagWithoutQuotesGivesSizeZero", "x<font size=14>big</font>y", "xbigy",
                   ".....", "nzzzn"},
        MarkupCase{"AFractionalSizeIsCutToAWholeNumber", "<font size=\"14.9\">a", "a", ".", "L"},
        MarkupCase{"ClosingFontFirstGivesTheSavedSizeZero", "ab</font>cd", "abcd", "....", "nnzz"},
        MarkupCase{"AnUnknownTagIsDeletedAndTheSidesJoin", "<b>ab<u>cd</b>ef", "abcdef", "bbbb..",
                   "nnnnnn"},
        MarkupCase{"ALessThanPairsWithTheNextGreaterThan", "a < b <i>c</i>", "a c", "...", "nnn"},
        MarkupCase{"AnUnclosedLessThanEndsThePass", "<b>x < y", "x < y", "bbbbb", "nnnnn"},
        MarkupCase{"TextAfterAnUnclosedLessThanKeepsItsTags", "a<i>b<c</i", "ab<c</i", ".iiiiii",
                   "nnnnnnn"},
        MarkupCase{"TagWordsInCapitals", "<B>x</B>y", "xy", "b.", "nn"},
        MarkupCase{"NoTagsNoStyles", "plain\rtext", "plain\rtext", "..........", "nnnnnnnnnn"},
        MarkupCase{"EmptyText", "", "", "", ""}),
    [](const ::testing::TestParamInfo<MarkupCase> &info) { return std::string(info.param.name); });

// With false the tags stay as text and no character is styled.
TEST_F(AboutBox, WithoutParsingTheTextStaysAsPassed) {
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;
  box.SetCreditFieldText(QStringLiteral("<b>a</b> <i>b"), false);
  EXPECT_EQ(field.Text(), QStringLiteral("<b>a</b> <i>b"));
  EXPECT_EQ(stylesOf(field), QStringLiteral("............."));
}

TEST_F(AboutBox, TheLinkLightsUpUnderThePointerAndOpensTheProductPage) {
  AboutBoxWin &box = openAboutBox();
  QLabel *link = box.StaticTextURL;
  const auto colour = [&] { return link->palette().color(QPalette::WindowText); };
  EXPECT_EQ(colour(), QColor(0, 0, 255));

  // Local point (5,5) with its global counterpart. The link turns from blue (0,0,255) to orange
  // (255,100,0) and the box takes the curseur() cursor; leaving restores both.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link->mapToGlobal(QPointF(5, 5)));
  QCoreApplication::sendEvent(link, &enter);
  EXPECT_EQ(colour(), QColor(255, 100, 0));
  EXPECT_EQ(box.cursor().shape(), curseur()->shape());

  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(link, &leave);
  EXPECT_EQ(colour(), QColor(0, 0, 255));
  EXPECT_EQ(box.cursor().shape(), Qt::ArrowCursor);

  // The click lands inside the link; ScriptedDialogs records the URL, which lacks the '\r' that
  // ends the label's text.
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(20, 10));
  EXPECT_EQ(dialogs.openedUrls,
            QStringList{QStringLiteral("http://") + makerHost() + QStringLiteral("/kelvory/")});
}

TEST_F(AboutBox, TheLinkFollowsTheMakersHost) {
  // The host is set before the opening and cleared before the checks, so later tests see the
  // default again.
  setMakerHost(QStringLiteral("127.0.0.1:8123"));
  AboutBoxWin &box = openAboutBox();
  QTest::mouseClick(box.StaticTextURL, Qt::LeftButton, {}, QPoint(20, 10));
  setMakerHost(QString());
  EXPECT_EQ(dialogs.openedUrls, QStringList{QStringLiteral("http://127.0.0.1:8123/kelvory/")});
}

TEST_F(AboutBox, CloseEndsTheWindowAndTheNextOpeningBuildsItAfresh) {
  // QPointer turns null once the window is deleted, which is how the close is seen. The changed
  // credits let the second opening be told apart as a newly built window.
  QPointer<AboutBoxWin> first = &openAboutBox();
  first->SetCreditFieldText(QStringLiteral("changed"), false);
  app()._aboutbox_Action();
  EXPECT_EQ(&aboutBoxWin(), first.data()) << "a second command shows the same window";

  QTest::mouseClick(first->PushButton1, Qt::LeftButton);
  settle();
  EXPECT_TRUE(first.isNull());

  AboutBoxWin &second = openAboutBox();
  EXPECT_EQ(second.EditAppCredits->Text(), withoutTags(QString::fromLatin1(kAppCredits)));
  EXPECT_EQ(second.version->text(), app().LongVersion());
}

TEST_F(AboutBox, TheCreditsFieldSelectsAllAndMovesWithCommandKeysThoughReadOnly) {
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;
  // Read-only, yet selection and caret movement still work.
  EXPECT_TRUE(field.isReadOnly());

  // Select All is found as a QAction child of the field by its object name.
  auto *selectAll = field.findChild<QAction *>(QStringLiteral("EditSelectAll"));
  ASSERT_NE(selectAll, nullptr);
  selectAll->trigger();
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.SelLength(), field.length());

  platform::resetKeyState();
  // Control+Down puts the caret at the end with nothing selected. Control+Shift+Up then extends
  // the selection back to 0, covering the whole text.
  QTest::keyClick(&field, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(field.SelStart(), field.length());
  EXPECT_EQ(field.SelLength(), 0);
  QTest::keyClick(&field, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field.SelStart(), 0);
  EXPECT_EQ(field.SelLength(), field.length());
  EXPECT_EQ(field.ScrollPosition(), 0);
}

struct EditKeyCase {
  const char *name;
  Qt::Key key;
  // Expected clipboard text after the key, with the placeholder replaced by the selection.
  QString clipboardAfter; // "{selection}" stands for the selected text
};

void PrintTo(const EditKeyCase &c, std::ostream *out) { *out << c.name; }

class CreditsEditKeys : public AboutBox, public ::testing::WithParamInterface<EditKeyCase> {};

// The Edit menu's shortcuts belong to the menu, not to the credits field's Control keys: Copy
// copies what the user selected, and none of them moves or changes the read-only text.
TEST_P(CreditsEditKeys, LeaveTheSelectionAndCopyCopiesIt) {
  const EditKeyCase &c = GetParam();
  AboutBoxWin &box = openAboutBox();
  SAEditField &field = *box.EditAppCredits;
  const QString text = field.Text();
  // The selection runs from "Artwork:" up to "Documentation", several lines with '\r' ends. The
  // clipboard holds them with '\n', as the replace below accounts for.
  const int at = static_cast<int>(text.indexOf(QStringLiteral("Artwork:")));
  ASSERT_GE(at, 0);
  field.setFocus();
  field.setSelStart(at);
  field.setSelLength(static_cast<int>(text.indexOf(QStringLiteral("Documentation")) - at));
  const QString selected = field.SelText();
  // Seeded so that keys which must not write the clipboard leave "before" in it.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  platform::resetKeyState();

  QTest::keyClick(&field, c.key, Qt::ControlModifier);

  EXPECT_EQ(field.SelStart(), at);
  EXPECT_EQ(field.SelText(), selected);
  EXPECT_EQ(field.Text(), text);
  QString expected = c.clipboardAfter;
  expected.replace(QStringLiteral("{selection}"),
                   QString(selected).replace(QLatin1Char('\r'), QLatin1Char('\n')));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
}

// Only Copy changes the clipboard; Cut, Paste and Undo leave it, the text and the selection as
// they were.
INSTANTIATE_TEST_SUITE_P(
    Table, CreditsEditKeys,
    ::testing::Values(EditKeyCase{"Copy", Qt::Key_C, QStringLiteral("{selection}")},
                      EditKeyCase{"Cut", Qt::Key_X, QStringLiteral("before")},
                      EditKeyCase{"Paste", Qt::Key_V, QStringLiteral("before")},
                      EditKeyCase{"Undo", Qt::Key_Z, QStringLiteral("before")}),
    [](const ::testing::TestParamInfo<EditKeyCase> &info) { return std::string(info.param.name); });

} // namespace
