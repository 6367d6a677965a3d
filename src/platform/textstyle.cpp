/*
 * Maps design sizes to pixel font sizes and back, and sets a control's text colour in both palette
 * roles that labels and edit fields use.
 */
#include "platform/textstyle.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace platform {

int systemFontPixelSize(int points) { return points + 2; }

QFont systemFont(int points, bool bold) {
  QFont font;
  font.setPixelSize(systemFontPixelSize(points));
  font.setBold(bold);
  return font;
}

int systemFontPoints(const QFont &font) {
  if (font.pixelSize() > 0)
    return font.pixelSize() - systemFontPixelSize(0);
  return qRound(font.pointSizeF());
}

void setTextColor(QWidget *control, const QColor &colour) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  control->setPalette(palette);
}

} // namespace platform
