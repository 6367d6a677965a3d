/*
 * Builds media files for tests by running ffmpeg on generated sources, and reads frame numbers
 * back out of decoded pictures. Each maker returns its path on success and an empty text on
 * failure, with the failure also recorded as a test expectation. The numbered movies paint frame n
 * as two greys, the left half for n mod 30 and the right for n / 30. frameNumberOf inverts that,
 * so a test can tell which frame a player shows.
 */
#include "support/testmovies.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testmovies {

// -y overwrites an existing target and -nostdin stops ffmpeg from waiting on input. Merged
// channels put ffmpeg's errors into the failure message. Waits at most two minutes.
bool runFfmpeg(const QStringList &arguments) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(KELVORY_FFMPEG),
                QStringList{"-y", "-v", "error", "-nostdin"} + arguments);
  const bool finished = process.waitForFinished(120000);
  const bool ok =
      finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  EXPECT_TRUE(ok) << "ffmpeg " << arguments.join(' ').toStdString() << "\n"
                  << process.readAll().toStdString();
  return ok;
}

QString makeMovie(const QString &path, int width, int height, double seconds, int rate,
                  const QStringList &extraArguments, const QStringList &encoding) {
  // A test-pattern source of the given size, rate and duration; extra arguments come before the
  // encoding, and the path comes last.
  const QString source =
      QStringLiteral("testsrc=s=%1x%2:r=%3:d=%4").arg(width).arg(height).arg(rate).arg(seconds);
  const bool made = runFfmpeg(QStringList{"-f", "lavfi", "-i", source} + extraArguments + encoding +
                              QStringList{path});
  return made ? path : QString();
}

QString makeSoundOnly(const QString &path) {
  // One second of a 440 Hz tone in AAC, in a mov container with no video.
  const bool made = runFfmpeg(
      {"-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", "-f", "mov", path});
  return made ? path : QString();
}

QString makeTransparentGif(const QString &path, QSize size, const QColor &opaque) {
  // Builds one geq expression per channel. Columns left of x = 100 take the first value, which
  // makes them transparent green (alpha 0). The rest take the channel of `opaque` at alpha 255.
  const auto band = [&](int value) { return QStringLiteral("'if(lt(X,100),%1,%2)'").arg(value); };
  const QString source =
      QStringLiteral("color=black:s=%1x%2:d=1:r=1,format=rgba,geq=r=%3:g=%4:b=%5:a=%6")
          .arg(size.width())
          .arg(size.height())
          .arg(band(0).arg(opaque.red()), band(255).arg(opaque.green()), band(0).arg(opaque.blue()),
               band(0).arg(255));
  // The palette keeps its last colour for transparency; its stored colour is green.
  const bool made =
      runFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", "-filter_complex",
                 "split[a][b];[a]palettegen=reserve_transparent=1:transparency_color=00ff00[p];"
                 "[b][p]paletteuse=alpha_threshold=128",
                 path});
  return made ? path : QString();
}

namespace {

// ffmpeg's filter for the numbered frames: frame n in the greys of frameNumberOf.
QString numberedSource(QSize size, const QString &rate) {
  // Frame 47, for example, is 16 + 7 * 17 = 135 on the left and 16 + 7 * 1 = 23 on the right.
  return QStringLiteral("color=black:s=%1x%2:r=%3,format=gray,"
                        "geq=lum='16+7*if(lt(X,W/2),mod(N,30),floor(N/30))'")
      .arg(size.width())
      .arg(size.height())
      .arg(rate);
}

// Uses a keyframe every 10 frames and up to two B-frames, so decode order differs from display
// order.
const QStringList kNumberedEncoding = {"-c:v", "libx264", "-g",       "10",
                                       "-bf",  "2",       "-pix_fmt", "yuv420p"};

} // namespace

QString makeNumberedMovie(const QString &path, const QString &rate, int frames, QSize size) {
  const bool made = runFfmpeg(QStringList{"-f", "lavfi", "-i", numberedSource(size, rate),
                                          "-frames:v", QString::number(frames)} +
                              kNumberedEncoding + QStringList{path});
  return made ? path : QString();
}

