#pragma once

#include "platform/media/moviedecoder.h"

#include <QImage>
#include <QString>

#include <memory>

namespace platform {

// A second, independent opening of a movie file with a current position, whose picture is the
// frame a player shows at that position: the frame picker's editable movie. The frame picker takes
// its still from here rather than from the player's screen, so the still has the movie's own
// pixels at the movie's own size.
class FrameGrabber {
public:
  // The file opened for grabbing, or nothing when it cannot be opened as a movie.
  static std::unique_ptr<FrameGrabber> open(const std::filesystem::path &path);
  static std::unique_ptr<FrameGrabber> open(const QString &path);

  int movieWidth() const { return movie_->movieWidth(); }
  int movieHeight() const { return movie_->movieHeight(); }

  // Seconds from the start, as a player reports its position.
  double position() const { return position_; }
  void setPosition(double seconds) { position_ = seconds; }

  // The frame at the current position; a null picture when there is none.
  QImage picture() { return movie_->frameAt(position_); }

private:
  explicit FrameGrabber(std::unique_ptr<MovieDecoder> movie) : movie_(std::move(movie)) {}
  std::unique_ptr<MovieDecoder> movie_;
  double position_ = 0;
};

} // namespace platform
