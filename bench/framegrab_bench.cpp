// Takes one frame in the middle of a 1080p H.264 movie three ways, in turns: with our grab
// (platform::MovieDecoder), with a small decode loop right here on FFmpeg's libraries (the limit:
// what any program using them pays for that frame), and with the ffmpeg command line. Reports the
// medians and the ratios against the limit (the goal) and against the command line.
//
// All three do the same work: open the file, seek to the key frame before the middle, decode
// forward to the frame and convert it to 32-bit RGB. The command line also pays for starting a
// process and writing the frame out, as any caller of it would; against it, the comparison mostly
// measures that start.

#include "platform/media/moviedecoder.h"
#include "support/benchsupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QString kFfmpeg = QStringLiteral(KELVORY_FFMPEG);
constexpr double kMiddle = 5.0; // of a 10-second movie

bool runFfmpeg(const QStringList &arguments) {
  QProcess process;
  process.start(kFfmpeg, QStringList{"-y", "-v", "error", "-nostdin"} + arguments);
  return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

QImage ourGrab(const QString &movie) {
  const std::unique_ptr<platform::MovieDecoder> opened = platform::MovieDecoder::open(movie);
  return opened ? opened->frameAt(kMiddle) : QImage();
}

// The frame straight from the libraries, with nothing around it: no checks of the file, no
// handles, the decoder on as many threads as it likes (as ours).
QImage libraryGrab(const QString &movie) {
  QImage image;
  const QByteArray path = QFile::encodeName(movie);
  AVFormatContext *format = nullptr;
  if (avformat_open_input(&format, path.constData(), nullptr, nullptr) < 0)
    return image;
  const AVCodec *codec = nullptr;
  AVCodecContext *decoder = nullptr;
  AVPacket *packet = av_packet_alloc();
  AVFrame *frame = av_frame_alloc();
  AVFrame *kept = av_frame_alloc();
  bool haveKept = false;
  const int index = avformat_find_stream_info(format, nullptr) < 0
                        ? -1
                        : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index >= 0) {
    const AVStream *video = format->streams[index];
    decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, video->codecpar);
    decoder->thread_count = 0;
    const int64_t origin = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    const int64_t target = origin + int64_t(kMiddle / av_q2d(video->time_base));
    if (avcodec_open2(decoder, codec, nullptr) == 0 &&
        av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) >= 0) {
      // Decode forward, keeping the last frame that starts at or before the target.
      bool done = false;
      bool draining = false;
      while (!done) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0) {
          if (frame->best_effort_timestamp > target && haveKept)
            break;
          av_frame_unref(kept);
          av_frame_move_ref(kept, frame);
          haveKept = true;
          done = kept->best_effort_timestamp >= target;
        } else if (received != AVERROR(EAGAIN) || draining) {
          break;
        } else if (av_read_frame(format, packet) < 0) {
          draining = true;
          avcodec_send_packet(decoder, nullptr);
        } else {
          if (packet->stream_index == index)
            avcodec_send_packet(decoder, packet);
          av_packet_unref(packet);
        }
      }
    }
  }
  if (haveKept) {
    SwsContext *scaler =
        sws_getContext(kept->width, kept->height, AVPixelFormat(kept->format), kept->width,
                       kept->height, AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
    image = QImage(kept->width, kept->height, QImage::Format_RGB32);
    uint8_t *planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (!scaler || sws_scale(scaler, kept->data, kept->linesize, 0, kept->height, planes,
                             strides) != kept->height)
      image = QImage();
    sws_freeContext(scaler);
  }
  av_frame_free(&kept);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return image;
}

// The largest difference of any channel between a picture and 32-bit BGRA bytes of its size
// (256 when the sizes differ).
int largestDifference(const QImage &frame, const QByteArray &bytes) {
  if (bytes.size() != qsizetype(frame.width()) * frame.height() * 4)
    return 256;
  int largest = 0;
  for (int y = 0; y < frame.height(); ++y) {
    const auto *row = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
    const auto *theirs =
        reinterpret_cast<const QRgb *>(bytes.constData()) + qsizetype(y) * frame.width();
    for (int x = 0; x < frame.width(); ++x)
      largest = std::max({largest, std::abs(qRed(row[x]) - qRed(theirs[x])),
                          std::abs(qGreen(row[x]) - qGreen(theirs[x])),
                          std::abs(qBlue(row[x]) - qBlue(theirs[x]))});
  }
  return largest;
}

