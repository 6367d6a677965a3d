#include "platform/media/pictpicture.h"

#include "platform/media/avhandles.h"
#include "platform/media/avimage.h"
#include "platform/picturedata/medialimits.h"
#include "platform/picturedata/pictheader.h"
#include "platform/picturedata/picturedata.h"

#include <QBuffer>
#include <QImageReader>

#include <climits>
#include <cstring>
#include <optional>

namespace platform::pict {

namespace {

constexpr quint16 kCompressedQuickTime = 0x8200;
constexpr quint16 kUncompressedQuickTime = 0x8201;

// Length of the data of the opcodes that may come before a picture's image, or nothing for an
// opcode this scan does not follow. Regions and comments carry their length.
std::optional<qsizetype> opcodeDataLength(const Reader &reader, quint16 opcode, qsizetype data) {
  switch (opcode) {
  case 0x0000:
  case 0x001C:
  case 0x001E: return 0;
  case 0x0003:
  case 0x0004:
  case 0x0005:
  case 0x0008:
  case 0x000D:
  case 0x0015:
  case 0x0016:
  case 0x0023:
  case 0x00A0: return 2; // 0x0004 holds one byte, padded to a word in a version 2 picture
  case 0x0006:
  case 0x0007:
  case 0x000B:
  case 0x000C:
  case 0x000E:
  case 0x000F:
  case 0x0021: return 4;
  case 0x001A:
  case 0x001B:
  case 0x001D:
  case 0x001F:
  case 0x0022: return 6;
  case 0x0002:
  case 0x0009:
  case 0x000A:
  case 0x0010:
  case 0x0020: return 8;
  case 0x0C00: return 24;
  case 0x0001: return reader.u16(data);
  case 0x00A1: return 4 + reader.u16(data + 2);
  default: return std::nullopt;
  }
}

struct ImageOpcode {
  quint16 opcode = 0;
  qsizetype data = 0; // where the opcode's data begins
};

// The picture's first image opcode, found by stepping over the opcodes that set up the drawing
// state; nothing when an opcode this scan does not follow comes first.
std::optional<ImageOpcode> findImageOpcode(const QByteArray &bytes, qsizetype picture) {
  const Reader reader(bytes);
  if (reader.u16(picture + kVersionOffset) != 0x0011)
    return std::nullopt; // version 1 pictures: left to the decoder as they are
  qsizetype at = picture + kVersionOffset + 4;
  for (int steps = 0; steps < 10000 && reader.has(at, 2); ++steps) {
    const quint16 opcode = reader.u16(at);
    if (opcode == kCompressedQuickTime || opcode == kUncompressedQuickTime ||
        (opcode >= 0x0090 && opcode <= 0x009B))
      return ImageOpcode{opcode, at + 2};
    const std::optional<qsizetype> length = opcodeDataLength(reader, opcode, at + 2);
    if (!length)
      return std::nullopt;
    at += 2 + *length;
    at += at & 1;
  }
  return std::nullopt;
}

// The qdraw decoder keeps only the high byte of the colour table's 16-bit components, which
// turns 0xFFE1 into 255 instead of 254; the table is scaled again here from the file.
void rescalePalette(const QByteArray &bytes, const ImageOpcode &image, AVFrame &frame) {
  if (frame.format != AV_PIX_FMT_PAL8 || !frame.data[1])
    return;
  if (image.opcode != 0x0090 && image.opcode != 0x0091 && image.opcode != 0x0098 &&
      image.opcode != 0x0099)
    return;
  const Reader reader(bytes);
  if (!(reader.u16(image.data) & 0x8000))
    return; // a bitmap, no colour table
  // Row bytes, bounds, then the pixel map's fixed fields, then the colour table.
  const qsizetype table = image.data + 46;
  const int entries = reader.u16(table + 6) + 1;
  if (!reader.has(table + 8, qsizetype(entries) * 8))
    return;
  auto *palette = reinterpret_cast<uint32_t *>(frame.data[1]);
  const auto scale = [](quint16 component) { return quint32(component) * 255 / 65535; };
  for (int i = 0; i < entries; ++i) {
    const qsizetype entry = table + 8 + qsizetype(i) * 8;
    const quint16 index = reader.u16(entry);
    if (index > 255)
      continue;
    palette[index] = (0xFFu << 24) | (scale(reader.u16(entry + 2)) << 16) |
                     (scale(reader.u16(entry + 4)) << 8) | scale(reader.u16(entry + 6));
  }
}

PictureFile failure(const QString &reason) { return {QImage(), reason}; }

PictureFile decodeJpeg(const QByteArray &jpeg) {
  QBuffer buffer;
  buffer.setData(jpeg);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  QSize size = reader.size();
  // libjpeg, under Qt's reader, gives no size over 65500 pixels a side; the frame header does.
  if (const QSize framed = jpegFrameSize(jpeg); !size.isValid() && !framed.isEmpty())
    size = framed;
  if (size.isValid() && !fitsPictureLimit(size.width(), size.height()))
    return failure(tooLargeReason(size.width(), size.height()));
  if (jpegDataEndsEarly(jpeg))
    return failure(QStringLiteral("the JPEG image inside the PICT picture ends before the "
                                  "picture does"));
  QImage image = reader.read();
  if (image.isNull())
    return failure(QStringLiteral("the JPEG image inside the PICT picture is damaged"));
  image.convertTo(QImage::Format_RGB32);
  return {image, {}};
}

// The compressed QuickTime opcode: its length, a fixed header with a matrix and the matte and
// mask sizes, the matte, the mask, an image description, then the compressed data.
PictureFile decodeQuickTime(const QByteArray &bytes, qsizetype opcodeData) {
  const Reader reader(bytes);
  const qsizetype length = reader.u32(opcodeData);
  const qsizetype begin = opcodeData + 4;
  if (!reader.has(begin, length))
    return failure(QStringLiteral("the PICT picture is truncated"));
  const qsizetype end = begin + length;
  const quint32 matteSize = reader.u32(begin + 38);
  const quint32 maskSize = reader.u32(begin + 64);
  const qsizetype description = begin + 68 + qsizetype(matteSize) + qsizetype(maskSize);
  if (!reader.has(description, 48) || description + 48 > end)
    return failure(QStringLiteral("the PICT picture is damaged"));
  const qsizetype descriptionSize = reader.u32(description);
  if (std::memcmp(bytes.constData() + description + 4, "jpeg", 4) != 0)
    return failure(QStringLiteral("the PICT picture holds QuickTime data of a kind Kelvory "
                                  "does not read"));
  const qsizetype data = description + descriptionSize;
  qsizetype dataSize = reader.u32(description + 44);
  if (dataSize == 0 || data + dataSize > end)
    dataSize = end - data;
  if (descriptionSize < 48 || data >= end || dataSize <= 0)
    return failure(QStringLiteral("the PICT picture is damaged"));
  return decodeJpeg(bytes.mid(data, dataSize));
}

PictureFile decodeQuickDraw(const QByteArray &bytes, const std::optional<ImageOpcode> &image) {
  const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_QDRAW);
  if (!codec)
    return failure(QStringLiteral("this installation cannot decode PICT pictures"));
  av::CodecHandle context(avcodec_alloc_context3(codec));
  if (!context)
    return failure(QStringLiteral("out of memory"));
  context->max_pixels = kMaxPicturePixels;
  if (avcodec_open2(context.get(), codec, nullptr) < 0)
    return failure(QStringLiteral("this installation cannot decode PICT pictures"));
  av::PacketHandle packet(av_packet_alloc());
  av::FrameHandle frame(av_frame_alloc());
  if (!packet || !frame || av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0)
    return failure(QStringLiteral("out of memory"));
  std::memcpy(packet->data, bytes.constData(), bytes.size());
  if (avcodec_send_packet(context.get(), packet.get()) < 0 ||
      avcodec_receive_frame(context.get(), frame.get()) < 0)
    return failure(
        QStringLiteral("the PICT picture is damaged or of a kind Kelvory does not read"));
  if (image)
    rescalePalette(bytes, *image, *frame);
  SwsContext *scaler = nullptr;
  const QImage picture = av::frameToImage(*frame, frame->width, frame->height, scaler);
  sws_freeContext(scaler);
  if (picture.isNull())
    return failure(
        QStringLiteral("the PICT picture is damaged or of a kind Kelvory does not read"));
  return {picture, {}};
}

} // namespace

PictureFile decode(const QByteArray &bytes) {
  const std::optional<qsizetype> picture = pictureStart(bytes);
  if (!picture)
    return failure(QStringLiteral("it is not a PICT picture"));
  if (bytes.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE)
    return failure(QStringLiteral("the file is too large"));
  const Reader reader(bytes);
  const qsizetype frame = *picture + kFrameOffset;
  const int width = reader.s16(frame + 6) - reader.s16(frame + 2);
  const int height = reader.s16(frame + 4) - reader.s16(frame);
  if (width <= 0 || height <= 0)
    return failure(QStringLiteral("the PICT picture is damaged"));
  if (!fitsPictureLimit(width, height))
    return failure(tooLargeReason(width, height));
  const std::optional<ImageOpcode> image = findImageOpcode(bytes, *picture);
  // FFmpeg decodes a QuickTime-compressed picture as black without an error.
  if (image && image->opcode == kCompressedQuickTime)
    return decodeQuickTime(bytes, image->data);
  if (image && image->opcode == kUncompressedQuickTime)
    return failure(QStringLiteral("the PICT picture holds QuickTime data of a kind Kelvory "
                                  "does not read"));
  return decodeQuickDraw(bytes, image);
}

} // namespace platform::pict