QString makeNumberedMovieWithSound(const QString &path, const QString &rate, int frames,
                                   QSize size) {
  // The tone has no length of its own; -shortest ends the file with the video.
  const bool made =
      runFfmpeg(QStringList{"-f", "lavfi", "-i", numberedSource(size, rate), "-f", "lavfi", "-i",
                            "sine=frequency=440:sample_rate=48000", "-frames:v",
                            QString::number(frames), "-shortest", "-c:a", "aac"} +
                kNumberedEncoding + QStringList{path});
  return made ? path : QString();
}

QString makeVariableRateMovie(const QString &path, int frames) {
  // Frames come at 25 a second; every frame after frame 24 is moved one second later, and the
  // frame times are written as they are, not made regular.
  const QString source =
      numberedSource(QSize(64, 48), QStringLiteral("25")) + ",setpts='PTS+if(gt(N,24),1/TB,0)'";
  const bool made = runFfmpeg(QStringList{"-f", "lavfi", "-i", source, "-frames:v",
                                          QString::number(frames), "-fps_mode", "passthrough"} +
                              kNumberedEncoding + QStringList{path});
  return made ? path : QString();
}

// Matches the setpts shift above at 25 frames a second. Frame 24 starts at 0.96 s, and frame 30
// starts at 1.2 + 1 = 2.2 s.
double variableRateStart(int frame) { return 0.04 * frame + (frame > 24 ? 1.0 : 0.0); }

QString makeEditListMovie(const QString &path) {
  QTemporaryDir work;
  // Sixty frames at 30000/1001 a second, about two seconds. `work` and this file are removed on
  // return, after ffmpeg has read them.
  const QString whole =
      makeNumberedMovie(work.filePath(QStringLiteral("whole.mp4")), "30000/1001", 60);
  if (whole.isEmpty())
    return {};
  // Copies the streams without re-encoding, starting half a second in.
  const bool made = runFfmpeg({"-ss", "0.5", "-i", whole, "-c", "copy", "-f", "mov", path});
  return made ? path : QString();
}

QString makeOneFrameMovie(const QString &path, int number, const QStringList &encoding,
                          QSize size) {
  // Trimming at frame `number` and resetting its time to zero makes the one written frame carry
  // the greys of that number.
  const QString source = numberedSource(size, QStringLiteral("10")) +
                         QStringLiteral(",trim=start_frame=%1,setpts=PTS-STARTPTS").arg(number);
  const bool made = runFfmpeg(QStringList{"-f", "lavfi", "-i", source, "-frames:v", "1"} +
                              encoding + QStringList{"-f", "mov", path});
  return made ? path : QString();
}

namespace {

// The k of a grey 16 + 7k, k from 0 to 29; -1 for a colour no numbered frame has (black, or
// not grey), as an empty screen shows.
int greyStep(QRgb pixel) {
  // The grey source is full range; encoding and decoding bring it back to about the same value.
  const int green = qGreen(pixel);
  // Accepts greens from 12 to 223, with red and blue within 8 of green; anything else is not a
  // numbered grey.
  if (green < 16 - 4 || green > 16 + 7 * 29 + 4 || std::abs(qRed(pixel) - green) > 8 ||
      std::abs(qBlue(pixel) - green) > 8)
    return -1;
  // Adding 3 rounds to the nearest step: green 140 gives 127 / 7 = 18, the step whose grey is 142.
  return std::clamp((green - 16 + 3) / 7, 0, 29);
}

} // namespace

int frameNumberOf(const QImage &picture) {
  if (picture.isNull())
    return -1;
  const int y = picture.height() / 2;
  // Samples the middle row at a quarter and three quarters of the width, one point inside each
  // half of the frame.
  const int ones = greyStep(picture.pixel(picture.width() / 4, y));
  const int thirties = greyStep(picture.pixel(picture.width() * 3 / 4, y));
  return ones < 0 || thirties < 0 ? -1 : ones + 30 * thirties;
}

QString truncatedCopy(const QString &source, const QString &target, qint64 keep) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    return {};
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly))
    return {};
  // Copies at most `keep` bytes, fewer if the source is shorter.
  out.write(in.read(keep));
  return target;
}

} // namespace testmovies
