#pragma once

#include <QWidget>

#include <atomic>
#include <limits>
#include <memory>

class QAudioOutput;
class QFile;
class QImage;
class QMediaPlayer;
class QSlider;
class QToolButton;
class QVideoFrame;
class QVideoSink;
class QVideoWidget;

namespace platform {

class MovieDecoder;

// The movie player control: the movie's picture with a controller bar below it to play, pause,
// scrub and step one frame at a time, and a speaker button where the machine can play sound.
//
// Positions are seconds from the start in whole milliseconds, the player's own resolution; a
// step lands on the first millisecond of a frame. The pictures on the screen are decoded here
// from the movie's file, the same way a FrameGrabber decodes them, rather than taken from Qt
// Multimedia: its FFmpeg backend shows the frame after the one at a position, and mistakes
// 4:4:4 and RGB frames for other layouts. So the frame a FrameGrabber gives at the player's
// position is the frame on the screen, in the same colours. Qt Multimedia plays the sound and
// keeps the time while the movie plays: each of its frames says which frame to show.
class MoviePlayer : public QWidget {
  Q_OBJECT

public:
  explicit MoviePlayer(QWidget *parent = nullptr);
  ~MoviePlayer() override;

  // Gives the player a movie (nullptr takes it away). Like a player with AutoResize on, the
  // control then takes the movie's size plus the controller bar. Virtual, as the application
  // calls it without linking the media module (MediaSupport).
  virtual void setMovie(const MovieDecoder *movie);
  bool hasMovie() const { return hasMovie_; }

  double position() const { return positionMs_ / 1000.0; }
  void setPosition(double seconds);

  bool isPlaying() const;
  void play();
  void pause();
  void stepForward();
  void stepBackward();

Q_SIGNALS:
  // The position changed, by the user, by playing or by code.
  void positionChanged(double seconds);
  // A new picture reached the screen.
  void frameShown();

private:
  void buildController();
  void seekTo(qint64 milliseconds);
  void showPosition();
  qint64 frameStartMs(qint64 frame) const;
  qint64 frameIndexAt(qint64 milliseconds) const;
  void togglePlay();
  void setSource(const MovieDecoder &movie);
  void showFrameAt(qint64 milliseconds);
  void display(const QImage &picture);
  void followPlayer(const QVideoFrame &frame);

  QMediaPlayer *player_ = nullptr;
  QVideoWidget *video_ = nullptr;
  // Where Qt Multimedia puts the frames it plays; they are never shown.
  QVideoSink *clock_ = nullptr;
  QAudioOutput *audio_ = nullptr;
  QWidget *controller_ = nullptr;
  QToolButton *playButton_ = nullptr;
  QToolButton *stepBackButton_ = nullptr;
  QToolButton *stepForwardButton_ = nullptr;
  QToolButton *speakerButton_ = nullptr;
  QSlider *scrubBar_ = nullptr;
  // The movie's file when the player reads it through a device (see setSource).
  QFile *sourceFile_ = nullptr;

  // The movie's file opened again for the pictures on the screen.
  std::unique_ptr<MovieDecoder> pictures_;
  // The start of the frame Qt Multimedia played last, in microseconds, from its decoder's thread.
  std::atomic<qint64> playedUs_ = -1;

  bool hasMovie_ = false;
  qint64 positionMs_ = 0;
  // When the frame on the screen starts, in seconds (NaN when unknown).
  double shownStart_ = std::numeric_limits<double>::quiet_NaN();
  qint64 durationMs_ = 0;
  double frameDuration_ = 1.0 / 25;
};

} // namespace platform
