#pragma once

// Owning handles for the FFmpeg objects the media layer keeps, so that every early return
// releases what was opened before it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <filesystem>
#include <memory>

namespace platform::av {

struct FormatCloser {
  void operator()(AVFormatContext *context) const { avformat_close_input(&context); }
};
struct CodecFreer {
  void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext *context) const { sws_freeContext(context); }
};

using FormatHandle = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecHandle = std::unique_ptr<AVCodecContext, CodecFreer>;
using FrameHandle = std::unique_ptr<AVFrame, FrameFreer>;
using PacketHandle = std::unique_ptr<AVPacket, PacketFreer>;
using ScalerHandle = std::unique_ptr<SwsContext, ScalerFreer>;

// A movie's file opened by its bytes, with its streams' facts read; nothing when it cannot be
// opened. Only local files, and only the containers a movie comes in.
FormatHandle openMovieFile(const std::filesystem::path &path);

inline QString errorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return QString::fromUtf8(text);
}

} // namespace platform::av
