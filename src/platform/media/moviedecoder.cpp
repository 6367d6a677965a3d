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

// A damaged stream can make the decoder refuse packet after packet; past this many in one
// request the frame is given up rather than read to the end of a long file.
constexpr int kMaxDecodeFailures = 64;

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
  av::FrameHandle spare; // where the decoder puts a frame before it is kept
  av::PacketHandle packet;

  ~State() { sws_freeContext(scaler); }

  AVStream *video() const { return format->streams[videoIndex]; }
  int64_t origin() const { return video()->start_time != AV_NOPTS_VALUE ? video()->start_time : 0; }
  int64_t toStamp(double seconds) const;
  double toSeconds(int64_t stamp) const;
  bool openDecoder();
  bool canDecodeOnTo(int64_t target) const;
  void seekBefore(int64_t target);
  bool receive(AVFrame *frame);
  void takeNext();
  bool lookAhead();
  const AVFrame *decodeAt(int64_t target);
  const AVFrame *decodeNext();
  QImage picture(const AVFrame &frame, QSize size, QImage reuse);
};

int64_t MovieDecoder::State::toStamp(double seconds) const {
  // Far beyond any real movie, but keeps the conversion to a time stamp in range.
  const double clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, 1.0e7);
  return origin() + static_cast<int64_t>(std::floor(clamped / av_q2d(video()->time_base) + 1e-9));
}

double MovieDecoder::State::toSeconds(int64_t stamp) const {
  if (stamp == AV_NOPTS_VALUE)
    return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(stamp - origin()) * av_q2d(video()->time_base);
}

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

// The next frame out of the decoder, reading packets as it needs them. False at the end of the
// file, and when the stream fails too often: the next request then starts again from a key frame.
bool MovieDecoder::State::receive(AVFrame *frame) {
  if (!packet)
    packet.reset(av_packet_alloc());
  if (!packet)
    return false;
  int failures = 0;
  while (!ended) {
    const int received = avcodec_receive_frame(decoder.get(), frame);
    if (received == 0)
      return true;
    if (received == AVERROR_EOF) {
      ended = true;
      break;
    }
    if (received != AVERROR(EAGAIN)) {
      if (++failures > kMaxDecodeFailures) {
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
  return false;
}

void MovieDecoder::State::takeNext() {
  av_frame_unref(current.get());
  av_frame_move_ref(current.get(), next.get());
  currentStart = std::exchange(nextStart, AV_NOPTS_VALUE);
}

// Makes sure the frame after the current one is decoded, so that the current frame's end is
// known. False when there is none.
bool MovieDecoder::State::lookAhead() {
  if (nextStart != AV_NOPTS_VALUE)
    return true;
  if (!spare)
    spare.reset(av_frame_alloc());
  while (spare && receive(spare.get())) {
    const int64_t start = frameStart(*spare);
    // A frame that does not start after the current one cannot be shown after it.
    if (start == AV_NOPTS_VALUE || (currentStart != AV_NOPTS_VALUE && start <= currentStart)) {
      av_frame_unref(spare.get());
      continue;
    }
    av_frame_move_ref(next.get(), spare.get());
    nextStart = start;
    return true;
  }
  return false;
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
    takeNext();
    if (currentStart >= target)
      return current.get();
  }

  if (!spare)
    spare.reset(av_frame_alloc());
  while (spare && receive(spare.get())) {
    const int64_t start = frameStart(*spare);
    const bool known = start != AV_NOPTS_VALUE;
    if (known && start > target && haveCurrent()) {
      av_frame_move_ref(next.get(), spare.get());
      nextStart = start;
      break;
    }
    av_frame_unref(current.get());
    av_frame_move_ref(current.get(), spare.get());
    currentStart = start;
    if (known && start >= target)
      break;
  }
  return haveCurrent() ? current.get() : nullptr;
}

// The frame after the current one, in the order they are shown; nothing at the end.
const AVFrame *MovieDecoder::State::decodeNext() {
  if (!positioned || current->buf[0] == nullptr)
    return nullptr;
  if (!lookAhead())
    return nullptr;
  takeNext();
  return current.get();
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(const QString &path) {
  return open(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path &path) {
  av::FormatHandle opened = av::openMovieFile(path);
  if (!opened)
    return nullptr;
  auto state = std::make_unique<State>();
  state->file = path;
  state->format = std::move(opened);
  AVFormatContext *format = state->format.get();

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

QImage MovieDecoder::State::picture(const AVFrame &frame, QSize size, QImage reuse) {
  // The scaler works on the picture before it is turned upright.
  const bool sideways = rotation % 180 != 0;
  if (!size.isValid())
    size = QSize(frameWidth, frameHeight);
  else if (sideways)
    size.transpose();
  QImage picture = av::frameToImage(frame, size.width(), size.height(), scaler, std::move(reuse));
  if (picture.isNull() || rotation == 0)
    return picture;
  return picture.transformed(QTransform().rotate(rotation));
}

bool MovieDecoder::ready() {
  return state_->videoIndex >= 0 && av_q2d(state_->video()->time_base) > 0 && state_->openDecoder();
}

QImage MovieDecoder::frameAt(double seconds, double &start) { return frameOn(seconds, start, {}); }

QImage MovieDecoder::frameAfter(double seconds, double &start, QSize size) {
  start = std::numeric_limits<double>::quiet_NaN();
  if (!ready() || !state_->decodeAt(state_->toStamp(seconds)) || !state_->decodeNext())
    return {};
  start = state_->toSeconds(state_->currentStart);
  return state_->picture(*state_->current, size, {});
}

QImage MovieDecoder::frameBefore(double seconds, double &start, QSize size) {
  start = std::numeric_limits<double>::quiet_NaN();
  if (!ready())
    return {};
  const AVFrame *frame = state_->decodeAt(state_->toStamp(seconds) - 1);
  if (!frame)
    return {};
  start = state_->toSeconds(state_->currentStart);
  return state_->picture(*frame, size, {});
}

QImage MovieDecoder::frameOn(double seconds, double &start, QSize size) {
  start = std::numeric_limits<double>::quiet_NaN();
  if (!ready())
    return {};
  const AVFrame *frame = state_->decodeAt(state_->toStamp(seconds));
  if (!frame)
    return {};
  start = state_->toSeconds(state_->currentStart);
  return state_->picture(*frame, size, {});
}

bool MovieDecoder::advance() { return ready() && state_->decodeNext(); }

double MovieDecoder::currentStart() const { return state_->toSeconds(state_->currentStart); }

double MovieDecoder::currentEnd() {
  if (state_->lookAhead())
    return state_->toSeconds(state_->nextStart);
  // The last frame lasts to the end of the movie, or one frame's time where the file says less.
  return std::max(currentStart() + state_->frameDuration, state_->duration);
}

bool MovieDecoder::atLastFrame() {
  return state_->current && state_->current->buf[0] != nullptr && !state_->lookAhead();
}

QImage MovieDecoder::currentPicture(QSize size, QImage reuse) {
  if (state_->videoIndex < 0 || !state_->current || state_->current->buf[0] == nullptr)
    return {};
  return state_->picture(*state_->current, size, std::move(reuse));
}

void MovieDecoder::setSkipping(bool skip) {
  if (!state_->decoder)
    return;
  state_->decoder->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
  // The deblocking filter is a good part of the work; a frame shown without it is better than
  // none.
  state_->decoder->skip_loop_filter = skip ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
}

} // namespace platform
