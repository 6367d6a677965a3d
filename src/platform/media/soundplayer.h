#pragma once

#include <QThread>

#include <filesystem>
#include <memory>

namespace platform {

class PlayClock;
class SoundOutput;

// A movie's sound, decoded with FFmpeg, resampled to what the machine's audio output takes and
// played through Qt Multimedia's audio sink, all on a thread of its own. While it plays it keeps
// the clock to what has been heard, so that the pictures follow the sound.
class SoundPlayer {
public:
  // The movie's sound, or nothing when the movie has none, it cannot be decoded or the machine
  // has no audio output. Called from the window's thread.
  static std::unique_ptr<SoundPlayer> open(const std::filesystem::path &path, PlayClock &clock);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer &) = delete;
  SoundPlayer &operator=(const SoundPlayer &) = delete;

  // Plays from `seconds` from the movie's start.
  void start(double seconds);
  void stop();
  void setMuted(bool muted);

private:
  explicit SoundPlayer(std::unique_ptr<SoundOutput> output);

  QThread thread_;
  SoundOutput *output_;
};

} // namespace platform
