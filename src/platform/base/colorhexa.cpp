/*
 * Writes the red, green and blue bytes as two upper-case hex digits each, dropping the top byte.
 */
#include "platform/base/colorhexa.h"

namespace platform {

QString colorHexa(quint32 c) {
  const auto twoDigits = [](quint32 channel) {
    QString text = QString::number(channel, 16).toUpper();
    // A single digit gets a leading zero: channel 10 gives "A", then "0A".
    if (text.size() == 1)
      text.prepend(u'0');
    return text;
  };
  return twoDigits((c >> 16) & 255) + twoDigits((c >> 8) & 255) + twoDigits(c & 255);
}

} // namespace platform
