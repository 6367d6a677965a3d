#include "about/saeditfield.h"

#include "platform/application.h"
#include "platform/textstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The text size as the owner wrote it, kept beside the size shown, so that a size of 0
// ("the field's own") reads back as 0.
constexpr int kTextSizeProperty = QTextFormat::UserProperty + 1;

// The classic key characters of the arrow keys, which carry no text here.
QString classicKeyText(const QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Left: return QString(QChar(28));
  case Qt::Key_Right: return QString(QChar(29));
  case Qt::Key_Up: return QString(QChar(30));
  case Qt::Key_Down: return QString(QChar(31));
  default: return event->text();
  }
}

bool isArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Keys that never reached a field as a key-down on the classic platform: a modifier pressed
// on its own sends none, and the Edit menu's shortcuts (Undo, Cut, Copy, Paste) are taken by
// the menu before the field sees them. Collapsing the selection on them would leave Copy
// nothing to copy.
bool reachesKeyDown(const QKeyEvent *event) {
  switch (event->key()) {
  case Qt::Key_Shift:
  case Qt::Key_Control:
  case Qt::Key_Meta:
  case Qt::Key_Alt:
  case Qt::Key_AltGr:
  case Qt::Key_CapsLock:
  case Qt::Key_Super_L:
  case Qt::Key_Super_R:
  case Qt::Key_Hyper_L:
  case Qt::Key_Hyper_R: return false;
  default: break;
  }
  return !event->matches(QKeySequence::Undo) && !event->matches(QKeySequence::Cut) &&
         !event->matches(QKeySequence::Copy) && !event->matches(QKeySequence::Paste);
}

} // namespace

SAEditField::SAEditField(QWidget *parent) : QTextEdit(parent) {
  setAcceptRichText(false);
  setTabChangesFocus(true);
}

QString SAEditField::Text() const {
  return toPlainText().replace(QLatin1Char('\n'), QLatin1Char('\r'));
}

void SAEditField::setText(const QString &text) {
  // A new text starts plain: neither the styles of the old one nor the style last typed
  // may carry over.
  setCurrentCharFormat(QTextCharFormat());
  setPlainText(text);
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  all.setCharFormat(QTextCharFormat());
}

int SAEditField::length() const { return document()->characterCount() - 1; }

int SAEditField::SelStart() const { return textCursor().selectionStart(); }

void SAEditField::setSelStart(int start) {
  QTextCursor cursor = textCursor();
  cursor.setPosition(std::clamp(start, 0, length()));
  setTextCursor(cursor);
}

int SAEditField::SelLength() const {
  const QTextCursor cursor = textCursor();
  return cursor.selectionEnd() - cursor.selectionStart();
}

void SAEditField::setSelLength(int selectionLength) {
  QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  cursor.setPosition(start);
  cursor.setPosition(std::clamp(start + std::max(selectionLength, 0), 0, length()),
                     QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

QString SAEditField::SelText() const {
  return textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\r'));
}

void SAEditField::setSelText(const QString &text) {
  QTextCursor cursor = textCursor();
  cursor.insertText(text);
  setTextCursor(cursor);
}

QTextCharFormat SAEditField::formatAt(int position) const {
  const QTextBlock block = document()->findBlock(position);
  // A line end is the separator that starts the next block, and carries that block's format.
  if (position == block.position() + block.length() - 1 && block.next().isValid())
    return block.next().charFormat();
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextFragment fragment = it.fragment();
    if (fragment.contains(position))
      return fragment.charFormat();
  }
  // A line end or the end of the text: the style a caret there would type with.
  QTextCursor cursor(document());
  cursor.setPosition(std::clamp(position, 0, length()));
  return cursor.charFormat();
}

void SAEditField::mergeSelectionFormat(const QTextCharFormat &format) {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection())
    cursor.mergeCharFormat(format);
}

bool SAEditField::SelBold() const { return formatAt(SelStart()).fontWeight() >= QFont::Bold; }

void SAEditField::setSelBold(bool bold) {
  QTextCharFormat format;
  format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  mergeSelectionFormat(format);
}

bool SAEditField::SelItalic() const { return formatAt(SelStart()).fontItalic(); }

void SAEditField::setSelItalic(bool italic) {
  QTextCharFormat format;
  format.setFontItalic(italic);
  mergeSelectionFormat(format);
}

int SAEditField::defaultTextSize() const {
  return platform::systemFontPoints(document()->defaultFont());
}

