#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <memory>

namespace platform {

// A movie file opened for reading its facts and its frames, on the FFmpeg libraries.
//
// Sizes are the size the movie is displayed at: non-square pixels are stretched to square ones
// and a rotated track is turned upright, as a player would show it. A movie with sound only has
// a height (and width) of 0.
//
// Its functions are virtual so that the application, which loads the media module on first use
// (MediaSupport), can call them without linking the module.
class MovieDecoder {
public:
  // The file as a movie, or nothing when it cannot be opened as one. A still picture that
  // FFmpeg would open too (a PNG, JPEG or GIF renamed .mov) is not a movie; a movie of a single
  // frame is.
  static std::unique_ptr<MovieDecoder> open(const std::filesystem::path &path);
  // The same for a name in Qt's own encoding of file names.
  static std::unique_ptr<MovieDecoder> open(const QString &path);

  virtual ~MovieDecoder();
  MovieDecoder(const MovieDecoder &) = delete;
  MovieDecoder &operator=(const MovieDecoder &) = delete;

  // The file, named by its bytes.
  virtual const std::filesystem::path &file() const;
  virtual int movieWidth() const;
  virtual int movieHeight() const;
  bool hasVideo() const { return movieHeight() > 0; }
  // Length in seconds (0 when the file does not say).
  virtual double duration() const;
  // Seconds from one frame to the next, from the frame rate the file declares.
  virtual double frameDuration() const;

  // The picture of the frame shown at `seconds` from the start: the last frame that starts at
  // or before that time (the first frame for a time before it, the last one for a time past
  // the end). A null picture when the movie has no video or the frame cannot be decoded.
  virtual QImage frameAt(double seconds);
  // The same, with the time in seconds from the start at which that frame starts (NaN when the
  // file does not say).
  virtual QImage frameAt(double seconds, double &start);

  // What the player asks, inside the media module. Frames are told apart by their own start
  // times, as the file gives them, so that every frame of a movie whose frames are not evenly
  // spaced can be reached. Pictures come at `size` (the movie's display size when not valid).
  //
  // The frame shown at `seconds`, as frameAt.
  QImage frameOn(double seconds, double &start, QSize size);
  // The first frame that starts after `seconds`: a null picture when there is none.
  QImage frameAfter(double seconds, double &start, QSize size);
  // The last frame that starts before `seconds`: the first frame when none does.
  QImage frameBefore(double seconds, double &start, QSize size);

  // Playing: the decoder moves on from the frame of the last request, one frame at a time.
  // False at the end of the movie.
  bool advance();
  // When the current frame starts, and when the frame after it does (for the last frame, the end
  // of the movie), in seconds from the start.
  double currentStart() const;
  double currentEnd();
  // No frame comes after the current one.
  bool atLastFrame();
  // The current frame's picture, written into `reuse` when nobody else holds that picture and it
  // has the size.
  QImage currentPicture(QSize size, QImage reuse = {});
  // While playing falls behind, frames that no other frame is decoded from are passed over, and
  // the others are decoded without their deblocking filter.
  void setSkipping(bool skip);

private:
  bool ready();

  struct State;
  explicit MovieDecoder(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

} // namespace platform
