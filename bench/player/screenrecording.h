#pragma once

// What reaches the screen while a player plays: the part of its picture that carries the frame's
// number, recorded by ffmpeg's x11grab 120 times a second, and the numbers read back from the
// recording, each with the moment it was grabbed.

#include <QProcess>
#include <QRect>
#include <QString>

#include <vector>

namespace playerbench {

// The numbered movies carry their number in the top quarter of the picture: two rows of
// kNumberBits cells, the first the number in binary (the highest bit at the left, white for 1),
// the second its complement, so that a picture grabbed half redrawn reads as no number. The cells
// are large enough to survive the players' scaling and every conversion between YUV and RGB.
constexpr int kNumberBits = 12;
// The ffmpeg filter, a source of kNumberBits x 2 grey pixels, that draws each frame's number; it is
// scaled up to the band without smoothing.
QString numberSourceFilter(double framesPerSecond, double seconds);
// The band of a picture of that size which holds the number.
QRect numberBand(const QRect &picture);

// The wall clock (CLOCK_REALTIME), in seconds: what x11grab stamps its frames with.
double wallSeconds();

// One picture grabbed: when, and the number read from it (-1: none could be read).
struct Sample {
  double seconds = 0;
  int frame = -1;
};

class ScreenRecording {
public:
  // Records the number band of `picture` (screen coordinates) on the X display `display`, into
  // files in `folder`.
  ScreenRecording(const QString &display, const QRect &picture, const QString &folder);
  ~ScreenRecording();
  ScreenRecording(const ScreenRecording &) = delete;
  ScreenRecording &operator=(const ScreenRecording &) = delete;

  // Starts the recording and waits until its pictures come in; with `readable`, also until a
  // number can be read from them (a player already showing its first frame). False, with the
  // reason on stderr, when neither happens within seconds.
  bool start(bool readable);
  // Ends the recording and gives what it saw, in order.
  std::vector<Sample> stop();

private:
  int framesWritten() const;
  int lastNumber() const;

  QString display_;
  QRect band_;
  QString pictures_;
  QString log_;
  QProcess ffmpeg_;
};

// What one play showed on the screen, from the moment play was pressed.
struct PlayFigures {
  bool seen = false;        // some frame other than the one shown at the press came up
  double latency = 0;       // seconds from the press to that frame (if none: the time watched)
  int framesShown = 0;      // frames of the movie seen at all, the one before the press counted
  double longestHold = 0;   // seconds, the longest any frame stayed up while playing
  int framesBehind = 0;     // the most frames the picture lagged the movie's clock
  double recordingRate = 0; // pictures grabbed a second
  int unreadable = 0;       // pictures with no number (half redrawn, or no picture there)
};

// The movie's clock starts where the picture says: the moment that puts the shown frames least
// ahead of it, leaving out a few grabs (2 %) whose picture came later than their stamp. A frame
// is behind by how many frames the clock has moved on since it was due to go. The play ends at
// the movie's last frame, or at the end of the recording if it never came. A player that never
// showed a new frame held its first from the press to the end, behind a clock started at the
// press.
PlayFigures playFigures(const std::vector<Sample> &samples, double pressed, double framesPerSecond,
                        int frames);
// Seconds from `pressed` until a frame other than the one then shown came up (-1: none came).
double secondsToNewFrame(const std::vector<Sample> &samples, double pressed);

} // namespace playerbench
