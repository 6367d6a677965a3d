/*
 * Checks that a run setting gives back a value set on it while that value is non-empty or
 * positive, and otherwise falls back to the supplied function, which it calls again on every read
 * instead of keeping its result.
 */
#include "platform/base/runsetting.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using std::chrono::milliseconds;

TEST(RunSetting, TextSetReplacesTheOwnValueUntilTheEmptyTextReturnsToIt) {
  platform::RunSetting<QString> setting;
  int asked = 0;
  const auto own = [&asked] {
    ++asked;
    return QStringLiteral("own");
  };
  EXPECT_EQ(setting.valueOr(own), "own");
  EXPECT_EQ(asked, 1);

  setting.set(QStringLiteral("set"));
  EXPECT_EQ(setting.valueOr(own), "set");
  EXPECT_EQ(asked, 1) << "the own value is not looked for while one is set";

  // An empty QString counts as no value, so this clears the text set before.
  setting.set(QString());
  EXPECT_EQ(setting.valueOr(own), "own");
  EXPECT_EQ(setting.valueOr(own), "own");
  EXPECT_EQ(asked, 3) << "the own value is looked for anew each time";
}

TEST(RunSetting, DurationOfZeroOrLessReturnsToTheOwnValue) {
  const auto own = [] { return milliseconds(30000); };
  struct Case {
    milliseconds set;
    milliseconds seen;
  };
  // clang-format off
  const Case cases[] = {
      {milliseconds(500), milliseconds(500)},
      {milliseconds(1), milliseconds(1)},
      {milliseconds::zero(), milliseconds(30000)},
      {milliseconds(-1), milliseconds(30000)},
  };
  // clang-format on
  for (const Case &c : cases) {
    platform::RunSetting<milliseconds> setting;
    // Setting 700 first shows that a later zero or negative value clears an earlier value instead
    // of being ignored.
    setting.set(milliseconds(700));
    setting.set(c.set);
    EXPECT_EQ(setting.valueOr(own), c.seen) << c.set.count();
  }
}

} // namespace
