#include "platform/media/moviedecoder.h"

#include "platform/media/avhandles.h"
#include "platform/media/avimage.h"
#include "platform/picturedata/medialimits.h"

extern "C" {
#include <libavutil/display.h>
}

#include <QFile>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace platform {

namespace {

// Only local files, and only the containers a movie comes in: a playlist or a concat script
// saved under a movie's name must not make the decoder open other files or the network.
constexpr const char *kProtocols = "file";
constexpr const char *kContainers =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,flv,asf,mp3,wav,aac,ogg";

// A damaged stream can make the decoder refuse packet after packet; past this many in one
// request the frame is given up rather than read to the end of a long file.
constexpr int kMaxDecodeFailures = 64;

bool isStillPicture(const AVFormatContext &format, const AVStream &video, bool hasAudio) {
  if (hasAudio)
    return false;
  return video.nb_frames == 1 || format.duration == 0;
}

// Clockwise quarter turns that make the frame upright, from the track's display matrix.
int uprightRotation(const AVStream &stream) {
  const uint8_t *matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  if (!matrix)
    return 0;
  const double counterClockwise =
      av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
  if (std::isnan(counterClockwise))
    return 0;
  const int quarters = static_cast<int>(std::lround(-counterClockwise / 90.0));
  return ((quarters % 4) + 4) % 4 * 90;
}

// When a frame starts, in the stream's time base; AV_NOPTS_VALUE when the file does not say.
int64_t frameStart(const AVFrame &frame) {
  return frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
}

} // namespace

struct MovieDecoder::State {
  std::filesystem::path file;
  av::FormatHandle format;
  int videoIndex = -1;
  int frameWidth = 0; // the decoded picture, square pixels, before the rotation
  int frameHeight = 0;
  int rotation = 0; // degrees clockwise
  double duration = 0;
  double frameDuration = 1.0 / 25;
  av::CodecHandle decoder;
  bool decoderFailed = false;
  SwsContext *scaler = nullptr;

  // Where the decoder stands: the frame the last request gave, and the frame after it when the
  // decoder has given that one already. A later time is reached by decoding on from here, as a
  // player playing forward does, rather than by going back to the key frame each time.
  bool positioned = false;
  bool draining = false; // the file is read to its end; the decoder gives what it still holds
  bool ended = false;    // ... and has given everything
  av::FrameHandle current;
  int64_t currentStart = AV_NOPTS_VALUE;
  av::FrameHandle next; // holds a frame when `nextStart` is known
  int64_t nextStart = AV_NOPTS_VALUE;

  ~State() { sws_freeContext(scaler); }

  AVStream *video() const { return format->streams[videoIndex]; }
  bool openDecoder();
  bool canDecodeOnTo(int64_t target) const;
  void seekBefore(int64_t target);
  const AVFrame *decodeAt(int64_t target);
};

bool MovieDecoder::State::openDecoder() {
  if (decoder)
    return true;
  if (decoderFailed)
    return false;
  decoderFailed = true;
  const AVCodecParameters *parameters = video()->codecpar;
  const AVCodec *codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec)
    return false;
  av::CodecHandle context(avcodec_alloc_context3(codec));
  if (!context || avcodec_parameters_to_context(context.get(), parameters) < 0)
    return false;
  context->max_pixels = kMaxPicturePixels;
  context->thread_count = 0;
  context->pkt_timebase = video()->time_base;
  if (avcodec_open2(context.get(), codec, nullptr) < 0)
    return false;
  decoder = std::move(context);
  current.reset(av_frame_alloc());
  next.reset(av_frame_alloc());
  if (!current || !next) {
    decoder.reset();
    return false;
  }
  decoderFailed = false;
  return true;
}

