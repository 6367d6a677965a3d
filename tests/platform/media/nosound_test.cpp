// The tests marked NO_SOUND run where no sound device can be found, whatever the machine or the
// test command offers.
#include <QAudioDevice>
#include <QMediaDevices>

#include <gtest/gtest.h>

namespace {

TEST(NoSound, NoOutputIsOffered) {
  EXPECT_TRUE(QMediaDevices::audioOutputs().isEmpty());
  EXPECT_TRUE(QMediaDevices::defaultAudioOutput().isNull());
}

} // namespace
