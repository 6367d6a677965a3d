// The size of a one-frame movie comes from the JPEG's own frame header.
#include "quicktime/moviebytes.h"

#include "quicktime/jpegmovie.h"

#include <gtest/gtest.h>

namespace kelvory::quicktime {
namespace {

using namespace testing;

// Builds a JPEG marker segment: 0xFF, the marker, then a big-endian length that counts its own two
// bytes plus the body. A 9-byte frame header therefore gets length 11.
Bytes segment(std::uint8_t marker, const Bytes &body) {
  return Bytes{0xFF, marker} + be16(std::uint16_t(body.size() + 2)) + body;
}

// The frame header body is 9 bytes: precision 8, height before width, then one component with ID
// 1, sampling 0x11 and table 0.
Bytes frameHeader(std::uint16_t width, std::uint16_t height) {
  return Bytes{8} + be16(height) + be16(width) + Bytes{1, 1, 0x11, 0};
}

// The start-of-image marker opens every case except NotAJpeg.
const Bytes kStart{0xFF, 0xD8};
const Bytes kApp0 = segment(0xE0, text("JFIF\0\1\1\0\0\1\0\1\0\0"));

struct SizeCase {
  const char *name;
  Bytes jpeg;
  int width; // 0: an error is expected
  int height;
};

void PrintTo(const SizeCase &c, std::ostream *os) { *os << c.name; }

class QuickTimeJpegSize : public ::testing::TestWithParam<SizeCase> {};

// Width and height must come from the frame header segment. The cases cover markers C0, C1 and C2,
// a C4 table that must be skipped, fill bytes, and input that is cut short or lacks a frame
// header.
TEST_P(QuickTimeJpegSize, ReadsTheFrameHeader) {
  auto size = readJpegSize(GetParam().jpeg);
  if (GetParam().width == 0) {
    EXPECT_FALSE(size);
    return;
  }
  ASSERT_TRUE(size) << size.error().message;
  EXPECT_EQ(size->width, GetParam().width);
  EXPECT_EQ(size->height, GetParam().height);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickTimeJpegSize,
    ::testing::Values(
        SizeCase{"Baseline", kStart + kApp0 + segment(0xC0, frameHeader(640, 480)), 640, 480},
        SizeCase{"Progressive", kStart + segment(0xC2, frameHeader(321, 7)), 321, 7},
        // A Huffman table segment sits in the frame-marker range but is not one.
        SizeCase{"HuffmanTableFirst", kStart + segment(0xC4, Bytes(20, 0)) + segment(0xC1, frameHeader(9, 8)), 9, 8},
        SizeCase{"FillBytes", kStart + Bytes{0xFF, 0xFF} + segment(0xC0, frameHeader(1, 2)), 1, 2},
        SizeCase{"NoFrameHeader", kStart + kApp0 + Bytes{0xFF, 0xD9}, 0, 0},
        SizeCase{"SegmentPastTheEnd", kStart + Bytes{0xFF, 0xE0, 0x40, 0x00, 1, 2}, 0, 0},
        SizeCase{"ZeroHeight", kStart + segment(0xC0, frameHeader(640, 0)), 0, 0},
        SizeCase{"NotAJpeg", text("GIF89a......"), 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace kelvory::quicktime
