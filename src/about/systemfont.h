#pragma once

#include <QFont>

// The classic System font at a design size: its 10-point text reads as 12 pixels here, the
// size the other windows use for the same design.
inline QFont systemFont(int classicSize, bool bold = false) {
  QFont font;
  font.setPixelSize(classicSize + 2);
  font.setBold(bold);
  return font;
}
