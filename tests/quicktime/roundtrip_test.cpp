// Reading a movie and writing it back untouched gives the same bytes, whatever its layout.
#include "quicktime/moviebytes.h"

#include "quicktime/atommovie.h"
#include "quicktime/sampletables.h"

#include <gtest/gtest.h>

namespace kelvory::quicktime {
namespace {

using namespace testing;

TEST(QuickTimeRead, FieldsOfAHandMadeMovie) {
  auto movie = AtomMovie::fromBytes(sampleMovie());
  ASSERT_TRUE(movie) << movie.error().message;
  // These are the sampleMovie defaults: a movie scale of 600, a different media scale of 1000, and
  // flags 0xF.
  EXPECT_EQ(movie->timeScale(), 600u);
  EXPECT_EQ(movie->duration(), 1200u);
  ASSERT_EQ(movie->trackCount(), 1);
  const TrackHeader tkhd = movie->trackHeader(0);
  EXPECT_EQ(tkhd.trackId, 1u);
  EXPECT_EQ(tkhd.flags, 0xFu);
  EXPECT_EQ(tkhd.layer, 2);
  EXPECT_EQ(tkhd.width, 160);
  EXPECT_EQ(tkhd.height, 120);
  EXPECT_EQ(movie->mediaHeader(0).timeScale, 1000u);
  EXPECT_EQ(movie->handlerType(0), fourcc("vide"));
  EXPECT_EQ(movie->trackName(0), "Video");
  EXPECT_EQ(movie->trackBounds(0), (Rect{0, 0, 160, 120}));
  auto samples = movie->trackSamples(0);
  ASSERT_TRUE(samples) << samples.error().message;
  ASSERT_EQ(samples->size(), 2u);
  EXPECT_EQ((*samples)[0], text("AAA"));
  EXPECT_EQ((*samples)[1], text("BBBBB"));
}

// Each case has a name used for the test's name and the options passed to sampleMovie.
struct LayoutCase {
  const char *name;
  MovieOptions options;
};

// gtest finds PrintTo by argument-dependent lookup, so the case prints as its name.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

class QuickTimeRoundTrip : public ::testing::TestWithParam<LayoutCase> {};

// Reading and then writing with no edits must give the original bytes back in every layout. This
// includes media data with a 64-bit size and a last atom that runs to the end of the file.
TEST_P(QuickTimeRoundTrip, WritesTheSameBytes) {
  const Bytes original = sampleMovie(GetParam().options);
  auto movie = AtomMovie::fromBytes(original);
  ASSERT_TRUE(movie) << movie.error().message;
  auto written = movie->toBytes();
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(*written, original);
  // And the samples are still found where the tables say.
  auto samples = movie->trackSamples(0);
  ASSERT_TRUE(samples) << samples.error().message;
  EXPECT_EQ((*samples)[1], text("BBBBB"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Layouts, QuickTimeRoundTrip,
    ::testing::Values(
        LayoutCase{"MoovFirst", {}},
        LayoutCase{"MoovLast", {.moovFirst = false}},
        LayoutCase{"WideMediaData", {.wideMdat = true}},
        LayoutCase{"WideMediaDataMoovLast", {.moovFirst = false, .wideMdat = true}},
        LayoutCase{"WideChunkOffsets", {.wideOffsets = true}},
        LayoutCase{"MediaDataToEndOfFile", {.lastAtomToEnd = true}},
        LayoutCase{"MoovToEndOfFile", {.moovFirst = false, .lastAtomToEnd = true}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(QuickTimeRoundTrip, UnknownAtomsAndTerminatorsSurvive) {
  auto movie = AtomMovie::fromBytes(sampleMovie());
  ASSERT_TRUE(movie);
  const Atom *unknown = nullptr;
  for (const Atom &a : movie->atoms())
    if (a.type == fourcc("xtra"))
      unknown = &a;
  ASSERT_NE(unknown, nullptr);
  // The top-level 'xtra' atom is not interpreted, but its payload is kept as it was.
  EXPECT_EQ(unknown->payload, text("keep me exactly"));
  const Atom *udta = movie->atoms()[1].descendant({fourcc("trak"), fourcc("udta")});
  ASSERT_NE(udta, nullptr);
  // The track's user data keeps its four zero bytes after the last child.
  EXPECT_EQ(udta->trailer, be32(0));
}

// Each table kept with the bytes after its entries, which a writer that rebuilt tables would lose.
struct TableCase {
  const char *name;
  FourCC type;
  Bytes payload;
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

class QuickTimeTableRoundTrip : public ::testing::TestWithParam<TableCase> {};

TEST_P(QuickTimeTableRoundTrip, SerializesToTheSameBytes) {
  const TableCase &c = GetParam();
  Bytes again;
  switch (c.type) {
  // Each case parses one table and serializes it again. The switch works because fourcc can be
  // evaluated at compile time.
  case fourcc("stsd"): again = SampleDescriptions::parse(c.payload)->serialize(); break;
  case fourcc("stts"): again = TimeToSample::parse(c.payload)->serialize(); break;
  case fourcc("stsc"): again = SampleToChunk::parse(c.payload)->serialize(); break;
  case fourcc("stsz"): again = SampleSizes::parse(c.payload)->serialize(); break;
  case fourcc("stco"):
  case fourcc("co64"): again = ChunkOffsets::parse(c.type, c.payload)->serialize(); break;
  case fourcc("elst"): again = EditList::parse(c.payload)->serialize(); break;
  // FAIL ends the test for a type with no parser here.
  default: FAIL();
  }
  EXPECT_EQ(again, c.payload);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tables, QuickTimeTableRoundTrip,
    ::testing::Values(
        TableCase{"stsd", fourcc("stsd"), join({be32(0), be32(1), be32(16), text("jpeg"), Bytes(6, 0), be16(1), be32(0)})},
        TableCase{"stts", fourcc("stts"), join({be32(0), be32(2), be32(5), be32(40), be32(1), be32(20), be32(0)})},
        TableCase{"stsc", fourcc("stsc"), join({be32(0), be32(1), be32(1), be32(9), be32(1), text("tail")})},
        TableCase{"stszUniform", fourcc("stsz"), join({be32(0), be32(512), be32(70), be16(7)})},
        TableCase{"stszList", fourcc("stsz"), join({be32(0), be32(0), be32(2), be32(7), be32(9), text("tail")})},
        TableCase{"stco", fourcc("stco"), join({be32(0), be32(2), be32(48), be32(4096), text("tail")})},
        TableCase{"co64", fourcc("co64"), join({be32(0), be32(1), be32(1), be32(16), be16(3)})},
        TableCase{"elstVersion0", fourcc("elst"), join({be32(0), be32(2), be32(300), be32(0xFFFFFFFF), be32(0x10000), be32(600), be32(0), be32(0x10000), text("tail")})},
        TableCase{"elstVersion1", fourcc("elst"), join({be32(0x01000000), be32(1), be32(0), be32(600), be32(0), be32(25), be32(0x10000), be16(5)})}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(QuickTimeTables, WideOffsetsOnlyWhenNeeded) {
  ChunkOffsets table;
  table.offsets = {8, 0xFFFFFFFFull};
  // 0xFFFFFFFF still fits in 32 bits; only 2^32 needs the 64-bit co64 form.
  EXPECT_FALSE(table.needsWide());
  table.offsets.push_back(0x100000000ull);
  EXPECT_TRUE(table.needsWide());
}

} // namespace
} // namespace kelvory::quicktime
