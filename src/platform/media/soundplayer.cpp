#include "platform/media/soundplayer.h"

#include "platform/media/avhandles.h"
#include "platform/media/playclock.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// How often the clock is compared with what has been heard.
constexpr int kFollowMilliseconds = 50;

struct ResamplerFreer {
  void operator()(SwrContext *context) const { swr_free(&context); }
};
using ResamplerHandle = std::unique_ptr<SwrContext, ResamplerFreer>;

AVSampleFormat sampleFormatOf(QAudioFormat::SampleFormat format) {
  switch (format) {
  case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
  case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
  case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
  case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
  default: return AV_SAMPLE_FMT_NONE;
  }
}

// Stereo 16-bit samples at the output's own rate where it takes them, else what it prefers.
QAudioFormat outputFormat(const QAudioDevice &device) {
  const QAudioFormat preferred = device.preferredFormat();
  QAudioFormat format;
  format.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
  format.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
  format.setSampleFormat(QAudioFormat::Int16);
  if (device.isFormatSupported(format))
    return format;
  return preferred;
}

} // namespace

// The sound's source for the audio sink, which pulls it from the sink's thread: every read
// decodes as much as the sink asks for.
class SoundOutput final : public QIODevice {
public:
  SoundOutput(av::FormatHandle format, int stream, av::CodecHandle decoder,
              ResamplerHandle resampler, QAudioDevice device, QAudioFormat audioFormat,
              PlayClock &clock)
      : format_(std::move(format)), stream_(stream), decoder_(std::move(decoder)),
        resampler_(std::move(resampler)), device_(std::move(device)), audioFormat_(audioFormat),
        clock_(clock), frame_(av_frame_alloc()), packet_(av_packet_alloc()) {}

  bool isSequential() const override { return true; }

  void begin(double seconds);
  void end();
  void setMuted(bool muted) {
    muted_ = muted;
    if (sink_)
      sink_->setVolume(muted ? 0.0 : 1.0);
  }

protected:
  qint64 readData(char *data, qint64 maxSize) override;
  qint64 writeData(const char *, qint64) override { return -1; }

private:
  bool decodeMore();
  void append(const AVFrame &frame);
  void followClock();

  av::FormatHandle format_;
  const int stream_;
  av::CodecHandle decoder_;
  ResamplerHandle resampler_;
  const QAudioDevice device_;
  const QAudioFormat audioFormat_;
  PlayClock &clock_;
  av::FrameHandle frame_;
  av::PacketHandle packet_;

  QAudioSink *sink_ = nullptr;
  QTimer *follower_ = nullptr;
  bool muted_ = false;
  double startedAt_ = 0; // where in the movie the sink started playing
  double skipUntil_ = 0; // samples before this time are not played
  bool draining_ = false;
  bool drained_ = false;
  QByteArray pending_; // resampled and not yet read by the sink, from `pendingFrom_`
  qsizetype pendingFrom_ = 0;
};

