#pragma once

#include <QStringView>

#include <optional>

namespace platform {

// The number a text starts with, read the way the framework reads a number from text: blanks
// before it are skipped, then come an optional sign, decimal digits with an optional fraction,
// and an optional exponent; the first character that cannot continue the number ends it, and
// the rest of the text is ignored. Nothing when the text does not start with a number.
std::optional<double> leadingNumber(QStringView text);

// The number a text starts with as a whole 32-bit number: the fraction is dropped and a number
// beyond the range stops at its nearest end. A text that starts with no number (a value label's
// initial "x", an empty preference) reads as 0.
qint32 Val(QStringView text);

} // namespace platform
