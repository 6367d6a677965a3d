/*
 * Builds and drives the about box. The constructor lays out a fixed-size window and creates its
 * controls. Each opening (Event_Open) fills in the version and turns the marked-up credits into
 * styled text through SetCreditFieldText, which does all its styling through the credits field's
 * selection calls. The link label is watched by the window's event filter, which routes its hover
 * and click events to the StaticTextURL_ handlers; those recolour the link, change the cursor and
 * open the product page.
 */
#include "about/aboutboxwin.h"

#include "about/makerhost.h"
#include "about/saeditfield.h"
#include "platform/base/textnumber.h"
#include "platform/dialogs.h"
#include "platform/textstyle.h"
#include "shell/app.h"
#include "shell/appresources.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

const char kAppCredits[] =
    "\r"
    "<b>Engineering:</b>\r"
    "      Ada Quillfeather, Bram Oakhollow\r"
    "\r"
    "<b>Artwork:</b>\r"
    "      Celeste Marrowind\r"
    "\r"
    "<b>Documentation:</b>\r"
    "      Dorian Inkwell\r"
    "\r"
    "<b>Testing:</b>\r"
    "      Edda Bugsworth, Felix Crashley\r"
    "       \r"
    "\r"
    "<b>Disclaimer:</b>\r"
    "<font size=\"10\">THIS SOFTWARE COMES WITHOUT ANY WARRANTY WHATSOEVER. YOU USE IT ENTIRELY AT "
    "YOUR OWN RISK, AND ITS AUTHORS ACCEPT NO LIABILITY FOR ANY LOSS OR DAMAGE THAT ITS USE MAY "
    "CAUSE.</font>";

AboutBoxWin &aboutBoxWin() { return platform::windowInstance<AboutBoxWin>(false); }

// Built from makerHost on each call, so a host set with setMakerHost is followed; the link's text
// is taken once when the controls are made, but a click asks again.
QString AboutBoxWin::productPageAddress() { return makerAddress(QStringLiteral("/kelvory/")); }

AboutBoxWin::AboutBoxWin() {
  setObjectName(QStringLiteral("AboutBoxWin"));
  // Layout comes first: the controls' fixed geometries all fall inside the 344 by 395 content it
  // sets.
  Layout();
  CreateControls();
  AddMenuHandlers();
}

void AboutBoxWin::Layout() {
  // A dialog-like window of its own: title and close box, a fixed size.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("About KELVORY"));
  setFixedContentSize(344, 395);
}

void AboutBoxWin::CreateControls() { _CreateControls0(); }

void AboutBoxWin::_CreateControls0() {
  QWidget *parent = content();

  PushButton1 = new QPushButton(QStringLiteral("Close"), parent);
  PushButton1->setObjectName(QStringLiteral("PushButton1"));
  PushButton1->setGeometry(251, 365, 69, 20);
  PushButton1->setFont(platform::systemFont(10));
  // As the default button, Return closes the box.
  PushButton1->setDefault(true);

  CanvasImage = new platform::Canvas(parent);
  CanvasImage->setBackdrop(KELVORY_win());
  CanvasImage->setObjectName(QStringLiteral("CanvasImage"));
  CanvasImage->setGeometry(0, 0, 344, 86);
  CanvasImage->setFocusPolicy(Qt::NoFocus);

  // A child of the header canvas, so its geometry is measured within the picture and its white
  // text is drawn over it.
  version = new QLabel(QStringLiteral("Version:"), CanvasImage);
  version->setObjectName(QStringLiteral("version"));
  version->setGeometry(152, 50, 55, 20);
  version->setFont(platform::systemFont(10, true));
  platform::setTextColor(version, QColor(255, 255, 255));
  version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  EditAppCredits = new SAEditField(parent);
  EditAppCredits->setObjectName(QStringLiteral("EditAppCredits"));
  EditAppCredits->setGeometry(11, 130, 317, 223);
  EditAppCredits->setReadOnly(true);
  // Read-only still lets the user move through the credits and select them.
  EditAppCredits->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  EditAppCredits->setFocusPolicy(Qt::StrongFocus);
  EditAppCredits->setFrameStyle(QFrame::Box | QFrame::Plain);
  EditAppCredits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  EditAppCredits->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  EditAppCredits->setLineWrapMode(QTextEdit::WidgetWidth);
  EditAppCredits->setFont(platform::systemFont(10));
  platform::setTextColor(EditAppCredits, QColor(54, 79, 100));
  QPalette palette = EditAppCredits->palette();
  palette.setColor(QPalette::Base, QColor(255, 255, 255));
  EditAppCredits->setPalette(palette);
  // Event_Open replaces this text with the styled credits each time the window opens.
  EditAppCredits->setText(QStringLiteral("Plain Text: kAppCredits"));
  // The field's select-all command, under the item name the menus would use.
  auto *selectAll = new QAction(EditAppCredits);
  selectAll->setObjectName(QStringLiteral("EditSelectAll"));
  EditAppCredits->addAction(selectAll);
  connect(selectAll, &QAction::triggered, EditAppCredits, &SAEditField::_EditSelectAll_Action);

  StaticTextURL = new QLabel(productPageAddress() + QLatin1Char('\r'), parent);
  StaticTextURL->setObjectName(QStringLiteral("StaticTextURL"));
  StaticTextURL->setGeometry(62, 98, 220, 20);
  QFont linkFont = platform::systemFont(10);
  linkFont.setUnderline(true);
  StaticTextURL->setFont(linkFont);
  StaticTextURL->setTextFormat(Qt::PlainText);
  platform::setTextColor(StaticTextURL, QColor(0, 0, 255));
  StaticTextURL->setAlignment(Qt::AlignCenter);
  // Hover and clicks on the link reach this window's eventFilter before the label sees them.
  StaticTextURL->installEventFilter(this);

  connect(PushButton1, &QPushButton::clicked, this, &AboutBoxWin::PushButton1_Action);
}