bool MovieDecoder::State::canDecodeOnTo(int64_t target) const {
  if (!positioned || currentStart == AV_NOPTS_VALUE || target < currentStart)
    return false;
  // A key frame past the current frame and at or before the target is the shorter way there.
  const int key = av_index_search_timestamp(video(), target, AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry *entry = key >= 0 ? avformat_index_get_entry(video(), key) : nullptr;
  return !entry || entry->timestamp <= currentStart;
}

void MovieDecoder::State::seekBefore(int64_t target) {
  if (av_seek_frame(format.get(), videoIndex, target, AVSEEK_FLAG_BACKWARD) < 0)
    av_seek_frame(format.get(), videoIndex, target, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
  avcodec_flush_buffers(decoder.get());
  av_frame_unref(current.get());
  av_frame_unref(next.get());
  currentStart = AV_NOPTS_VALUE;
  nextStart = AV_NOPTS_VALUE;
  positioned = true;
  draining = false;
  ended = false;
}

// The last frame that starts at or before `target`: the frame a player shows at that time. It
// is reached from the key frame at or before the target, or by decoding on from the frame of
// the last request; both give the same frame.
const AVFrame *MovieDecoder::State::decodeAt(int64_t target) {
  if (!canDecodeOnTo(target))
    seekBefore(target);
  const auto haveCurrent = [this] { return current->buf[0] != nullptr; };

  if (nextStart != AV_NOPTS_VALUE) {
    if (nextStart > target)
      return current.get();
    av_frame_unref(current.get());
    av_frame_move_ref(current.get(), next.get());
    currentStart = std::exchange(nextStart, AV_NOPTS_VALUE);
    if (currentStart >= target)
      return current.get();
  }

  av::FrameHandle frame(av_frame_alloc());
  av::PacketHandle packet(av_packet_alloc());
  if (!frame || !packet)
    return nullptr;
  int failures = 0;

  while (!ended) {
    const int received = avcodec_receive_frame(decoder.get(), frame.get());
    if (received == 0) {
      const int64_t start = frameStart(*frame);
      const bool known = start != AV_NOPTS_VALUE;
      if (known && start > target && haveCurrent()) {
        av_frame_move_ref(next.get(), frame.get());
        nextStart = start;
        break;
      }
      av_frame_unref(current.get());
      av_frame_move_ref(current.get(), frame.get());
      currentStart = start;
      if (known && start >= target)
        break;
      continue;
    }
    if (received == AVERROR_EOF) {
      ended = true;
      break;
    }
    if (received != AVERROR(EAGAIN)) {
      if (++failures > kMaxDecodeFailures) {
        // Given up for this request; the next one starts again from a key frame.
        positioned = false;
        break;
      }
      continue;
    }
    if (draining) {
      ended = true;
      break;
    }

    const int read = av_read_frame(format.get(), packet.get());
    if (read < 0) {
      draining = true;
      avcodec_send_packet(decoder.get(), nullptr);
      continue;
    }
    if (packet->stream_index == videoIndex) {
      const int sent = avcodec_send_packet(decoder.get(), packet.get());
      if (sent < 0 && sent != AVERROR(EAGAIN) && ++failures > kMaxDecodeFailures) {
        av_packet_unref(packet.get());
        positioned = false;
        break;
      }
    }
    av_packet_unref(packet.get());
  }
  return haveCurrent() ? current.get() : nullptr;
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(const QString &path) {
  return open(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path &path) {
  if (path.empty())
    return nullptr;
  AVDictionary *options = nullptr;
  av_dict_set(&options, "protocol_whitelist", kProtocols, 0);
  av_dict_set(&options, "format_whitelist", kContainers, 0);
  // "file:" keeps a colon in the file's name from being read as a protocol.
  const std::string url = "file:" + path.native();
  AVFormatContext *opened = nullptr;
  const int status = avformat_open_input(&opened, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (status < 0)
    return nullptr;

  auto state = std::make_unique<State>();
  state->file = path;
  state->format.reset(opened);
  AVFormatContext *format = opened;
  if (avformat_find_stream_info(format, nullptr) < 0)
    return nullptr;

  int videoIndex = -1;
  bool hasAudio = false;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVStream *stream = format->streams[i];
    const AVCodecParameters *parameters = stream->codecpar;
    if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
      hasAudio = true;
    // Cover art travels as a one-picture video stream; it is no video track.
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO && videoIndex < 0 &&
        !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC) && parameters->width > 0 &&
        parameters->height > 0)
      videoIndex = static_cast<int>(i);
  }
  if (videoIndex < 0 && !hasAudio)
    return nullptr;

  if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
    state->duration = static_cast<double>(format->duration) / AV_TIME_BASE;

  if (videoIndex >= 0) {
    AVStream *video = format->streams[videoIndex];
    if (isStillPicture(*format, *video, hasAudio))
      return nullptr;
    const AVCodecParameters *parameters = video->codecpar;
    if (!fitsPictureLimit(parameters->width, parameters->height))
      return nullptr;
    int width = parameters->width;
    const AVRational aspect = av_guess_sample_aspect_ratio(format, video, nullptr);
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
      width = static_cast<int>(std::lround(width * av_q2d(aspect)));
    if (!fitsPictureLimit(width, parameters->height))
      return nullptr;
    state->videoIndex = videoIndex;
    state->frameWidth = std::max(width, 1);
    state->frameHeight = parameters->height;
    state->rotation = uprightRotation(*video);
    AVRational rate = video->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
      rate = video->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
      state->frameDuration = av_q2d(av_inv_q(rate));
    if (state->duration <= 0 && video->duration != AV_NOPTS_VALUE && video->duration > 0)
      state->duration = video->duration * av_q2d(video->time_base);
  }
  return std::unique_ptr<MovieDecoder>(new MovieDecoder(std::move(state)));
}

MovieDecoder::MovieDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieDecoder::~MovieDecoder() = default;

const std::filesystem::path &MovieDecoder::file() const { return state_->file; }

int MovieDecoder::movieWidth() const {
  return state_->rotation % 180 ? state_->frameHeight : state_->frameWidth;
}

int MovieDecoder::movieHeight() const {
  return state_->rotation % 180 ? state_->frameWidth : state_->frameHeight;
}

double MovieDecoder::duration() const { return state_->duration; }
double MovieDecoder::frameDuration() const { return state_->frameDuration; }

QImage MovieDecoder::frameAt(double seconds) {
  double start = 0;
  return frameAt(seconds, start);
}

QImage MovieDecoder::frameAt(double seconds, double &start) {
  start = std::numeric_limits<double>::quiet_NaN();
  if (state_->videoIndex < 0 || !state_->openDecoder())
    return {};
  const AVStream *video = state_->video();
  const double unit = av_q2d(video->time_base);
  if (unit <= 0)
    return {};
  // Far beyond any real movie, but keeps the conversion to a time stamp in range.
  const double clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 1.0e7);
  const int64_t origin = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
  const int64_t target = origin + static_cast<int64_t>(std::floor(clamped / unit + 1e-9));

  const AVFrame *frame = state_->decodeAt(target);
  if (!frame)
    return {};
  if (state_->currentStart != AV_NOPTS_VALUE)
    start = static_cast<double>(state_->currentStart - origin) * unit;
  QImage picture =
      av::frameToImage(*frame, state_->frameWidth, state_->frameHeight, state_->scaler);
  if (picture.isNull() || state_->rotation == 0)
    return picture;
  return picture.transformed(QTransform().rotate(state_->rotation));
}

} // namespace platform
