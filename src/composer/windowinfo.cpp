/*
 * Builds the inspector window: a fixed-size content area whose controls are all placed at absolute
 * positions by small factory lambdas, each with its object name, geometry and a font one pixel
 * below the system size. Captions that overflow their control are shrunk a pixel at a time, and
 * the number labels are then widened for the longest number a background side can have, bounded by
 * the control to their right. Handlers are wired as the controls are made, and the window's close
 * and activate events end the application and refresh the Edit message button.
 */
#include "composer/windowinfo.h"

#include "buildinfo.h"
#include "composer/backgroundlimits.h"
#include "platform/textstyle.h"
#include "shell/appresources.h"
#include "shell/menu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// Returns the WindowInfo that platform::windowInstance keeps; other windows reach the inspector's
// controls through it.
WindowInfo &windowInfo() { return platform::windowInstance<WindowInfo>(); }

namespace {

// Point size passed to controlFont for every control that place() sets up.
constexpr int kTextSize = 10;
// The layout was drawn for a narrower system font than ours, and its captions fill their
// controls: a caption that still does not fit is set a little smaller rather than cut, down to
// this size.
constexpr int kSmallestTextSize = 8;

// For the same reason every control starts one pixel below the system's size for its points.
// The pop-up menus alone take the system's full size again when they open (their Open handler
// sets their design size): a menu shows only its chosen item, cut to the menu's width whatever
// the size, so no caption has to fit there.
QFont controlFont(int points = kTextSize, bool bold = false) {
  // Taken from the system font for these points and made one pixel smaller, so the captions drawn
  // for a narrower font fit more often.
  QFont font = platform::systemFont(points, bold);
  font.setPixelSize(font.pixelSize() - 1);
  return font;
}

// Needs the control's final geometry and text, so it runs after place(); a caption still too wide
// at kSmallestTextSize pixels stays at that size. Example: a control 100 wide whose hint is 104 at
// 13 px is set to 12 px and checked again.
void fitCaption(QWidget *control) {
  QFont font = control->font();
  while (control->sizeHint().width() > control->width() && font.pixelSize() > kSmallestTextSize) {
    font.setPixelSize(font.pixelSize() - 1);
    control->setFont(font);
  }
}

// The width of the widest number as long as the longest side of a background, in the label's font.
int widestNumberWidth(const QLabel *label) {
  // Digits are not all equally wide in proportional fonts, so the widest one is found; on a tie
  // the lower digit is kept.
  const QFontMetrics metrics(label->font());
  QChar widestDigit = u'0';
  for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
    if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
      widestDigit = QChar(digit);
  }
  // The string is as many copies of the widest digit as kLongestBackgroundSide has decimal digits.
  const auto digits = QString::number(kLongestBackgroundSide).size();
  return metrics.horizontalAdvance(QString(digits, widestDigit));
}

// A number label, drawn for four digits, shows every size and position of a picture the import
// accepts whole: it is widened as far as the widest such number needs, but not past `roomRight`,
// where the control beside it begins.
void fitWidestNumber(QLabel *label, int roomRight) {
  // std::clamp keeps the label at least as wide as drawn and at most up to roomRight, which needs
  // room to be at least the current width. Example: FieldmovieWidth at x 77, width 32, with
  // roomRight 135 gets room 58: a needed width of 40 gives 40, one of 70 gives 58.
  const int room = roomRight - label->x();
  label->resize(std::clamp(widestNumberWidth(label), label->width(), room), label->height());
}

} // namespace

// The colour is kept in the palette's Window role and painted only with autoFillBackground on;
// update() repaints at once.
void WindowInfo::setFillColor(QFrame *rectangle, const QColor &colour) {
  QPalette palette = rectangle->palette();
  palette.setColor(QPalette::Window, colour);
  rectangle->setPalette(palette);
  rectangle->setAutoFillBackground(true);
  rectangle->update();
}

// Reads back the colour that setFillColor stored, so a swatch's own palette holds its current
// colour.
QColor WindowInfo::fillColor(const QFrame *rectangle) {
  return rectangle->palette().color(QPalette::Window);
}

// Window settings and menu bar come first, then the controls are made on the content area.
WindowInfo::WindowInfo() {
  setObjectName(QStringLiteral("WindowInfo"));
  Layout();
  CreateControls();
}

