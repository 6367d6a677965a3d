/*
 * Checks the inspector and composer windows as the running app builds them. For the inspector that
 * means each control's class, text, place and creation order, the pop-up menu items, the font
 * pixel sizes, number labels wide enough for six-digit numbers without overlapping other controls,
 * and a fixed window size. For the composer it means scroll bars that follow a resize. Closing the
 * inspector must lead to quitting. kControls is the expected table; widened() picks the labels
 * checked only for position and minimum width, and textOf() reads the visible text of whatever
 * kind a control is.
 */
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/picturedata/medialimits.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// One expected control. kind is matched with QObject::inherits, except "platform::Canvas", which
// the test accepts for any class; geometry is relative to the inspector's content widget.
struct ControlRow {
  const char *name;
  const char *kind;
  const char *text;
  QRect geometry;
};

// Every control of the inspector with its kind, its text and its place.
const std::vector<ControlRow> kControls = {
    {"Rectangle3", "QFrame", "", {0, 526, 345, 42}},
    {"BevelButton1", "QPushButton", "Choose image", {209, 535, 121, 22}},
    {"CheckBoxImgFromMovie", "QCheckBox", "", {10, 535, 19, 20}},
    {"StaticText11", "QLabel", "Get Image from Movie", {41, 535, 156, 20}},
    {"GroupBox3", "QGroupBox", "HTML", {10, 275, 320, 111}},
    {"StaticText1", "QLabel", "Front color", {176, 359, 56, 21}},
    {"StaticText2", "QLabel", "Back color", {26, 359, 61, 20}},
    {"PopupMenuPageEncodage", "QComboBox", "", {119, 326, 193, 20}},
    {"StaticText9", "QLabel", "Page preset:", {25, 327, 82, 19}},
    {"PopupMenuEmbedChoice", "QComboBox", "", {119, 299, 193, 20}},
    {"StaticText10", "QLabel", "Use for Embed:", {25, 300, 82, 19}},
    {"Rectangle1", "QFrame", "", {119, 358, 40, 20}},
    {"Rectangle2", "QFrame", "", {245, 358, 40, 20}},
    {"CanvasBackColor", "platform::Canvas", "", {119, 359, 40, 20}},
    {"CanvasTextColor", "platform::Canvas", "", {245, 359, 40, 20}},
    {"GroupBox4", "QGroupBox", "Poster movie", {10, 397, 322, 93}},
    {"CheckBoxFrame", "QCheckBox", "Add shape", {27, 424, 106, 20}},
    {"CheckBoxAddTEXT", "QCheckBox", "Add message", {27, 456, 94, 20}},
    {"BevelButtonEditMessage", "QPushButton", "Edit message", {168, 456, 145, 22}},
    {"CheckBoxfade", "QCheckBox", "Export Fade", {168, 424, 100, 20}},
    {"Canvas1", "platform::Canvas", "", {0, 0, 345, 70}},
    {"version", "QLabel", "Version:", {154, 50, 50, 20}},
    {"GroupBox1", "QGroupBox", "Main movie infos", {10, 76, 324, 105}},
    {"StaticText3", "QLabel", "Name", {30, 101, 39, 20}},
    {"stmovieWidth", "QLabel", "Width :", {30, 128, 41, 20}},
    {"sMovieHeight", "QLabel", "Height :", {135, 128, 37, 20}},
    {"StaticText5", "QLabel", "Pos x :", {28, 154, 35, 20}},
    {"StaticText4", "QLabel", "Pos y :", {137, 154, 35, 20}},
    {"CheckBoxProtect", "QCheckBox", "Protect Movie", {233, 154, 95, 20}},
    {"FieldMovieName", "QLabel", "", {77, 101, 237, 20}},
    {"FieldmovieWidth", "QLabel", "x", {77, 128, 32, 20}},
    {"FieldmovieHeight", "QLabel", "x", {181, 128, 32, 20}},
    // "x" until the composer first paints its movie frame, which writes the frame's position.
    {"Posy", "QLabel", "74", {181, 154, 32, 20}},
    {"Posx", "QLabel", "120", {77, 154, 32, 20}},
    {"CheckBoxController", "QCheckBox", "Controller", {233, 128, 91, 20}},
    {"GroupBox2", "QGroupBox", "Image infos", {10, 190, 324, 74}},
    {"StaticText6", "QLabel", "Name :", {32, 213, 39, 20}},
    {"StaticText7", "QLabel", "Width :", {32, 234, 41, 20}},
    {"StaticText8", "QLabel", "Height :", {152, 234, 37, 20}},
    {"FieldImageName", "QLabel", "", {76, 213, 212, 20}},
    {"widthimage", "QLabel", "x", {76, 234, 32, 20}},
    {"heightimage", "QLabel", "x", {198, 234, 32, 20}},
    {"BevelButtonExport", "QPushButton", "Export", {10, 497, 322, 22}},
};

