#pragma once

#include <chrono>
#include <cmath>
#include <mutex>

namespace platform {

// The time of a movie while it plays, in seconds from its start: a steady clock started at a
// position, which the sound, where there is any, keeps to what has been heard. Read from the
// window's thread and the decoding threads alike.
class PlayClock {
public:
  void start(double at) {
    const std::lock_guard lock(mutex_);
    anchor_ = at;
    anchorTime_ = Steady::now();
    running_ = true;
  }

  // The clock stays at the time it had.
  void stop() {
    const std::lock_guard lock(mutex_);
    anchor_ = nowLocked();
    running_ = false;
  }

  double now() const {
    const std::lock_guard lock(mutex_);
    return nowLocked();
  }

  // The sound has been heard up to `heard`. The clock takes that time when the two have drifted
  // further apart than the ear notices; smaller differences are the sound's own jitter.
  void follow(double heard) {
    const std::lock_guard lock(mutex_);
    if (!running_ || std::abs(heard - nowLocked()) < kDrift)
      return;
    anchor_ = heard;
    anchorTime_ = Steady::now();
  }

private:
  using Steady = std::chrono::steady_clock;
  static constexpr double kDrift = 0.04;

  double nowLocked() const {
    if (!running_)
      return anchor_;
    return anchor_ + std::chrono::duration<double>(Steady::now() - anchorTime_).count();
  }

  mutable std::mutex mutex_;
  bool running_ = false;
  double anchor_ = 0;
  Steady::time_point anchorTime_;
};

} // namespace platform
