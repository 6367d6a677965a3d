#pragma once

#include <QFont>

class QColor;
class QWidget;

namespace platform {

// The designs give text sizes in points of the classic System font. Here a design size reads
// as that many pixels plus two, which gives the text about the width the designs were drawn
// for: 10 points are 12 pixels, 12 points 14.
int systemFontPixelSize(int points);

// The system font at a design size.
QFont systemFont(int points, bool bold = false);

// The design size a font stands for: the inverse of systemFont for a font it made, and the
// rounded point size for a font sized in points.
int systemFontPoints(const QFont &font);

// A control's text colour, for the text of a label and the text of an edit field alike.
void setTextColor(QWidget *control, const QColor &colour);

} // namespace platform
