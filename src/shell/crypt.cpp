#include "shell/crypt.h"

#include "buildinfo.h"

#include <QStringList>

#include <vector>

namespace Crypt {
namespace {

std::vector<char32_t> codePoints(const QString &text) {
  const QList<uint> points = text.toUcs4();
  return {points.begin(), points.end()};
}

const std::vector<char32_t> &keyCodes() {
  static const std::vector<char32_t> codes = [] {
    const QString text = QString::fromLatin1(buildinfo::kPrefsKey);
    auto codes = codePoints(text);
    if (codes.size() != 10)
      qFatal("The preferences key must be ten ASCII letters.");
    return codes;
  }();
  return codes;
}

char32_t keyAt(std::size_t index) { return keyCodes()[index % 10]; }

// The leading decimal number of a text, as a 32-bit integer; 0 when it starts with none.
// Stricter than platform::Val: an enciphered line holds only digits and "-", so any other
// character, a blank or a "+" included, ends the number where it stands.
qint32 leadingNumber(const QString &text) {
  qint64 value = 0;
  qsizetype i = 0;
  while (i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128) {
    value = value * 10 + (text.at(i).unicode() - u'0');
    if (value > 0xFFFFFFFFLL)
      value &= 0xFFFFFFFFLL;
    ++i;
  }
  return static_cast<qint32>(static_cast<quint32>(value));
}

// A code that is no valid character (a surrogate, or past the last plane) never comes from
// a text the system stored; it reads as the replacement character rather than breaking UTF-8.
QString fromCode(char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    code = 0xFFFD;
  return QString::fromUcs4(&code, 1);
}

} // namespace

QString key() { return QString::fromLatin1(buildinfo::kPrefsKey); }

QString encrypt(const QString &plain) {
  const auto codes = codePoints(plain);
  QStringList numbers;
  numbers.reserve(static_cast<qsizetype>(codes.size()));
  for (std::size_t i = 0; i < codes.size(); ++i)
    numbers << QString::number(static_cast<quint32>(codes[i] ^ keyAt(i)));
  return numbers.join(u'-');
}

QString decrypt(const QString &line) {
  // Pass 1: numbers to intermediate codes. The last character always closes the number in
  // progress, so a trailing "-" belongs to the last number and is ignored by the conversion.
  std::vector<char32_t> intermediate;
  QString accumulator;
  const qsizetype length = line.size();
  for (qsizetype i = 0; i < length; ++i) {
    const QChar c = line.at(i);
    if (i < length - 1) {
      if (c != u'-') {
        accumulator += c;
      } else {
        intermediate.push_back(
            static_cast<char32_t>(static_cast<quint32>(leadingNumber(accumulator))));
        accumulator.clear();
      }
    } else {
      accumulator += c;
      intermediate.push_back(
          static_cast<char32_t>(static_cast<quint32>(leadingNumber(accumulator))));
    }
  }
  // Pass 2: undo the key.
  QString plain;
  for (std::size_t j = 0; j < intermediate.size(); ++j)
    plain += fromCode(intermediate[j] ^ keyAt(j));
  return plain;
}

} // namespace Crypt