QByteArray rawBytes(const QImage &image) {
  QByteArray bytes;
  for (int y = 0; y < image.height(); ++y)
    bytes.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
  return bytes;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int rounds = bench::roundsArgument(app.arguments(), 7);
  QTemporaryDir dir;
  const QString movie = dir.filePath("movie-1080p.mp4");
  const QString raw = dir.filePath("frame.raw");
  std::printf("making a 10-second 1080p H.264 movie...\n");
  if (!runFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=10", "-c:v", "libx264",
                  "-preset", "veryfast", "-pix_fmt", "yuv420p", movie})) {
    std::fprintf(stderr, "ffmpeg could not make the movie\n");
    return 1;
  }

  std::vector<double> ours, library, commandLine;
  QImage ourFrame, libraryFrame;
  bool commandOk = true;
  const auto time = [](std::vector<double> &into, const std::function<void()> &run) {
    QElapsedTimer timer;
    timer.start();
    run();
    into.push_back(timer.nsecsElapsed() / 1e6);
  };
  const std::vector<std::function<void()>> sides = {
      [&] { time(ours, [&] { ourFrame = ourGrab(movie); }); },
      [&] { time(library, [&] { libraryFrame = libraryGrab(movie); }); },
      [&] {
        time(commandLine, [&] {
          commandOk = runFfmpeg({"-ss", QString::number(kMiddle), "-i", movie, "-frames:v", "1",
                                 "-f", "rawvideo", "-pix_fmt", "bgra", raw}) &&
                      commandOk;
        });
      }};
  for (int round = 0; round < rounds; ++round) {
    // Ours, the libraries, the command line; the other way round in every second round.
    if (bench::anchorFirst(round)) {
      for (auto side = sides.rbegin(); side != sides.rend(); ++side)
        (*side)();
    } else {
      for (const auto &side : sides)
        side();
    }
    if (ourFrame.isNull() || libraryFrame.isNull() || !commandOk) {
      std::fprintf(stderr, "a grab gave no frame (ours %s, libraries %s, command line %s)\n",
                   ourFrame.isNull() ? "none" : "ok", libraryFrame.isNull() ? "none" : "ok",
                   commandOk ? "ok" : "failed");
      return 1;
    }
    std::printf("round %d (%s first): ours %.1f ms, libraries %.1f ms, command line %.1f ms\n",
                round + 1, bench::anchorFirst(round) ? "command line" : "ours", ours.back(),
                library.back(), commandLine.back());
  }

  // The frames must be the same picture, or the comparison means nothing.
  QFile rawFile(raw);
  rawFile.open(QIODevice::ReadOnly);
  const int fromCommand = largestDifference(ourFrame, rawFile.readAll());
  const int fromLibrary = largestDifference(ourFrame, rawBytes(libraryFrame));

  const double a = bench::median(ours);
  const double l = bench::median(library);
  const double c = bench::median(commandLine);
  std::printf("frame %dx%d at %.1f s, %d rounds, largest channel difference from the libraries' "
              "%d, from the command line's %d\n",
              ourFrame.width(), ourFrame.height(), kMiddle, rounds, fromLibrary, fromCommand);
  std::printf("MovieDecoder::frameAt median %8.1f ms\n", a);
  std::printf("FFmpeg's libraries    median %8.1f ms   ratio %.2f (goal: at most 1.10)\n", l,
              a / l);
  std::printf("ffmpeg command line   median %8.1f ms   ratio %.2f\n", c, a / c);
  bench::printRow(QStringLiteral("frame grab, 1080p, exact frame"), a,
                  QStringLiteral("the same decode on FFmpeg's libraries"), l, QStringLiteral("ms"),
                  1.1);
  return fromLibrary == 0 && fromCommand <= 1 ? 0 : 1;
}
