/*
 * Measures what a player shows by recording the screen band where the movie carries its frame
 * number in binary. numberSourceFilter makes an ffmpeg source with two rows of kNumberBits cells,
 * the second row the complement of the first, and numberBand is the top quarter of the picture.
 * ScreenRecording runs ffmpeg's x11grab on that band, shrinking each grab to kGrabBytes of grey
 * appended to a raw file and logging each grab's stamp with showinfo; stop pairs the logged stamps
 * with the grabs in order and decodes each grab's number. secondsToNewFrame and playFigures then
 * turn these samples and a press time into latency, hold and lag figures.
 */
#include "player/screenrecording.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>

namespace playerbench {
namespace {

// Each grab is shrunk by ffmpeg to this many grey pixels a cell, each way, averaging the cell's
// pixels; the middle ones are read.
constexpr int kCellPixels = 4;
// One cell per bit across, two rows down, each cell kCellPixels square.
constexpr int kGrabWidth = kNumberBits * kCellPixels;
constexpr int kGrabHeight = 2 * kCellPixels;
constexpr int kGrabBytes = kGrabWidth * kGrabHeight;
// Grey levels read as a clear 0 or 1; anything between is a picture caught mid-redraw.
constexpr int kDark = 80;
constexpr int kLight = 176;

// Averages only a cell's inner (kCellPixels-2)² pixels, leaving out its edges, where the shrinking
// blends neighbouring cells; with 4-pixel cells these are the 2×2 pixels at x and y of 1 and 2.
int bitOf(const unsigned char *grab, int row, int cell) {
  int sum = 0;
  for (int y = 1; y < kCellPixels - 1; ++y)
    for (int x = 1; x < kCellPixels - 1; ++x)
      sum += grab[(row * kCellPixels + y) * kGrabWidth + cell * kCellPixels + x];
  const int mean = sum / ((kCellPixels - 2) * (kCellPixels - 2));
  // A mean below kDark reads as 0, above kLight as 1, and anything in between as -1.
  return mean < kDark ? 0 : mean > kLight ? 1 : -1;
}

// Reads each row with its first cell as the highest bit and accepts the number only if every cell
// is clear and the rows are complements: with three bits, rows 101 and 010 XOR to 111 and give 5.
int numberOf(const unsigned char *grab) {
  int rows[2] = {0, 0};
  for (int row = 0; row < 2; ++row) {
    for (int cell = 0; cell < kNumberBits; ++cell) {
      const int bit = bitOf(grab, row, cell);
      if (bit < 0)
        return -1;
      rows[row] = rows[row] * 2 + bit;
    }
  }
  return (rows[0] ^ rows[1]) == (1 << kNumberBits) - 1 ? rows[0] : -1;
}

} // namespace

// The comma in pow is escaped because commas separate filters in a filtergraph.
QString numberSourceFilter(double framesPerSecond, double seconds) {
  // Limited-range grey: 16 for a 0, 235 for a 1; the second row is the first one's complement.
  return QStringLiteral("nullsrc=size=%1x2:rate=%2:duration=%3,format=gray,"
                        "geq=lum='16+219*mod(floor(N/pow(2\\,%4-X))+Y\\,2)'")
      .arg(kNumberBits)
      .arg(framesPerSecond)
      .arg(seconds)
      .arg(kNumberBits - 1);
}

QRect numberBand(const QRect &picture) {
  // The band spans the picture's full width and the top quarter of its height, rounded down.
  return QRect(picture.topLeft(), QSize(picture.width(), picture.height() / 4));
}

// Wall-clock seconds, the same clock as the grab stamps kept by -copyts, so press times and
// samples compare directly.
double wallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

ScreenRecording::ScreenRecording(const QString &display, const QRect &picture,
                                 const QString &folder)
    : display_(display), band_(numberBand(picture)),
      pictures_(folder + QStringLiteral("/recording.grey")),
      log_(folder + QStringLiteral("/recording.log")) {}

ScreenRecording::~ScreenRecording() {
  if (ffmpeg_.state() != QProcess::NotRunning) {
    ffmpeg_.kill();
    ffmpeg_.waitForFinished(5000);
  }
}

// With readable set, start also waits until the last grab decodes to a frame number.
bool ScreenRecording::start(bool readable) {
  QFile::remove(pictures_);
  ffmpeg_.setStandardOutputFile(QProcess::nullDevice());
  ffmpeg_.setStandardErrorFile(log_);
  // Every grab is written as it comes (passthrough: none dropped or doubled), stamped with the
  // wall clock at the grab (copyts keeps x11grab's stamps), and logged with that stamp by showinfo
  // in the same order.
  ffmpeg_.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-hide_banner"),
                 QStringLiteral("-nostats"),
                 QStringLiteral("-loglevel"),
                 QStringLiteral("info"),
                 QStringLiteral("-probesize"),
                 QStringLiteral("32"),
                 QStringLiteral("-analyzeduration"),
                 QStringLiteral("0"),
                 QStringLiteral("-f"),
                 QStringLiteral("x11grab"),
                 QStringLiteral("-framerate"),
                 QStringLiteral("120"),
                 QStringLiteral("-draw_mouse"),
                 QStringLiteral("0"),
                 QStringLiteral("-video_size"),
                 QStringLiteral("%1x%2").arg(band_.width()).arg(band_.height()),
                 QStringLiteral("-i"),
                 QStringLiteral("%1+%2,%3").arg(display_).arg(band_.x()).arg(band_.y()),
                 QStringLiteral("-copyts"),
                 QStringLiteral("-vf"),
                 QStringLiteral("scale=%1:%2:flags=area,format=gray,showinfo")
                     .arg(kGrabWidth)
                     .arg(kGrabHeight),
                 QStringLiteral("-fps_mode"),
                 QStringLiteral("passthrough"),
                 QStringLiteral("-flush_packets"),
                 QStringLiteral("1"),
                 QStringLiteral("-f"),
                 QStringLiteral("rawvideo"),
                 QStringLiteral("-y"),
                 pictures_});
  if (!ffmpeg_.waitForStarted(10000)) {
    std::fprintf(stderr, "ffmpeg cannot be started for the screen recording\n");
    return false;
  }
  // Waits at most 200 × 50 ms, ten seconds, for three whole grabs; it gives up early if ffmpeg has
  // exited.
  for (int waited = 0; waited < 200; ++waited) {
    if (ffmpeg_.state() == QProcess::NotRunning)
      break;
    if (framesWritten() >= 3 && (!readable || lastNumber() >= 0))
      return true;
    QThread::msleep(50);
  }
  std::fprintf(stderr, "the screen recording of %d,%d %dx%d on %s %s\n", band_.x(), band_.y(),
               band_.width(), band_.height(), qPrintable(display_),
               framesWritten() < 3 ? "never started (see its log)" : "shows no frame number");
  return false;
}

