// The application's style draws what the system's style draws, pixel for pixel, while reading
// its pictures without the picture plugins.
#include "platform/applicationstyle.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One group box to draw. The fields after the title have defaults, so each case below names only
// the fields up to the last one it changes.
struct GroupBoxCase {
  const char *description;
  QString title;
  bool checkable = false;
  bool flat = false;
  QString styleSheet;
};

void PrintTo(const GroupBoxCase &c, std::ostream *out) { *out << c.description; }

class GroupBoxFrame : public testing::TestWithParam<GroupBoxCase> {};

// Draws a fresh box at a fixed 180 by 90 size with the given style, so the two images a test
// compares come from the same widget setup and differ only by the style. The style is only
// borrowed; the caller keeps it alive for the call.
QImage drawn(const GroupBoxCase &c, QStyle *style) {
  QGroupBox box(c.title);
  box.setStyle(style);
  box.setCheckable(c.checkable);
  box.setFlat(c.flat);
  box.setStyleSheet(c.styleSheet);
  box.resize(180, 90);
  return box.grab().toImage();
}

// A Fusion made by the factory is the reference, and ours is built on Fusion too. The last check
// keeps two equal blank images from passing: a pixel well inside the box must differ from one at
// its left edge.
TEST_P(GroupBoxFrame, IsTheSystemStylesFrame) {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
  ASSERT_TRUE(fusion);
  platform::ApplicationStyle ours(QStringLiteral("fusion"));
  const QImage expected = drawn(GetParam(), fusion.get());
  const QImage actual = drawn(GetParam(), &ours);
  ASSERT_EQ(actual.size(), expected.size());
  EXPECT_TRUE(actual == expected);
  EXPECT_NE(expected.pixel(90, 60), expected.pixel(0, 60)) << "the frame is drawn at all";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupBoxFrame,
    testing::Values(
        GroupBoxCase{"titled", QStringLiteral("Movie")},
        GroupBoxCase{"untitled", QString()},
        GroupBoxCase{"untitledCheckable", QString(), true},
        GroupBoxCase{"titledCheckable", QStringLiteral("Movie"), true},
        GroupBoxCase{"flat", QStringLiteral("Movie"), false, true},
        GroupBoxCase{"boldTitleFromAStyleSheet", QStringLiteral("Movie"), false, false, QStringLiteral("QGroupBox { font-weight: bold; }")}),
    [](const testing::TestParamInfo<GroupBoxCase> &info) {
      return std::string(info.param.description);
    });
// clang-format on

TEST(ApplicationStyle, OverflowButtonIconIsTheSystemStyles) {
  // Both toolbar extension icons must list the same available sizes as Fusion's. They must also
  // give the same pixels at 8, 16 and 32, which covers sizes that are scaled as well as sizes
  // stored as they are.
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
  platform::ApplicationStyle ours(QStringLiteral("fusion"));
  for (const auto which :
       {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
    const QIcon expected = fusion->standardIcon(which);
    const QIcon actual = ours.standardIcon(which);
    ASSERT_FALSE(actual.isNull());
    EXPECT_EQ(actual.availableSizes(), expected.availableSizes());
    for (const int size : {8, 16, 32})
      EXPECT_TRUE(actual.pixmap(size).toImage() == expected.pixmap(size).toImage()) << size;
  }
}

// The test does not set the application's style itself. It holds only if an ApplicationStyle has
// been installed before the tests run.
TEST(ApplicationStyle, IsTheApplicationsStyle) {
  EXPECT_NE(dynamic_cast<platform::ApplicationStyle *>(QApplication::style()), nullptr);
}

// Another style than Fusion, chosen by the user, stays the one that draws.
TEST(ApplicationStyle, KeepsTheStyleItIsGiven) {
  // With "windows" as the base style, ours must report that style as its base and draw the titled
  // box exactly as the factory's windows style does.
  const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("windows")));
  ASSERT_TRUE(windows);
  platform::ApplicationStyle ours(QStringLiteral("windows"));
  EXPECT_EQ(ours.baseStyle()->name(), QStringLiteral("windows"));
  const GroupBoxCase titled{"titled", QStringLiteral("Movie")};
  EXPECT_TRUE(drawn(titled, &ours) == drawn(titled, windows.get()));
}

} // namespace