void AboutBoxWin::AddMenuHandlers() {}

void AboutBoxWin::Event_Open() {
  version->setText(app().LongVersion());
  // The design width cuts the long version short; the label grows to show all of it.
  version->resize(std::max(version->width(), version->sizeHint().width()), version->height());
  SetCreditFieldText(QString::fromLatin1(kAppCredits), true);
}

void AboutBoxWin::SetCreditFieldText(const QString &text, bool parseTags) {
  SAEditField &field = *EditAppCredits;
  field.setText(text);
  if (!parseTags)
    return;

  // The size in force before the last font tag, which the next /font puts back; only one level is
  // kept.
  int savedSize = 0;
  // Each pass finds the first remaining tag, deletes it and styles everything from its place to
  // the end, so a later tag overrides an earlier one from its own place on. With
  // "\r<b>Engineering:</b>\r", the first pass finds j = 1 and k = 3, deletes "<b>" and bolds from
  // 1; the next finds "</b>" at 13 and unbolds from there. Each pass removes at least two
  // characters, so the loop ends.
  for (;;) {
    const QString t = field.Text();
    const qsizetype j = t.indexOf(QLatin1Char('<'));
    if (j < 0)
      break;
    const qsizetype k = t.indexOf(QLatin1Char('>'), j);
    // A "<" that nothing closes is text, and so is everything after it.
    if (k < 0)
      break;
    const QString tag = t.mid(j + 1, k - j - 1);
    // The first word of the tag picks the style; a tag with any other word is still deleted, with
    // no effect.
    const QString word = tag.section(QLatin1Char(' '), 0, 0);

    field.setSelStart(static_cast<int>(j));
    field.setSelLength(static_cast<int>(k - j + 1));
    field.setSelText(QString());
    // The selection now runs from the tag's place to the end of the text; for a tag at the very
    // end it is empty, and the style setters then change nothing.
    field.setSelStart(static_cast<int>(j));
    field.setSelLength(field.length() - static_cast<int>(j));

    if (word.compare(QLatin1String("b"), Qt::CaseInsensitive) == 0) {
      field.setSelBold(true);
    } else if (word.compare(QLatin1String("/b"), Qt::CaseInsensitive) == 0) {
      field.setSelBold(false);
    } else if (word.compare(QLatin1String("i"), Qt::CaseInsensitive) == 0) {
      field.setSelItalic(true);
    } else if (word.compare(QLatin1String("/i"), Qt::CaseInsensitive) == 0) {
      field.setSelItalic(false);
    } else if (word.compare(QLatin1String("font"), Qt::CaseInsensitive) == 0) {
      // The first quoted value is the size, whichever attribute it belongs to.
      const int size = platform::Val(tag.section(QLatin1Char('"'), 1, 1));
      // Read at the tag's place before the change, where the text still has the size in force
      // before the tag.
      savedSize = field.SelTextSize();
      field.setSelTextSize(size);
    } else if (word.compare(QLatin1String("/font"), Qt::CaseInsensitive) == 0) {
      field.setSelTextSize(savedSize);
    }
  }

  // Back to the first line; setSelStart clamps -1 to 0, leaving a caret at the start with nothing
  // selected.
  field.setScrollPosition(0);
  field.setSelStart(-1);
}

void AboutBoxWin::PushButton1_Action() { close(); }

// Opens the address as makerHost gives it now; the click position is not used.
bool AboutBoxWin::StaticTextURL_MouseDown(int, int) {
  platform::dialogs().openUrl(productPageAddress());
  return false;
}

void AboutBoxWin::StaticTextURL_MouseEnter() {
  platform::setTextColor(StaticTextURL, QColor(255, 100, 0));
  // The cursor changes only when curseur gives one, and it is set on the whole window; MouseExit
  // puts back the arrow.
  if (const std::optional<QCursor> cursor = curseur())
    setCursor(*cursor);
}

void AboutBoxWin::StaticTextURL_MouseExit() {
  platform::setTextColor(StaticTextURL, QColor(0, 0, 255));
  setCursor(Qt::ArrowCursor);
}

bool AboutBoxWin::eventFilter(QObject *watched, QEvent *event) {
  if (watched == StaticTextURL) {
    switch (event->type()) {
    case QEvent::Enter: StaticTextURL_MouseEnter(); break;
    case QEvent::Leave: StaticTextURL_MouseExit(); break;
    case QEvent::MouseButtonPress: {
      const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
      StaticTextURL_MouseDown(at.x(), at.y());
      break;
    }
    default: break;
    }
  }
  // The label's events go on to the base filter whatever they triggered, so the label still
  // receives them.
  return platform::Window::eventFilter(watched, event);
}
