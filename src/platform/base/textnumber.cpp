#include "platform/base/textnumber.h"

#include <limits>

namespace platform {
namespace {

bool isDecimalDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype skipDigits(QStringView text, qsizetype at) {
  while (at < text.size() && isDecimalDigit(text.at(at)))
    ++at;
  return at;
}

} // namespace

std::optional<double> leadingNumber(QStringView text) {
  qsizetype start = 0;
  while (start < text.size() && text.at(start).isSpace())
    ++start;
  qsizetype end = start;
  if (end < text.size() && (text.at(end) == u'-' || text.at(end) == u'+'))
    ++end;
  const qsizetype integerStart = end;
  end = skipDigits(text, end);
  qsizetype digits = end - integerStart;
  if (end < text.size() && text.at(end) == u'.') {
    const qsizetype fractionEnd = skipDigits(text, end + 1);
    digits += fractionEnd - (end + 1);
    end = fractionEnd;
  }
  if (digits == 0)
    return std::nullopt;
  // An exponent counts only with its digits: "12e" is 12 followed by a letter.
  if (end < text.size() && (text.at(end) == u'e' || text.at(end) == u'E')) {
    qsizetype exponent = end + 1;
    if (exponent < text.size() && (text.at(exponent) == u'-' || text.at(exponent) == u'+'))
      ++exponent;
    const qsizetype exponentEnd = skipDigits(text, exponent);
    if (exponentEnd > exponent)
      end = exponentEnd;
  }
  // The span is a well-formed number, so a failed conversion can only be an overflow, which
  // gives an infinity, or an underflow, which gives 0: both are the number's value here.
  return text.sliced(start, end - start).toDouble();
}

qint32 Val(QStringView text) {
  const double value = leadingNumber(text).value_or(0.0);
  constexpr qint32 lowest = std::numeric_limits<qint32>::min();
  constexpr qint32 highest = std::numeric_limits<qint32>::max();
  if (value <= lowest)
    return lowest;
  if (value >= highest)
    return highest;
  return static_cast<qint32>(value);
}

} // namespace platform
