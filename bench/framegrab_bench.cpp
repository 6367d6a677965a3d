// Takes one frame in the middle of a 1080p H.264 movie with our FFmpeg grab and with the
// ffmpeg command line, in turns, and reports the two medians and their ratio.
//
// Both sides do the same work: open the file, seek to the key frame before the middle, decode
// forward to the frame and convert it to 32-bit RGB. The command line also pays for starting a
// process and writing the frame out, as any caller of it would.

#include "platform/media/movie.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString kFfmpeg = QStringLiteral(KELVORY_FFMPEG);
constexpr double kMiddle = 5.0; // of a 10-second movie
constexpr int kRounds = 7;

bool runFfmpeg(const QStringList &arguments) {
  QProcess process;
  process.start(kFfmpeg, QStringList{"-y", "-v", "error", "-nostdin"} + arguments);
  return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString movie = dir.filePath("movie-1080p.mp4");
  const QString raw = dir.filePath("frame.raw");
  std::printf("making a 10-second 1080p H.264 movie...\n");
  if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-c:v", "libx264",
                  "-preset", "veryfast", "-pix_fmt", "yuv420p", movie})) {
    std::fprintf(stderr, "ffmpeg could not make the movie\n");
    return 1;
  }

  std::vector<double> ours;
  std::vector<double> commandLine;
  QImage frame;
  for (int round = 0; round < kRounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    {
      const std::unique_ptr<platform::Movie> opened = platform::Movie::open(movie);
      frame = opened ? opened->frameAt(kMiddle) : QImage();
    }
    ours.push_back(timer.nsecsElapsed() / 1e6);
    if (frame.isNull()) {
      std::fprintf(stderr, "our grab gave no frame\n");
      return 1;
    }

    timer.restart();
    if (!runFfmpeg({"-ss", QString::number(kMiddle), "-i", movie, "-frames:v", "1", "-f",
                    "rawvideo", "-pix_fmt", "bgra", raw})) {
      std::fprintf(stderr, "ffmpeg could not take the frame\n");
      return 1;
    }
    commandLine.push_back(timer.nsecsElapsed() / 1e6);
  }

  // The two frames must be the same picture, or the comparison means nothing.
  QFile rawFile(raw);
  rawFile.open(QIODevice::ReadOnly);
  const QByteArray bytes = rawFile.readAll();
  int largest = 0;
  if (bytes.size() == qsizetype(frame.width()) * frame.height() * 4) {
    for (int y = 0; y < frame.height(); ++y) {
      const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
      const auto *theirs =
          reinterpret_cast<const QRgb *>(bytes.constData()) + qsizetype(y) * frame.width();
      for (int x = 0; x < frame.width(); ++x)
        largest = std::max({largest, std::abs(qRed(row[x]) - qRed(theirs[x])),
                            std::abs(qGreen(row[x]) - qGreen(theirs[x])),
                            std::abs(qBlue(row[x]) - qBlue(theirs[x]))});
    }
  } else {
    largest = 256;
  }

  const double a = median(ours);
  const double b = median(commandLine);
  std::printf("frame %dx%d at %.1f s, %d rounds, largest channel difference %d\n", frame.width(),
              frame.height(), kMiddle, kRounds, largest);
  std::printf("Movie::frameAt     median %8.1f ms\n", a);
  std::printf("ffmpeg command     median %8.1f ms\n", b);
  std::printf("ratio %.2f (goal: at most 1.50)\n", a / b);
  return 0;
}
