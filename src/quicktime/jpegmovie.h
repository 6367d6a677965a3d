#pragma once

#include "quicktime/atommovie.h"
#include "quicktime/bytes.h"
#include "quicktime/fourcc.h"
#include "quicktime/result.h"

#include <string>

namespace kelvory::quicktime {

// The width and height in a JPEG's frame header.
struct JpegSize {
  int width = 0;
  int height = 0;
};
Result<JpegSize> readJpegSize(ByteView jpeg);

// The 86-byte image description of a 'jpeg' sample (also the form sprite images carry).
Bytes makeImageDescription(FourCC codec, int width, int height, int depth, std::uint32_t dataSize,
                           const std::string &compressorName, std::uint16_t dataReferenceIndex);

// A movie of one video track whose only sample is the JPEG file's bytes.
Result<AtomMovie> movieFromJpeg(ByteView jpeg, std::uint32_t frameDuration = 600,
                                std::uint32_t timeScale = 600);

} // namespace kelvory::quicktime