void WindowInfo::Layout() {
  setMenuBar(menu());
  setWindowTitle(QStringLiteral("Kelvory inspector"));
  // Every geometry below is absolute within this 345 by 568 area; the black band at 526 with
  // height 42 ends exactly on its bottom edge.
  setFixedContentSize(345, 568);
  setBackgroundColor(QColor(186, 188, 192));
  move(20, 40);
}

void WindowInfo::CreateControls() { _CreateControls0(); }

void WindowInfo::_CreateControls0() {
  QWidget *parent = content();
  // Applies controlFont only to a control whose font is not bold yet; callers that want another
  // font set it after place().
  const auto place = [](QWidget *control, const char *name, int left, int top, int width,
                        int height) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(left, top, width, height);
    if (!control->font().bold())
      control->setFont(controlFont());
  };
  // fitCaption runs after place() because it compares the caption with the width just set.
  const auto label = [&](const char *name, const QString &text, int left, int top, int width,
                         int height) {
    auto *l = new QLabel(text, parent);
    // Labels show file names and numbers; a name that looks like markup stays a name.
    l->setTextFormat(Qt::PlainText);
    place(l, name, left, top, width, height);
    fitCaption(l);
    return l;
  };
  const auto valueLabel = [&](const char *name, const QString &text, int left, int top, int width,
                              int height) {
    // The bold font is set after label() has fitted the caption, so a bold value is never shrunk;
    // it starts as "x" or empty until other code writes it.
    QLabel *l = label(name, text, left, top, width, height);
    l->setFont(controlFont(kTextSize, true));
    platform::setTextColor(l, QColor(0x36, 0x4F, 0x64));
    return l;
  };
  const auto checkBox = [&](const char *name, const QString &caption, int left, int top, int width,
                            int height) {
    auto *box = new QCheckBox(caption, parent);
    place(box, name, left, top, width, height);
    fitCaption(box);
    return box;
  };
  // Buttons are not fitted: their captions keep the controlFont size even if they overflow.
  const auto button = [&](const char *name, const QString &caption, int left, int top, int width,
                          int height) {
    auto *b = new QPushButton(caption, parent);
    place(b, name, left, top, width, height);
    return b;
  };
  const auto groupBox = [&](const char *name, const QString &caption, int left, int top, int width,
                            int height) {
    auto *g = new QGroupBox(caption, parent);
    place(g, name, left, top, width, height);
    // The title is made bold by style sheet, after place() has already given the box the plain
    // controlFont.
    g->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    return g;
  };
  const auto popup = [&](const char *name, const QStringList &items, int left, int top, int width,
                         int height) {
    auto *p = new QComboBox(parent);
    p->addItems(items);
    place(p, name, left, top, width, height);
    // The 12-point font replaces the one place() set.
    p->setFont(controlFont(12));
    return p;
  };
  const auto swatch = [&](const char *name, int left, int top, int width, int height) {
    auto *r = new QFrame(parent);
    place(r, name, left, top, width, height);
    r->setFrameStyle(QFrame::Box | QFrame::Plain);
    r->setLineWidth(1);
    return r;
  };
  const auto canvas = [&](const char *name, int left, int top, int width, int height) {
    auto *c = new platform::Canvas(parent);
    place(c, name, left, top, width, height);
    return c;
  };

  // Made first so that the controls later made inside its rectangle stack above it; it is a plain
  // QFrame without the swatch's box border.
  Rectangle3 = new QFrame(parent);
  place(Rectangle3, "Rectangle3", 0, 526, 345, 42);
  setFillColor(Rectangle3, Qt::black);

  BevelButton1 = button("BevelButton1", QStringLiteral("Choose image"), 209, 535, 121, 22);
  connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });

  CheckBoxImgFromMovie = checkBox("CheckBoxImgFromMovie", QString(), 10, 535, 19, 20);
  connect(CheckBoxImgFromMovie, &QCheckBox::clicked, this,
          [this] { CheckBoxImgFromMovie_Action(); });
  onControlOpen([this] { CheckBoxImgFromMovie_Open(); });
  onControlClose([this] { CheckBoxImgFromMovie_Close(); });

  StaticText11 = label("StaticText11", QStringLiteral("Get Image from Movie"), 41, 535, 156, 20);
  // Light text so the caption shows on the black band beneath it.
  platform::setTextColor(StaticText11, QColor(0xBA, 0xBC, 0xC0));

  GroupBox3 = groupBox("GroupBox3", QStringLiteral("HTML"), 10, 275, 320, 111);
  StaticText1 = label("StaticText1", QStringLiteral("Front color"), 176, 359, 56, 21);
  StaticText2 = label("StaticText2", QStringLiteral("Back color"), 26, 359, 61, 20);

  PopupMenuPageEncodage =
      popup("PopupMenuPageEncodage",
            {QStringLiteral("XHTML 1.0 (Use table)"), QStringLiteral("XHTML 1.0 (Use CSS)")}, 119,
            326, 193, 20);
  onControlOpen([this] { PopupMenuPageEncodage_Open(); });
  onControlClose([this] { PopupMenuPageEncodage_Close(); });
  StaticText9 = label("StaticText9", QStringLiteral("Page preset:"), 25, 327, 82, 19);

  PopupMenuEmbedChoice = popup(
      "PopupMenuEmbedChoice",
      {QStringLiteral("1. Internal XML (simple - more compatible)"),
       QStringLiteral(
           "2. External XML (poster movie replaces movie after playing - only one movie per page)"),
       QStringLiteral("3. QTnext (poster movie replaces movie after playing - less compatible)")},
      119, 299, 193, 20);
  onControlOpen([this] { PopupMenuEmbedChoice_Open(); });
  onControlClose([this] { PopupMenuEmbedChoice_Close(); });
  StaticText10 = label("StaticText10", QStringLiteral("Use for Embed:"), 25, 300, 82, 19);

  Rectangle1 = swatch("Rectangle1", 119, 358, 40, 20);
  onControlOpen([this] { Rectangle1_Open(); });
  Rectangle2 = swatch("Rectangle2", 245, 358, 40, 20);
  onControlOpen([this] { Rectangle2_Open(); });

  // Made after Rectangle1 and one pixel lower, this canvas lies above the swatch, so mouse-downs
  // in that area reach the canvas; CanvasTextColor does the same over Rectangle2.
  CanvasBackColor = canvas("CanvasBackColor", 119, 359, 40, 20);
  CanvasBackColor->MouseDown = [this](int x, int y) { return CanvasBackColor_MouseDown(x, y); };
  CanvasBackColor->Paint = [this](platform::Graphics &g) { CanvasBackColor_Paint(g); };
  CanvasTextColor = canvas("CanvasTextColor", 245, 359, 40, 20);
  CanvasTextColor->MouseDown = [this](int x, int y) { return CanvasTextColor_MouseDown(x, y); };
  CanvasTextColor->Paint = [this](platform::Graphics &g) { CanvasTextColor_Paint(g); };

  GroupBox4 = groupBox("GroupBox4", QStringLiteral("Poster movie"), 10, 397, 322, 93);
  CheckBoxFrame = checkBox("CheckBoxFrame", QStringLiteral("Add shape"), 27, 424, 106, 20);
  connect(CheckBoxFrame, &QCheckBox::clicked, this, [this] { CheckBoxFrame_Action(); });
  onControlOpen([this] { CheckBoxFrame_Open(); });
  onControlClose([this] { CheckBoxFrame_Close(); });

  CheckBoxAddTEXT = checkBox("CheckBoxAddTEXT", QStringLiteral("Add message"), 27, 456, 94, 20);
  connect(CheckBoxAddTEXT, &QCheckBox::clicked, this, [this] { CheckBoxAddTEXT_Action(); });
  onControlOpen([this] { CheckBoxAddTEXT_Open(); });
  onControlClose([this] { CheckBoxAddTEXT_Close(); });

  BevelButtonEditMessage =
      button("BevelButtonEditMessage", QStringLiteral("Edit message"), 168, 456, 145, 22);
  connect(BevelButtonEditMessage, &QPushButton::clicked, this,
          [this] { BevelButtonEditMessage_Action(); });
  onControlOpen([this] { BevelButtonEditMessage_Open(); });

  CheckBoxfade = checkBox("CheckBoxfade", QStringLiteral("Export Fade"), 168, 424, 100, 20);
  onControlOpen([this] { CheckBoxfade_Open(); });
  onControlClose([this] { CheckBoxfade_Close(); });

  // Banner across the top 70 pixels; the version label made next lies above it.
  Canvas1 = canvas("Canvas1", 0, 0, 345, 70);
  Canvas1->setBackdrop(KELVORY_win());

  version = label("version", QStringLiteral("Version:"), 154, 50, 50, 20);
  // Made bold before it is measured, so the width below is that of the bold text; fitCaption saw
  // only the short placeholder caption.
  version->setFont(controlFont(kTextSize, true));
  // Wide enough for the long version text that the start-up writes into it.
  version->resize(std::max(version->width(), version->fontMetrics().horizontalAdvance(
                                                 QString::fromLatin1(buildinfo::kLongVersion)) +
                                                 4),
                  version->height());
  platform::setTextColor(version, QColor(0xFB, 0xFF, 0xF8));

  GroupBox1 = groupBox("GroupBox1", QStringLiteral("Main movie infos"), 10, 76, 324, 105);
  StaticText3 = label("StaticText3", QStringLiteral("Name"), 30, 101, 39, 20);
  stmovieWidth = label("stmovieWidth", QStringLiteral("Width :"), 30, 128, 41, 20);
  sMovieHeight = label("sMovieHeight", QStringLiteral("Height :"), 135, 128, 37, 20);
  StaticText5 = label("StaticText5", QStringLiteral("Pos x :"), 28, 154, 35, 20);
  StaticText4 = label("StaticText4", QStringLiteral("Pos y :"), 137, 154, 35, 20);

  CheckBoxProtect = checkBox("CheckBoxProtect", QStringLiteral("Protect Movie"), 233, 154, 95, 20);
  onControlOpen([this] { CheckBoxProtect_Open(); });
  onControlClose([this] { CheckBoxProtect_Close(); });

  // These labels are made after the static labels and check boxes beside them, whose x positions
  // fitWidestNumber reads below.
  FieldMovieName = valueLabel("FieldMovieName", QString(), 77, 101, 237, 20);
  FieldmovieWidth = valueLabel("FieldmovieWidth", QStringLiteral("x"), 77, 128, 32, 20);
  FieldmovieHeight = valueLabel("FieldmovieHeight", QStringLiteral("x"), 181, 128, 32, 20);
  Posy = valueLabel("Posy", QStringLiteral("x"), 181, 154, 32, 20);
  Posx = valueLabel("Posx", QStringLiteral("x"), 77, 154, 32, 20);

  CheckBoxController =
      checkBox("CheckBoxController", QStringLiteral("Controller"), 233, 128, 91, 20);
  connect(CheckBoxController, &QCheckBox::clicked, this, [this] { CheckBoxController_Action(); });
  onControlOpen([this] { CheckBoxController_Open(); });
  onControlClose([this] { CheckBoxController_Close(); });

  GroupBox2 = groupBox("GroupBox2", QStringLiteral("Image infos"), 10, 190, 324, 74);
  StaticText6 = label("StaticText6", QStringLiteral("Name :"), 32, 213, 39, 20);
  StaticText7 = label("StaticText7", QStringLiteral("Width :"), 32, 234, 41, 20);
  StaticText8 = label("StaticText8", QStringLiteral("Height :"), 152, 234, 37, 20);
  FieldImageName = valueLabel("FieldImageName", QString(), 76, 213, 212, 20);
  widthimage = valueLabel("widthimage", QStringLiteral("x"), 76, 234, 32, 20);
  heightimage = valueLabel("heightimage", QStringLiteral("x"), 198, 234, 32, 20);

  // Each number label may grow up to the control to its right.
  fitWidestNumber(FieldmovieWidth, sMovieHeight->x());
  fitWidestNumber(FieldmovieHeight, CheckBoxController->x());
  fitWidestNumber(Posx, StaticText4->x());
  fitWidestNumber(Posy, CheckBoxProtect->x());
  fitWidestNumber(widthimage, StaticText8->x());
  // Nothing stands to the right of heightimage, so the image name field's right edge (76 + 212 =
  // 288) bounds it, leaving 90 pixels from its x of 198.
  fitWidestNumber(heightimage, FieldImageName->x() + FieldImageName->width());

  BevelButtonExport = button("BevelButtonExport", QStringLiteral("Export"), 10, 497, 322, 22);
  BevelButtonExport->setFont(controlFont(kTextSize, true));
  connect(BevelButtonExport, &QPushButton::clicked, this, [this] { BevelButtonExport_Action(); });
}

// Closing the inspector ends the whole application.
void WindowInfo::Event_Close() { platform::Quit(); }

void WindowInfo::Event_Activate() {
  // Recomputed on every activation, so a change to the Add message box made elsewhere takes effect
  // when the inspector comes to the front.
  BevelButtonEditMessage->setEnabled(CheckBoxAddTEXT->isChecked());
}