// True only for the seven labels whose width may grow. Names are compared by content through
// QByteArray, since two equal string literals need not share one address.
bool widened(const char *name) {
  for (const char *label : {"version", "FieldmovieWidth", "FieldmovieHeight", "Posx", "Posy",
                            "widthimage", "heightimage"}) {
    if (QByteArray(name) == label)
      return true;
  }
  return false;
}

// QLabel, buttons and group boxes each keep their text in a different property; any other kind
// (frames, combo boxes, canvases) gives an empty string, which matches the "" rows of the table.
QString textOf(QWidget *control) {
  if (auto *label = qobject_cast<QLabel *>(control))
    return label->text();
  if (auto *button = qobject_cast<QAbstractButton *>(control))
    return button->text();
  if (auto *group = qobject_cast<QGroupBox *>(control))
    return group->title();
  return {};
}

// Members are built in declaration order, dialogs before the running app, and destroyed in
// reverse. The constructor body runs after both exist, so the clear also drops messages raised
// while the app started.
class Windows : public ::testing::Test {
protected:
  Windows() { dialogs.messages.clear(); }
  ScriptedDialogs dialogs;
  RunningApp running;
};

// Walks kControls in table order; each control must be a direct child of the content widget, not
// of a group box, and sit later in children() than the row before it, so the table order is the
// creation order.
TEST_F(Windows, TheInspectorHoldsEveryControlInItsPlaceAndOrder) {
  WindowInfo &w = windowInfo();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Kelvory inspector"));
  EXPECT_EQ(w.content()->size(), QSize(345, 568));
  const QObjectList made = w.content()->children();
  // Starts at -1 so that a first control at index 0 passes the strictly-greater check.
  int previous = -1;
  for (const ControlRow &row : kControls) {
    SCOPED_TRACE(row.name);
    auto *control = w.content()->findChild<QWidget *>(QString::fromLatin1(row.name),
                                                      Qt::FindDirectChildrenOnly);
    ASSERT_NE(control, nullptr);
    if (widened(row.name)) {
      // Widened to hold the long version text or the longest numbers; placed as designed.
      EXPECT_EQ(control->pos(), row.geometry.topLeft());
      EXPECT_GE(control->width(), row.geometry.width());
    } else {
      EXPECT_EQ(control->geometry(), row.geometry);
    }
    EXPECT_TRUE(control->inherits(row.kind) || QByteArray(row.kind) == "platform::Canvas")
        << control->metaObject()->className();
    // The version label's text carries the version number, so only its place and minimum width are
    // checked.
    if (QByteArray(row.name) != "version")
      EXPECT_EQ(textOf(control), QString::fromUtf8(row.text));
    // indexOf returns a qsizetype; a control missing from the list would give -1 and fail the
    // order check.
    const int index = static_cast<int>(made.indexOf(control));
    EXPECT_GT(index, previous) << "made out of order";
    previous = index;
  }
}

// Item texts and their order must match exactly, so adding, removing or reordering an entry fails
// here.
TEST_F(Windows, ThePopupMenusOfferTheirItems) {
  WindowInfo &w = windowInfo();
  QStringList page;
  for (int i = 0; i < w.PopupMenuPageEncodage->count(); ++i)
    page << w.PopupMenuPageEncodage->itemText(i);
  EXPECT_EQ(page, (QStringList{"XHTML 1.0 (Use table)", "XHTML 1.0 (Use CSS)"}));
  QStringList embed;
  for (int i = 0; i < w.PopupMenuEmbedChoice->count(); ++i)
    embed << w.PopupMenuEmbedChoice->itemText(i);
  EXPECT_EQ(
      embed,
      (QStringList{
          "1. Internal XML (simple - more compatible)",
          "2. External XML (poster movie replaces movie after playing - only one movie per page)",
          "3. QTnext (poster movie replaces movie after playing - less compatible)"}));
}

