/*
 * Builds a one-frame QuickTime movie from a JPEG file's bytes. readJpegSize walks the JPEG's
 * marker segments until it reaches a frame header, which gives the picture size.
 * makeImageDescription lays out the 86-byte sample description for the track. movieFromJpeg joins
 * the two: it creates an AtomMovie with one video track whose single sample is a copy of the whole
 * JPEG.
 */
#include "quicktime/jpegmovie.h"

#include <algorithm>

namespace kelvory::quicktime {

// The scan starts at byte 2, after the start-of-image marker. Markers with no length field (SOI,
// TEM, RST0–RST7) are stepped over as two bytes, and 0xFF fill bytes are stepped over one at a
// time. End-of-image or start-of-scan stops the search, because a frame header must come before
// them. Any other segment's length counts its own two length bytes, so the next marker sits at pos
// + 2 + length.
Result<JpegSize> readJpegSize(ByteView jpeg) {
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8)
    return fail(ErrorKind::Unsupported, "not a JPEG image");
  std::size_t pos = 2;
  while (pos + 4 <= jpeg.size()) {
    if (jpeg[pos] != 0xFF)
      return fail(ErrorKind::Malformed, "damaged JPEG: no marker at byte " + std::to_string(pos));
    const std::uint8_t marker = jpeg[pos + 1];
    if (marker == 0xFF) { // fill byte
      ++pos;
      continue;
    }
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA)
      break;
    const std::uint16_t length = readU16(jpeg.data() + pos + 2);
    if (length < 2 || pos + 2 + length > jpeg.size())
      return fail(ErrorKind::Truncated, "damaged JPEG: segment runs past the end");
    // Start-of-frame markers are C0 through CF, except C4 (Huffman tables), C8 and CC (arithmetic
    // conditioning).
    const bool frameHeader =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frameHeader) {
      if (length < 7)
        return fail(ErrorKind::Truncated, "damaged JPEG: short frame header");
      // After the length field come a precision byte at pos+4, the height at pos+5 and the width
      // at pos+7. A length of 7 reaches exactly to the end of the width.
      JpegSize size{readU16(jpeg.data() + pos + 7), readU16(jpeg.data() + pos + 5)};
      if (size.width == 0 || size.height == 0)
        return fail(ErrorKind::Malformed, "JPEG without a width and height in its frame header");
      return size;
    }
    pos += 2 + length;
  }
  return fail(ErrorKind::Missing, "JPEG without a frame header");
}

Bytes makeImageDescription(FourCC codec, int width, int height, int depth, std::uint32_t dataSize,
                           const std::string &compressorName, std::uint16_t dataReferenceIndex) {
  Bytes b;
  // The 86 bytes are the sum of the fields written below: 4+4+6+2+2+2+4+4+4+2+2+4+4+4+2+32+2+2.
  appendU32(b, 86);
  appendU32(b, codec);
  appendZeros(b, 6);
  appendU16(b, dataReferenceIndex);
  appendU16(b, 0); // version
  appendU16(b, 0); // revision
  appendU32(b, fourcc("appl"));
  appendU32(b, 0);     // temporal quality: no temporal compression
  appendU32(b, 0x200); // spatial quality: normal
  appendU16(b, std::uint16_t(width));
  appendU16(b, std::uint16_t(height));
  appendU32(b, 0x00480000); // 72 dpi
  appendU32(b, 0x00480000);
  appendU32(b, dataSize);
  appendU16(b, 1); // frames per sample
  // The compressor name is a 32-byte Pascal string: one length byte, then at most 31 characters,
  // padded with zeros. A 40-character name is therefore cut to its first 31 characters.
  const std::size_t nameLength = std::min<std::size_t>(compressorName.size(), 31);
  appendU8(b, std::uint8_t(nameLength));
  appendText(b, std::string_view(compressorName).substr(0, nameLength));
  appendZeros(b, 31 - nameLength);
  appendU16(b, std::uint16_t(depth));
  appendU16(b, 0xFFFF); // default colour table
  return b;
}

Result<AtomMovie> movieFromJpeg(ByteView jpeg, std::uint32_t frameDuration,
                                std::uint32_t timeScale) {
  auto size = readJpegSize(jpeg);
  if (!size)
    return size.error();
  AtomMovie movie = AtomMovie::create(timeScale);
  NewTrack track;
  track.handler = fourcc("vide");
  track.handlerName = "Video Media Handler";
  track.mediaTimeScale = timeScale;
  track.width = size->width;
  track.height = size->height;
  track.sampleDescription =
      makeImageDescription(fourcc("jpeg"), size->width, size->height, 24, 0, "Photo - JPEG", 1);
  // A frameDuration is counted in units of timeScale, so the defaults of 600 and 600 make the
  // frame last one second.
  track.samples.push_back({Bytes(jpeg.begin(), jpeg.end()), frameDuration, true});
  movie.addTrack(track);
  return movie;
}

} // namespace kelvory::quicktime
