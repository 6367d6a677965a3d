#include "platform/media/avimage.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

#include <limits>

namespace platform::av {
namespace {

// Room after each row's last pixel for the scaler's overrun: a whole block of 64 pixels.
constexpr qsizetype kRowSlack = 64 * 4;
// No frame comes near this; it keeps the buffer's size within what one allocation can hold.
constexpr qsizetype kLargestFrameBytes = qsizetype(1) << 34;

} // namespace

QImage frameToImage(const AVFrame &frame, int width, int height, SwsContext *&scaler,
                    QImage reuse) {
  const auto source = static_cast<AVPixelFormat>(frame.format);
  if (source == AV_PIX_FMT_NONE || frame.width <= 0 || frame.height <= 0 || width <= 0 ||
      height <= 0)
    return {};
  // Same size: a point copy keeps every pixel as decoded; a change of size (non-square pixels)
  // wants a proper filter.
  const bool sameSize = frame.width == width && frame.height == height;
  scaler = sws_getCachedContext(scaler, frame.width, frame.height, source, width, height,
                                AV_PIX_FMT_RGB32, sameSize ? SWS_POINT : SWS_BICUBIC, nullptr,
                                nullptr, nullptr);
  if (!scaler)
    return {};
  // A source with an alpha plane fills the alpha byte; every other source leaves it opaque.
  const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(source);
  const bool hasAlpha = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
  // The scaler's vector code writes whole blocks of pixels, so a row whose width is no multiple
  // of the block gets pixels past its end: every row keeps room for them, and the last one
  // no longer writes beyond the buffer.
  const qsizetype stride = (qsizetype(width) * 4 + kRowSlack + 63) / 64 * 64;
  if (stride > std::numeric_limits<int>::max() / 2 || stride * height > kLargestFrameBytes)
    return {};
  // A picture nobody holds any more, of this size, takes the frame in place of a new buffer.
  QImage image;
  if (!hasAlpha && reuse.isDetached() && reuse.size() == QSize(width, height) &&
      reuse.bytesPerLine() == stride && reuse.format() == QImage::Format_RGB32) {
    image = std::move(reuse);
  } else {
    auto *buffer = static_cast<uchar *>(av_malloc(static_cast<size_t>(stride * height)));
    if (!buffer)
      return {};
    image = QImage(
        buffer, width, height, stride, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32,
        [](void *data) { av_free(data); }, buffer);
    if (image.isNull()) {
      av_free(buffer);
      return {};
    }
  }
  uint8_t *destination[4] = {image.bits(), nullptr, nullptr, nullptr};
  int destinationStride[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
  const int rows = sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, destination,
                             destinationStride);
  if (rows != height)
    return {};
  if (hasAlpha)
    image.convertTo(QImage::Format_RGB32);
  return image;
}

} // namespace platform::av