int SAEditField::SelTextSize() const {
  const QTextCharFormat format = formatAt(SelStart());
  if (format.hasProperty(kTextSizeProperty))
    return format.intProperty(kTextSizeProperty);
  if (format.hasProperty(QTextFormat::FontPointSize))
    return static_cast<int>(std::lround(format.fontPointSize()));
  return defaultTextSize();
}

void SAEditField::setSelTextSize(int size) {
  QTextCharFormat format;
  format.setProperty(kTextSizeProperty, size);
  // Shown as the system font at that design size, so a size equal to the field's own shows
  // as the field's own text.
  format.setProperty(QTextFormat::FontPixelSize,
                     platform::systemFontPixelSize(size > 0 ? size : defaultTextSize()));
  mergeSelectionFormat(format);
}

int SAEditField::LineNumAtCharPos(int k) const {
  // The k-th character (from 1) sits at position k - 1; the end of the text stands for
  // everything past it.
  const int position = std::clamp(k - 1, 0, length());
  QAbstractTextDocumentLayout *layout = document()->documentLayout();
  int line = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    layout->blockBoundingRect(block); // lays the block out when it is not yet
    const QTextLayout *lines = block.layout();
    const int count = std::max(1, lines->lineCount());
    const bool last = !block.next().isValid();
    if (position < block.position() + block.length() || last) {
      const int offset = position - block.position();
      for (int i = 0; i < lines->lineCount(); ++i) {
        const QTextLine textLine = lines->lineAt(i);
        if (offset < textLine.textStart() + textLine.textLength())
          return line + i;
      }
      return line + count - 1;
    }
    line += count;
  }
  return line;
}

int SAEditField::lineCount() const { return LineNumAtCharPos(length() + 1) + 1; }

qreal SAEditField::lineTop(int line) const {
  QAbstractTextDocumentLayout *layout = document()->documentLayout();
  int first = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QRectF bounds = layout->blockBoundingRect(block);
    const QTextLayout *lines = block.layout();
    const int count = std::max(1, lines->lineCount());
    if (line < first + count || !block.next().isValid()) {
      const int i = std::min(line - first, lines->lineCount() - 1);
      return bounds.top() + (i >= 0 ? lines->lineAt(i).y() : 0.0);
    }
    first += count;
  }
  return 0.0;
}

int SAEditField::ScrollPosition() const {
  const qreal top = lineTop(0) + verticalScrollBar()->value();
  const int count = lineCount();
  int line = 0;
  while (line + 1 < count && lineTop(line + 1) <= top + 0.5)
    ++line;
  return line;
}

void SAEditField::setScrollPosition(int line) {
  const int wanted = std::clamp(line, 0, lineCount() - 1);
  // The scroll bar clamps what lies past its maximum: "as far as the field allows".
  verticalScrollBar()->setValue(static_cast<int>(std::lround(lineTop(wanted) - lineTop(0))));
}

bool SAEditField::Event_KeyDown(const QString &key) {
  if (!platform::AsyncCommandKey())
    return false;

  setSelLength(0);
  const int n = length();
  const int s = SelStart();
  const int p = s + 1;
  const int g = LineNumAtCharPos(p);

  int m = s;
  std::optional<int> scrollTo;
  switch (key.isEmpty() ? 0 : key.at(0).unicode()) {
  case 28: { // left arrow: the start of the line
    int k = p;
    while (k >= 0 && LineNumAtCharPos(k) == g) {
      platform::YieldToNextThread();
      --k;
    }
    m = std::max(k, 0);
    break;
  }
  case 29: { // right arrow: the end of the line, before its line end
    int k = p;
    while (k <= n && LineNumAtCharPos(k + 1) == g) {
      platform::YieldToNextThread();
      ++k;
    }
    m = k - 1;
    break;
  }
  case 30: // up arrow: the start of the text
    m = 0;
    scrollTo = LineNumAtCharPos(0);
    break;
  case 31: // down arrow: the end of the text
    m = n;
    scrollTo = LineNumAtCharPos(n + 1);
    break;
  default: break;
  }

  if (platform::AsyncShiftKey()) {
    setSelStart(std::min(s, m));
    setSelLength(std::abs(m - s));
  } else {
    setSelStart(m);
  }
  // Scrolled last: placing the caret scrolls it into view.
  if (scrollTo)
    setScrollPosition(*scrollTo);
  return false;
}

bool SAEditField::_EditSelectAll_Action() {
  setSelStart(0);
  setSelLength(length());
  return false;
}

void SAEditField::keyPressEvent(QKeyEvent *event) {
  if (reachesKeyDown(event))
    Event_KeyDown(classicKeyText(event));
  // The field's own Control-arrow moves by words and would undo the move just made.
  if (platform::AsyncCommandKey() && isArrowKey(event->key())) {
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}