// Integer division leaves out a grab still being written.
int ScreenRecording::framesWritten() const { return int(QFile(pictures_).size() / kGrabBytes); }

int ScreenRecording::lastNumber() const {
  QFile file(pictures_);
  const int frames = framesWritten();
  if (frames < 1 || !file.open(QIODevice::ReadOnly) || !file.seek(qint64(frames - 1) * kGrabBytes))
    return -1;
  const QByteArray grab = file.read(kGrabBytes);
  return grab.size() == kGrabBytes ? numberOf(reinterpret_cast<const unsigned char *>(grab.data()))
                                   : -1;
}

std::vector<Sample> ScreenRecording::stop() {
  // "q" on its input ends ffmpeg cleanly, every grab written.
  ffmpeg_.write("q");
  ffmpeg_.closeWriteChannel();
  if (!ffmpeg_.waitForFinished(10000)) {
    ffmpeg_.kill();
    ffmpeg_.waitForFinished(5000);
  }
  std::vector<Sample> samples;
  QFile log(log_);
  QFile pictures(pictures_);
  if (!log.open(QIODevice::ReadOnly) || !pictures.open(QIODevice::ReadOnly))
    return samples;
  const QByteArray grabs = pictures.readAll();
  // n is the grab's index and pts its stamp.
  static const QRegularExpression stamp(QStringLiteral("showinfo.* n: *(\\d+) pts: *(\\d+) "));
  auto match = stamp.globalMatch(QString::fromLatin1(log.readAll()));
  while (match.hasNext()) {
    const QRegularExpressionMatch m = match.next();
    const qsizetype index = m.captured(1).toLongLong();
    // Stops at the first gap in the indices or at a stamp whose grab is not in the file, so
    // samples[i] always belongs to grab i.
    if (index != qsizetype(samples.size()) || (index + 1) * kGrabBytes > grabs.size())
      break;
    Sample sample;
    // x11grab stamps in microseconds.
    sample.seconds = m.captured(2).toDouble() / 1e6;
    sample.frame =
        numberOf(reinterpret_cast<const unsigned char *>(grabs.constData()) + index * kGrabBytes);
    samples.push_back(sample);
  }
  return samples;
}