void SoundOutput::begin(double seconds) {
  end();
  const AVStream *stream = format_->streams[stream_];
  const int64_t stamp = av_rescale_q(static_cast<int64_t>(seconds * AV_TIME_BASE), AV_TIME_BASE_Q,
                                     stream->time_base) +
                        (stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0);
  av_seek_frame(format_.get(), stream_, stamp, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(decoder_.get());
  // What the resampler still holds belongs to the sound before the jump.
  swr_close(resampler_.get());
  swr_init(resampler_.get());
  pending_.clear();
  pendingFrom_ = 0;
  draining_ = false;
  drained_ = false;
  startedAt_ = seconds;
  skipUntil_ = seconds;

  if (!isOpen())
    open(QIODevice::ReadOnly);
  sink_ = new QAudioSink(device_, audioFormat_, this);
  sink_->setVolume(muted_ ? 0.0 : 1.0);
  sink_->start(this);
  if (!follower_) {
    follower_ = new QTimer(this);
    follower_->setInterval(kFollowMilliseconds);
    connect(follower_, &QTimer::timeout, this, [this] { followClock(); });
  }
  follower_->start();
}

void SoundOutput::end() {
  if (follower_)
    follower_->stop();
  // Stopping the sink lets its stream's last callbacks run, which may end it from within:
  // it is taken first, so that it is deleted once.
  QAudioSink *sink = std::exchange(sink_, nullptr);
  if (!sink)
    return;
  sink->stop();
  delete sink;
}

void SoundOutput::followClock() {
  if (!sink_ || drained_ || sink_->state() != QAudio::ActiveState)
    return;
  // The sink counts what the sound server has played out, less the output's own latency: the
  // time heard so far since it started.
  clock_.follow(startedAt_ + sink_->processedUSecs() / 1.0e6);
}

qint64 SoundOutput::readData(char *data, qint64 maxSize) {
  while (pending_.size() - pendingFrom_ < maxSize && decodeMore()) {
  }
  const qint64 count = std::min<qint64>(maxSize, pending_.size() - pendingFrom_);
  std::memcpy(data, pending_.constData() + pendingFrom_, static_cast<size_t>(count));
  pendingFrom_ += count;
  if (pendingFrom_ == pending_.size()) {
    pending_.clear();
    pendingFrom_ = 0;
  }
  return count;
}

// Decodes one more piece of the sound into `pending_`; false at its end.
bool SoundOutput::decodeMore() {
  while (!drained_) {
    const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
    if (received == 0) {
      append(*frame_);
      av_frame_unref(frame_.get());
      return true;
    }
    if (received != AVERROR(EAGAIN) || draining_) {
      // The end, or a stream that fails: silence from here on.
      drained_ = true;
      break;
    }
    if (av_read_frame(format_.get(), packet_.get()) < 0) {
      draining_ = true;
      avcodec_send_packet(decoder_.get(), nullptr);
      continue;
    }
    if (packet_->stream_index == stream_)
      avcodec_send_packet(decoder_.get(), packet_.get());
    av_packet_unref(packet_.get());
  }
  return false;
}

void SoundOutput::append(const AVFrame &frame) {
  const int capacity = swr_get_out_samples(resampler_.get(), frame.nb_samples);
  if (capacity <= 0)
    return;
  const int frameBytes = audioFormat_.bytesPerFrame();
  QByteArray converted(qsizetype(capacity) * frameBytes, Qt::Uninitialized);
  auto *out = reinterpret_cast<uint8_t *>(converted.data());
  const int samples =
      swr_convert(resampler_.get(), &out, capacity,
                  const_cast<const uint8_t **>(frame.extended_data), frame.nb_samples);
  if (samples <= 0)
    return;
  converted.truncate(qsizetype(samples) * frameBytes);

  // The key frame a jump lands on starts before the position: the sound before it is cut.
  const AVStream *stream = format_->streams[stream_];
  const int64_t origin = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  const int64_t stamp =
      frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  if (stamp != AV_NOPTS_VALUE) {
    const double start = static_cast<double>(stamp - origin) * av_q2d(stream->time_base);
    if (start < skipUntil_) {
      const qsizetype cut =
          static_cast<qsizetype>(std::llround((skipUntil_ - start) * audioFormat_.sampleRate())) *
          frameBytes;
      converted.remove(0, std::min(cut, converted.size()));
    }
  }
  pending_.append(converted);
}

std::unique_ptr<SoundPlayer> SoundPlayer::open(const std::filesystem::path &path,
                                               PlayClock &clock) {
  const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
  if (outputs.isEmpty())
    return nullptr;
  QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull())
    device = outputs.front();
  const QAudioFormat audioFormat = outputFormat(device);
  const AVSampleFormat sampleFormat = sampleFormatOf(audioFormat.sampleFormat());
  if (sampleFormat == AV_SAMPLE_FMT_NONE || audioFormat.sampleRate() <= 0)
    return nullptr;

  av::FormatHandle format = av::openMovieFile(path);
  if (!format)
    return nullptr;
  const AVCodec *codec = nullptr;
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec)
    return nullptr;
  av::CodecHandle decoder(avcodec_alloc_context3(codec));
  if (!decoder ||
      avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(decoder.get(), codec, nullptr) < 0)
    return nullptr;
  // Every stream but the sound is passed over when reading.
  for (unsigned i = 0; i < format->nb_streams; ++i)
    if (static_cast<int>(i) != stream)
      format->streams[i]->discard = AVDISCARD_ALL;

  AVChannelLayout input{};
  if (decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || decoder->ch_layout.nb_channels <= 0)
    av_channel_layout_default(&input, std::max(decoder->ch_layout.nb_channels, 1));
  else
    av_channel_layout_copy(&input, &decoder->ch_layout);
  AVChannelLayout output{};
  av_channel_layout_default(&output, audioFormat.channelCount());
  SwrContext *resampler = nullptr;
  const int made =
      swr_alloc_set_opts2(&resampler, &output, sampleFormat, audioFormat.sampleRate(), &input,
                          decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
  av_channel_layout_uninit(&input);
  av_channel_layout_uninit(&output);
  ResamplerHandle resamplerHandle(resampler);
  if (made < 0 || !resampler || swr_init(resampler) < 0)
    return nullptr;

  return std::unique_ptr<SoundPlayer>(new SoundPlayer(std::make_unique<SoundOutput>(
      std::move(format), stream, std::move(decoder), std::move(resamplerHandle), std::move(device),
      audioFormat, clock)));
}

SoundPlayer::SoundPlayer(std::unique_ptr<SoundOutput> output) : output_(output.release()) {
  thread_.setObjectName(QStringLiteral("movie sound"));
  output_->moveToThread(&thread_);
  thread_.start();
}

SoundPlayer::~SoundPlayer() {
  QMetaObject::invokeMethod(
      output_, [output = output_] { output->end(); }, Qt::BlockingQueuedConnection);
  // Deleted on its own thread as the thread finishes, with its sink.
  output_->deleteLater();
  thread_.quit();
  thread_.wait();
}

// Opening and closing the sound server's stream take a while; the pictures do not wait for them.
// The sound thread takes the requests in the order they were made.
void SoundPlayer::start(double seconds) {
  QMetaObject::invokeMethod(output_, [output = output_, seconds] { output->begin(seconds); });
}

void SoundPlayer::stop() {
  QMetaObject::invokeMethod(output_, [output = output_] { output->end(); });
}

void SoundPlayer::setMuted(bool muted) {
  QMetaObject::invokeMethod(output_, [output = output_, muted] { output->setMuted(muted); });
}

} // namespace platform
