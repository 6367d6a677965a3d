#pragma once

#include <QTextEdit>

// A styled text field with two additions: Command (Control here) with an arrow key moves the
// caret to the start or end of its line or of the whole text, Shift making the same move
// extend the selection; and a select-all command.
//
// It also speaks the classic edit field's language, which its owners use: positions count
// characters from 0, the selection is a start and a length, line ends are carriage returns,
// and lines and the scroll position count the field's lines as shown, wrapped ones included.
class SAEditField : public QTextEdit {
public:
  explicit SAEditField(QWidget *parent = nullptr);

  QString Text() const;
  void setText(const QString &text);
  // The number of characters, line ends included.
  int length() const;

  int SelStart() const;
  // Puts the caret at a position (no selection); -1 and other positions outside the text
  // are brought inside it.
  void setSelStart(int start);
  int SelLength() const;
  // Selects that many characters from the selection's start; a selection that would run past
  // the end of the text ends at the end.
  void setSelLength(int length);
  QString SelText() const;
  void setSelText(const QString &text);

  // The style of the selected characters; reading gives the first one's.
  bool SelBold() const;
  void setSelBold(bool bold);
  bool SelItalic() const;
  void setSelItalic(bool italic);
  // Text sizes are design sizes, shown as the system font at that size (platform/textstyle.h);
  // 0 (or less) shows the field's own size but reads back as written.
  int SelTextSize() const;
  void setSelTextSize(int size);

  // The line, counted from 0, that holds the k-th character, counted from 1. A line end
  // belongs to the line it ends; 0 gives the first line and a position past the last
  // character the last line.
  int LineNumAtCharPos(int k) const;
  // The first visible line.
  int ScrollPosition() const;
  void setScrollPosition(int line);

  // Returns false: the key goes on to the field's own handling.
  bool Event_KeyDown(const QString &key);
  bool _EditSelectAll_Action();

protected:
  void keyPressEvent(QKeyEvent *event) override;

private:
  QTextCharFormat formatAt(int position) const;
  void mergeSelectionFormat(const QTextCharFormat &format);
  // The document's top of a line (counted from 0 across the whole text), in pixels.
  qreal lineTop(int line) const;
  int lineCount() const;
  int defaultTextSize() const;
};
