#include "platform/base/textnumber.h"

#include <QString>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

struct WholeCase {
  const char *text;
  qint32 expected;
};

// What the value labels, the preferences and the credits' font sizes read.
TEST(Val, ReadsTheWholeNumberATextStartsWith) {
  constexpr qint32 highest = std::numeric_limits<qint32>::max();
  constexpr qint32 lowest = std::numeric_limits<qint32>::min();
  const WholeCase cases[] = {
      {"320", 320},
      {"-16", -16},
      {"+5", 5},
      {"x", 0},
      {"", 0},
      {" \t12", 12},
      {"12px", 12},
      {"14.9", 14},
      {"-14.9", -14},
      {"2147483647", highest},
      {"2147483648", highest},
      {"99999999999", highest},
      {"-99999999999", lowest},
      {"1e999", highest},
  };
  for (const WholeCase &c : cases)
    EXPECT_EQ(platform::Val(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

struct NumberCase {
  const char *text;
  std::optional<double> expected;
};

// What the update check reads in a version field, where a field without a number is not 0
// but no number at all.
TEST(LeadingNumber, IsTheNumberATextStartsWithOrNothing) {
  const NumberCase cases[] = {
      {"1e2", 100.0},
      {"12e", 12.0},
      {"1E+2x", 100.0},
      {"1.2.3", 1.2},
      {".5", 0.5},
      {"3.", 3.0},
      {" 7", 7.0},
      {"-0.25", -0.25},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"e5", std::nullopt},
      {"beta", std::nullopt},
      {"\xD9\xA3", std::nullopt}, // an Arabic-Indic three
  };
  for (const NumberCase &c : cases)
    EXPECT_EQ(platform::leadingNumber(QString::fromUtf8(c.text)), c.expected)
        << '"' << c.text << '"';
}

} // namespace
