#include "platform/media/av_image.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace platform::av {

QImage frameToImage(const AVFrame &frame, int width, int height, SwsContext *&scaler) {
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
  QImage image(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull())
    return {};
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
