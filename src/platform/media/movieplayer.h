#pragma once

#include "platform/media/picturefeed.h"
#include "platform/media/playclock.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>

class QSlider;
class QToolButton;

namespace platform {

class MovieDecoder;
class MoviePicture;
class SoundPlayer;

// The movie player control: the movie's picture with a controller bar below it to play, pause,
// scrub and step one frame at a time, and a speaker button where the machine can play sound.
//
// The player opens the movie's file itself, by its bytes, and decodes every picture once: while
// paused on the window's thread, while playing on a thread of its own a few frames ahead
// (PictureFeed), where each picture is converted to the size it is shown at. The sound plays on a
// thread of its own too (SoundPlayer) and keeps the clock; a movie without sound, or a machine
// without an audio output, plays by a steady clock. A frame whose time has passed is dropped,
// so the picture never lags the clock by more than a frame.
//
// The position is always the start of the frame on the screen, as the file gives the frames'
// times, so a FrameGrabber at the position gives the frame the user sees, and a step goes to the
// next or the previous frame of the file however unevenly its frames are spaced.
class MoviePlayer : public QWidget {
  Q_OBJECT

public:
  explicit MoviePlayer(QWidget *parent = nullptr);
  ~MoviePlayer() override;

  // Gives the player a movie (nullptr takes it away), shown from its first frame. Like a player
  // with AutoResize on, the control then takes the movie's size plus the controller bar. Virtual,
  // as the application calls it without linking the media module (MediaSupport).
  virtual void setMovie(const MovieDecoder *movie);
  // The file of the movie the player has (empty without one).
  const std::filesystem::path &movieFile() const { return file_; }
  bool hasMovie() const { return hasMovie_; }

  // Seconds from the movie's start.
  double position() const { return position_; }
  void setPosition(double seconds);

  bool isPlaying() const { return playing_; }
  void play();
  // The frame on the screen stays, and the position names it. Virtual, as the application calls
  // it before taking the frame on the screen.
  virtual void pause();
  void stepForward();
  void stepBackward();

Q_SIGNALS:
  // The position changed, by the user, by playing or by code.
  void positionChanged(double seconds);
  // A new picture reached the screen.
  void frameShown();

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void buildController();
  void buildKeys();
  void togglePlay();
  void setPlaying(bool playing);
  void showFrame(QImage picture, double start);
  void keepFramesThatFollowOn();
  bool decoderFollowsShown() const;
  bool takeAhead();
  void showPosition();
  void wake();
  void tick();
  QSize pictureSize() const;

  MoviePicture *picture_ = nullptr;
  QWidget *controller_ = nullptr;
  QToolButton *playButton_ = nullptr;
  QToolButton *stepBackButton_ = nullptr;
  QToolButton *stepForwardButton_ = nullptr;
  QToolButton *speakerButton_ = nullptr;
  QSlider *scrubBar_ = nullptr;

  std::filesystem::path file_;
  bool hasMovie_ = false;
  bool playing_ = false;
  double position_ = 0;
  double duration_ = 0;
  // The start of the frame on the screen (NaN before the first).
  double shownStart_ = std::numeric_limits<double>::quiet_NaN();

  PlayClock clock_;
  // The pictures while paused; the feed has the decoder while playing.
  std::unique_ptr<MovieDecoder> pictures_;
  // Frames decoded while playing and not yet shown when it stopped, in order, the decoder
  // standing on the last: playing or stepping on shows them rather than decoding them again.
  std::deque<PictureFeed::Frame> ahead_;
  std::unique_ptr<PictureFeed> feed_;
  std::unique_ptr<SoundPlayer> sound_;
  QTimer nextFrame_;
  // A wake from the feed's thread is on its way to the window's.
  std::atomic<bool> woken_ = false;
};

} // namespace platform
