#include "platform/media/picturefeed.h"

#include "platform/media/moviedecoder.h"
#include "platform/media/playclock.h"

#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Frames decoded ahead of the clock: enough to ride out a frame that takes long to decode,
// few enough that a 4K movie holds little memory.
constexpr std::size_t kFramesAhead = 3;
// Further behind the clock than this, the decoder passes over the frames nothing else is
// decoded from, until it has caught up.
constexpr double kFarBehind = 0.1;

} // namespace

PictureFeed::PictureFeed(std::unique_ptr<MovieDecoder> decoder, QSize size, const PlayClock &clock,
                         std::function<void()> wake, std::deque<Frame> ahead)
    : decoder_(std::move(decoder)), size_(size), clock_(clock), wake_(std::move(wake)),
      ready_(std::move(ahead)) {
  thread_ = std::thread([this] { run(); });
}

PictureFeed::~PictureFeed() { stop(); }

std::unique_ptr<MovieDecoder> PictureFeed::stop(std::deque<Frame> *ahead) {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  if (thread_.joinable())
    thread_.join();
  if (ahead)
    *ahead = std::move(ready_);
  ready_.clear();
  if (decoder_)
    decoder_->setSkipping(false);
  return std::move(decoder_);
}

void PictureFeed::run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      room_.wait(lock, [this] { return stopping_ || ready_.size() < kFramesAhead; });
      if (stopping_)
        return;
    }
    const double after = decoder_->currentStart();
    if (!decoder_->advance()) {
      {
        const std::lock_guard lock(mutex_);
        ended_ = true;
      }
      wake_();
      return;
    }
    const double start = decoder_->currentStart();
    const double end = decoder_->currentEnd();
    const double now = clock_.now();
    decoder_->setSkipping(now - start > kFarBehind);
    // Its time is over before it could be shown: not worth converting.
    if (end <= now)
      continue;

    QImage reuse;
    {
      const std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        reuse = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    QImage picture = decoder_->currentPicture(size_, std::move(reuse));
    if (picture.isNull())
      continue;
    {
      const std::lock_guard lock(mutex_);
      if (stopping_)
        return;
      ready_.push_back({std::move(picture), start, end, after});
    }
    wake_();
  }
}

std::optional<PictureFeed::Frame> PictureFeed::due(double now, double &nextStart) {
  std::optional<Frame> shown;
  {
    const std::lock_guard lock(mutex_);
    while (!ready_.empty() && ready_.front().start <= now) {
      Frame frame = std::move(ready_.front());
      ready_.pop_front();
      // The movie's last frame stays on the screen however late it comes; any other frame
      // whose successor is due already is dropped.
      const bool last = ended_ && ready_.empty();
      if (frame.end > now || last) {
        if (shown && spare_.size() < kFramesAhead)
          spare_.push_back(std::move(shown->picture));
        shown = std::move(frame);
      } else if (spare_.size() < kFramesAhead) {
        spare_.push_back(std::move(frame.picture));
      }
    }
    nextStart = ready_.empty() ? std::numeric_limits<double>::quiet_NaN() : ready_.front().start;
  }
  room_.notify_one();
  return shown;
}

bool PictureFeed::finished() const {
  const std::lock_guard lock(mutex_);
  return ended_ && ready_.empty();
}

void PictureFeed::recycle(QImage picture) {
  const std::lock_guard lock(mutex_);
  if (!picture.isNull() && spare_.size() < kFramesAhead)
    spare_.push_back(std::move(picture));
}

} // namespace platform
