#pragma once
// Whether a test must find a sound output, and the check that skips or fails it without one.

#include <QByteArray>
#include <QMediaDevices>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace testsound {

// The test command runs the tests on a sound server of its own and says so with
// KELVORY_TEST_SOUND=1; CI always runs them so. There a missing output is a fault of the set-up,
// which must fail the tests rather than leave the sound path untested. KELVORY_TEST_SOUND=0
// marks the tests that run without any sound device on purpose.
inline bool outputRequired() {
  const QByteArray promised = qgetenv("KELVORY_TEST_SOUND");
  if (!promised.isEmpty())
    return promised == "1";
  return !qEnvironmentVariableIsEmpty("CI");
}

} // namespace testsound

// Skips the test on a machine without sound, and fails it where a sound server was promised.
#define KELVORY_REQUIRE_SOUND_OUTPUT()                                                             \
  do {                                                                                             \
    if (QMediaDevices::audioOutputs().isEmpty()) {                                                 \
      if (!testsound::outputRequired())                                                            \
        GTEST_SKIP() << "no sound output on this machine";                                         \
      FAIL() << "no sound output, though the tests run on a sound server of their own "            \
                "(scripts/with-sound-server.sh)";                                                  \
    }                                                                                              \
  } while (false)
