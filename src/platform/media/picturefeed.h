#pragma once

#include <QImage>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace platform {

class MovieDecoder;
class PlayClock;

// The pictures of a playing movie, decoded on a thread of their own a few frames ahead of the
// clock and converted there to the size they are shown at, so that the window's thread only
// shows them. A frame whose time has passed before it could be shown is dropped: on a busy
// machine the picture keeps up with the clock by showing fewer frames, never by showing them
// late.
class PictureFeed {
public:
  struct Frame {
    QImage picture;
    double start = 0; // seconds from the movie's start
    double end = 0;   // when the next frame starts
    double after = 0; // when the frame before it starts: a frame was passed over if that one
                      // was not shown
  };

  // Plays on from the decoder's current frame. `ahead` are frames decoded before it and not yet
  // shown, the decoder's current frame the last of them; `wake` is called from the feed's thread
  // when a frame is ready or the movie has ended.
  PictureFeed(std::unique_ptr<MovieDecoder> decoder, QSize size, const PlayClock &clock,
              std::function<void()> wake, std::deque<Frame> ahead = {});
  ~PictureFeed();
  PictureFeed(const PictureFeed &) = delete;
  PictureFeed &operator=(const PictureFeed &) = delete;

  // Stops the thread and gives the decoder back, with the frames decoded and not yet shown.
  std::unique_ptr<MovieDecoder> stop(std::deque<Frame> *ahead = nullptr);

  // The frame to show at `now`, if one is due, with the frames it passed dropped; `nextStart`
  // is when the frame after it is due (NaN when none is decoded yet).
  std::optional<Frame> due(double now, double &nextStart);
  // No frame is left to show: the movie played to its end.
  bool finished() const;
  // A picture that is no longer shown, to be written over by a later frame.
  void recycle(QImage picture);

private:
  void run();

  std::unique_ptr<MovieDecoder> decoder_;
  const QSize size_;
  const PlayClock &clock_;
  const std::function<void()> wake_;

  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<Frame> ready_;
  std::vector<QImage> spare_;
  bool stopping_ = false;
  bool ended_ = false;
  std::thread thread_;
};

} // namespace platform
