/*
 * Pins down the Crypt line format by its behaviour. Each character is XORed with the key letter at
 * its position, and the key repeats every ten characters. Each result is written as a decimal
 * number, and the numbers are joined by dashes. Round trips over a table of texts, the zero cases
 * and malformed lines fix what encrypt and decrypt must agree on.
 */
#include "shell/crypt.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Returns the key letter at a position as a one-letter string.
QString keyLetter(int position) { return Crypt::key().mid(position, 1); }

TEST(Crypt, EmptyTextStaysEmptyBothWays) {
  EXPECT_EQ(Crypt::encrypt(QString()), QString());
  EXPECT_EQ(Crypt::decrypt(QString()), QString());
}

TEST(Crypt, OneCharacterIsOneNumberWithoutDash) {
  const QString line = Crypt::encrypt(QStringLiteral("a"));
  EXPECT_FALSE(line.contains(u'-'));
  // A single character becomes the decimal value of its code XORed with the first key letter.
  EXPECT_EQ(line.toUInt(), uint('a') ^ uint(Crypt::key().at(0).unicode()));
}

TEST(Crypt, CharacterEqualToItsKeyLetterGivesZero) {
  EXPECT_EQ(Crypt::encrypt(keyLetter(0)), QStringLiteral("0"));
  EXPECT_EQ(Crypt::decrypt(QStringLiteral("0")), keyLetter(0));
  // The second number is 0, so a character that equals its own key letter encodes as 0 at any
  // position.
  EXPECT_EQ(Crypt::encrypt(QStringLiteral("x") + keyLetter(1)).section(u'-', 1),
            QStringLiteral("0"));
}

TEST(Crypt, EleventhCharacterUsesTheFirstKeyLetterAgain) {
  const QString text = QString(10, u'q') + keyLetter(0) + keyLetter(1);
  const QStringList numbers = Crypt::encrypt(text).split(u'-');
  ASSERT_EQ(numbers.size(), 12);
  // Characters eleven and twelve match key letters 0 and 1, which shows the key has ten letters
  // and wraps around.
  EXPECT_EQ(numbers[10], QStringLiteral("0"));
  EXPECT_EQ(numbers[11], QStringLiteral("0"));
}

class CryptRoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(CryptRoundTrip, ComesBackUnchangedThroughDigitsAndDashesOnly) {
  const QString text = QString::fromUtf8(GetParam());
  const QString line = Crypt::encrypt(text);
  // Only digits and dashes may appear, so a dash in the text, as in "line-with-dashes", cannot be
  // mistaken for a separator.
  for (const QChar c : line)
    EXPECT_TRUE(c.isDigit() || c == u'-') << line.toStdString();
  EXPECT_EQ(Crypt::decrypt(line), text);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, CryptRoundTrip,
    ::testing::Values(
        "",
        "a",
        "true",
        "false",
        "123",
        "-42",
        "PrefVersion",
        "imgfromMovie",
        "embedchoice",
        "a text longer than eleven",
        "\xC3\xA9t\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x8E\xAC",
        "line-with-dashes"));
// clang-format on

TEST(Crypt, MalformedLinesStillDecipher) {
  const QString line = Crypt::encrypt(QStringLiteral("ab"));
  // A dash at the very end belongs to the last number and is ignored.
  EXPECT_EQ(Crypt::decrypt(line + u'-'), QStringLiteral("ab"));
  // A leading dash, or two in a row, is an empty number: code 0 before the key.
  EXPECT_EQ(Crypt::decrypt(QStringLiteral("-") + line).size(), 3);
  // The empty leading number is code 0, which decodes to 0 XOR the first key letter, that is, the
  // key letter itself.
  EXPECT_EQ(Crypt::decrypt(QStringLiteral("-") + line).at(0), Crypt::key().at(0));
  // Letters end a number's value: "12x3" reads as 12.
  EXPECT_EQ(Crypt::decrypt(QStringLiteral("12x3")), Crypt::decrypt(QStringLiteral("12")));
}

} // namespace
