// The main() of every Qt test: headless, FFmpeg as the media backend, no sound device where the
// test asks for none, and a preferences folder of its own, so that no test sees another's
// settings or the user's.
#include "platform/application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  // A test that is to find no sound device points the sound library at a server that cannot
  // exist (a socket under /dev/null), which also keeps it from starting one of its own.
  if (qgetenv("KELVORY_TEST_SOUND") == "0")
    qputenv("PULSE_SERVER", "unix:/dev/null/no-sound-server");
  if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
    qputenv("QT_LOGGING_RULES", "*.debug=false;qt.multimedia.*=false");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

  platform::Application application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
