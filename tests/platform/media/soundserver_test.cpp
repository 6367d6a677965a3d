// The sound server the tests play to: it offers an output, and sound given to that output is
// heard at the pace of real time, so that a clock taken from the sound played moves as it does
// on a sound card.
#include "support/testsound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QIODevice>
#include <QMediaDevices>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// Silence without end, for a sink that pulls its sound.
class Silence : public QIODevice {
public:
  Silence() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return std::numeric_limits<int>::max(); }

protected:
  qint64 readData(char *data, qint64 size) override {
    std::memset(data, 0, size);
    return size;
  }
  qint64 writeData(const char *, qint64) override { return -1; }
};

TEST(SoundServer, OffersADefaultOutput) {
  KELVORY_REQUIRE_SOUND_OUTPUT();
  EXPECT_FALSE(QMediaDevices::defaultAudioOutput().isNull());
}

TEST(SoundServer, HearsPulledSilenceAtThePaceOfRealTime) {
  KELVORY_REQUIRE_SOUND_OUTPUT();
  QAudioFormat format;
  format.setSampleRate(48000);
  format.setChannelCount(2);
  format.setSampleFormat(QAudioFormat::Int16);
  QAudioSink sink(QMediaDevices::defaultAudioOutput(), format);
  Silence silence;
  sink.start(&silence);
  ASSERT_EQ(sink.error(), QAudio::NoError);

  // The first sound is heard after the server's latency; from then on the time heard follows
  // the wall clock. A server that is not clocked by time, or that holds new sound back behind
  // what it rendered before, strays far from it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return sink.processedUSecs() > 0; }, 3000))
      << "nothing was heard in 3 s";
  QElapsedTimer wall;
  wall.start();
  const qint64 heardBefore = sink.processedUSecs();
  QTest::qWait(1000);
  const qint64 heard = sink.processedUSecs() - heardBefore;
  const qint64 elapsed = wall.nsecsElapsed() / 1000;
  EXPECT_GT(heard, elapsed * 7 / 10) << heard << " us heard in " << elapsed << " us";
  EXPECT_LT(heard, elapsed * 13 / 10) << heard << " us heard in " << elapsed << " us";
  EXPECT_EQ(sink.error(), QAudio::NoError);
  EXPECT_EQ(sink.state(), QAudio::ActiveState);
}

} // namespace