// Tracks the last readable frame at or before the press and returns the delay to the first later
// sample showing another frame: frame 0 up to a press at 10.00 and frame 1 at 10.08 give 0.08.
// Without a readable sample before the press, the first readable one after it counts, and -1 means
// no change was seen.
double secondsToNewFrame(const std::vector<Sample> &samples, double pressed) {
  int before = -1;
  for (const Sample &sample : samples) {
    if (sample.frame < 0)
      continue;
    if (sample.seconds <= pressed)
      before = sample.frame;
    else if (sample.frame != before)
      return sample.seconds - pressed;
  }
  return -1;
}

PlayFigures playFigures(const std::vector<Sample> &samples, double pressed, double framesPerSecond,
                        int frames) {
  PlayFigures figures;
  if (samples.size() < 2)
    return figures;
  // Grabs per second over the recording: 121 samples spanning one second give 120.
  figures.recordingRate =
      double(samples.size() - 1) / (samples.back().seconds - samples.front().seconds);
  std::map<int, double> firstSeen;
  for (const Sample &sample : samples) {
    if (sample.frame < 0 || sample.frame >= frames) {
      ++figures.unreadable;
      continue;
    }
    // emplace keeps a frame's first sighting, never overwriting it.
    firstSeen.emplace(sample.frame, sample.seconds);
  }
  figures.framesShown = int(firstSeen.size());
  const double latency = secondsToNewFrame(samples, pressed);
  figures.seen = latency >= 0;
  // A player that never moved is watched from the press.
  const double from = figures.seen ? pressed + latency : pressed;
  // Watching ends at the first sight of the last frame, or else at the end of the recording.
  const bool reachedEnd = firstSeen.count(frames - 1) > 0;
  const double to = reachedEnd ? firstSeen[frames - 1] : samples.back().seconds;
  figures.latency = figures.seen ? latency : to - pressed;

  std::vector<Sample> playing;
  for (const Sample &sample : samples) {
    if (sample.frame >= 0 && sample.frame < frames && sample.seconds >= from &&
        sample.seconds <= to)
      playing.push_back(sample);
  }
  if (playing.empty())
    return figures;
  // How long each frame stayed, from its first grab to the next frame's; the last one counts
  // only if the movie never got to its end.
  double changed = from;
  // changed starts at the watch start, so the first frame's hold counts from there.
  for (std::size_t i = 1; i < playing.size(); ++i) {
    if (playing[i].frame != playing[i - 1].frame) {
      figures.longestHold = std::max(figures.longestHold, playing[i].seconds - changed);
      changed = playing[i].seconds;
    }
  }
  if (!reachedEnd)
    figures.longestHold = std::max(figures.longestHold, to - changed);

  std::vector<double> starts;
  for (const Sample &sample : playing)
    starts.push_back(sample.seconds - sample.frame / framesPerSecond);
  std::sort(starts.begin(), starts.end());
  const double clockStart = figures.seen ? starts[starts.size() * 2 / 100] : pressed;
  for (const Sample &sample : playing) {
    // The frame the clock says is due, capped at the last frame; the 1e-9 keeps an exact multiple
    // from rounding down. At 24 frames per second, a sample one second after clockStart showing
    // frame 20 is 4 frames behind.
    const int due = std::min(
        frames - 1, int(std::floor((sample.seconds - clockStart) * framesPerSecond + 1e-9)));
    figures.framesBehind = std::max(figures.framesBehind, due - sample.frame);
  }
  return figures;
}

} // namespace playerbench