// Its layout was drawn for a narrower font: its 10-point text is a pixel below the system's
// 12, while its pop-ups, once open, show their 12 points at the system's 14.
TEST_F(Windows, TheInspectorsTextIsAPixelSmallerThanTheSystemsButNotInItsPopupMenus) {
  WindowInfo &w = windowInfo();
  EXPECT_EQ(w.Posx->font().pixelSize(), 11);
  EXPECT_EQ(w.FieldMovieName->font().pixelSize(), 11);
  EXPECT_EQ(w.PopupMenuPageEncodage->font().pixelSize(), 14);
  EXPECT_EQ(w.PopupMenuEmbedChoice->font().pixelSize(), 14);
}

// A picture the import accepts may be 416666 pixels wide (the pixel limit at 240 rows): its sizes
// and the frame's position on it, six digits of any kind, show whole, beside the controls drawn
// for four digits.
TEST_F(Windows, NumberLabelsShowTheLongestNumbersWholeAndCoverNoOtherControl) {
  WindowInfo &w = windowInfo();
  // The digit count is derived from the pixel limit rather than written as 6, so the test follows
  // any change to the limit.
  const auto digits = QString::number(platform::kMaxPicturePixels / 240).size();
  for (QLabel *label :
       {w.FieldmovieWidth, w.FieldmovieHeight, w.Posx, w.Posy, w.widthimage, w.heightimage}) {
    SCOPED_TRACE(label->objectName().toStdString());
    const QFontMetrics metrics(label->font());
    // Every digit is tried repeated, since in a proportional font the widest digit decides the
    // width; contentsRect() excludes the label's margins.
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
      const QString number(digits, QChar(digit));
      EXPECT_LE(metrics.horizontalAdvance(number), label->contentsRect().width())
          << number.toStdString();
    }
    // Group boxes are skipped because the labels lie inside their rectangles as siblings, e.g.
    // FieldmovieWidth at (77,128) within GroupBox1 at (10,76,324,105).
    for (QWidget *other : w.content()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
      if (other != label && !qobject_cast<QGroupBox *>(other))
        EXPECT_FALSE(other->geometry().intersects(label->geometry()))
            << other->objectName().toStdString();
    }
  }
}

TEST_F(Windows, TheInspectorCannotBeResized) {
  WindowInfo &w = windowInfo();
  const QSize before = w.size();
  // The attempted growth of 100 by 100 must be refused, and the export button must stay at its
  // designed place.
  w.resize(before + QSize(100, 100));
  settle();
  EXPECT_EQ(w.size(), before);
  EXPECT_EQ(w.BevelButtonExport->geometry(), QRect(10, 497, 322, 22));
}

TEST_F(Windows, TheComposerKeepsItsScrollBarsOnItsEdgesWhenResized) {
  MainWin &w = mainWin();
  EXPECT_EQ(w.content()->size(), QSize(494, 355));
  // With content 494 by 355, the vertical bar sits at 494 - 16 = 478 and is 355 - 16 = 339 tall;
  // the horizontal bar sits at y = 339 and is 479 wide.
  EXPECT_EQ(w.ScrollBarVert->geometry(), QRect(478, 0, 16, 339));
  EXPECT_EQ(w.ScrollBarHor->geometry(), QRect(0, 339, 479, 16));
  w.resize(w.size() + QSize(100, 50));
  settle();
  // Growing the window by 100 by 50 grows the content by the same amount, so every edge value
  // shifts by exactly 100 or 50.
  EXPECT_EQ(w.content()->size(), QSize(594, 405));
  EXPECT_EQ(w.ScrollBarVert->geometry(), QRect(578, 0, 16, 389));
  EXPECT_EQ(w.ScrollBarHor->geometry(), QRect(0, 389, 579, 16));
}

TEST_F(Windows, ClosingTheInspectorQuitsAndTheNextReferenceBuildsAfresh) {
  const QPointer<WindowInfo> first = &windowInfo();
  first->close();
  // Closed but not yet freed: a reference now must not give the closed window back.
  ASSERT_FALSE(first.isNull());
  WindowInfo &next = windowInfo();
  EXPECT_NE(&next, first.data());
  EXPECT_FALSE(next.isClosed());
  // Quitting is checked only after settle(), once the event loop has handled the close.
  settle();
  EXPECT_TRUE(platform::isQuitting());
}

} // namespace
