#pragma once

#include <QColor>
#include <QString>

namespace platform {

// Six hexadecimal digits RRGGBB of the low 24 bits, without "#": the colour as the exported
// pages write it.
QString colorHexa(quint32 c);
inline QString colorHexa(const QColor &c) { return colorHexa(static_cast<quint32>(c.rgb())); }

} // namespace platform
