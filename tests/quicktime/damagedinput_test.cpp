// Damaged or hostile movies are refused with an error: no crash, no huge allocation, no hang.
#include "quicktime/moviebytes.h"
#include "quicktime/tempfolder.h"

#include "quicktime/atommovie.h"
#include "quicktime/qtatomcontainer.h"

#include <gtest/gtest.h>

namespace kelvory::quicktime {
namespace {

using namespace testing;

// The sample movie with the first occurrence of a four-character type's atom given another payload.
Bytes withAtomPayload(std::string_view type, const Bytes &payload) {
  MovieOptions o;
  Bytes movie = sampleMovie(o);
  const Bytes needle = text(type);
  auto at = std::search(movie.begin(), movie.end(), needle.begin(), needle.end());
  EXPECT_NE(at, movie.end());
  // The search hit is the type field, so the atom begins four bytes earlier at its size word. Only
  // the first hit is used.
  const std::size_t start = std::size_t(at - movie.begin()) - 4;
  const std::uint32_t oldSize = readU32(movie.data() + start);
  // The splice is the bytes before the old atom, then a new atom of the same type around the given
  // payload, then everything after the old atom's oldSize bytes.
  Bytes replaced(movie.begin(), movie.begin() + std::ptrdiff_t(start));
  replaced = replaced + atom(type, payload) +
             Bytes(movie.begin() + std::ptrdiff_t(start + oldSize), movie.end());
  // Containers above keep their old sizes on purpose only where the case wants that; fix them here.
  auto fixed = Bytes(replaced);
  // The change in size that each enclosing container must absorb. The sample stsz payload is 20
  // bytes (size 28). A 12-byte replacement gives size 20, so delta is -8.
  const std::int64_t delta = std::int64_t(payload.size() + 8) - std::int64_t(oldSize);
  for (const char *parent : {"moov", "trak", "mdia", "minf", "stbl", "edts", "udta"}) {
    const Bytes p = text(parent);
    auto found = std::search(fixed.begin(), fixed.end(), p.begin(), p.end());
    if (found == fixed.end())
      continue;
    const std::size_t pos = std::size_t(found - fixed.begin()) - 4;
    // A container encloses the replaced atom only if it starts before it and its old extent
    // reaches past its start, and only those get delta added. For stsz, moov, trak, mdia, minf and
    // stbl shrink. edts ends before mdia, so it keeps its size, as does udta, which lies after.
    // Each name is searched once, so only its first occurrence counts.
    if (pos < start && pos + readU32(fixed.data() + pos) > start)
      writeU32(fixed.data() + pos,
               std::uint32_t(std::int64_t(readU32(fixed.data() + pos)) + delta));
  }
  return fixed;
}

// The result is a moov holding depth trak atoms, each inside the last, with a 100-byte zeroed mvhd
// innermost. The tree is depth + 2 atoms deep, so nested(40) gives 42 levels.
Bytes nested(int depth) {
  Bytes inner = atom("mvhd", Bytes(100, 0));
  for (int i = 0; i < depth; ++i)
    inner = atom("trak", inner);
  return atom("moov", inner);
}

// Each case holds one damaged input, the error kind the parser must report, and a substring its
// message must contain.
struct DamageCase {
  const char *name;
  Bytes bytes;
  ErrorKind kind;
  const char *names; // the part of the movie the message points the reader to
};

// gtest prints a parameter through this, so failures show the case name rather than its bytes.
void PrintTo(const DamageCase &c, std::ostream *os) { *os << c.name; }

class QuickTimeDamagedInput : public ::testing::TestWithParam<DamageCase> {};

// Every case must fail to parse with the expected kind, and its message must name the damaged
// part. The message is streamed on failure to show what was reported instead.
TEST_P(QuickTimeDamagedInput, IsAnError) {
  auto movie = AtomMovie::fromBytes(GetParam().bytes);
  ASSERT_FALSE(movie);
  EXPECT_EQ(movie.error().kind, GetParam().kind) << movie.error().message;
  EXPECT_NE(movie.error().message.find(GetParam().names), std::string::npos)
      << movie.error().message;
}

// In the default sample movie a 20-byte ftyp is followed by moov, whose mvhd alone is 108 bytes.
// So the 100-byte prefix used by TruncatedInMoov ends inside the movie atom.
const Bytes kMovie = sampleMovie();

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickTimeDamagedInput,
    ::testing::Values(
        DamageCase{"Empty", {}, ErrorKind::Missing, "movie atom"},
        DamageCase{"HalfAHeader", Bytes{0, 0, 0, 20, 'f', 't'}, ErrorKind::Truncated, "offset 0"},
        DamageCase{"TruncatedInMoov", Bytes(kMovie.begin(), kMovie.begin() + 100), ErrorKind::Truncated, "'moov'"},
        DamageCase{"SizePastTheEnd", atom("moov", Bytes(4, 0)) + Bytes{0, 0, 0x10, 0, 'm', 'd', 'a', 't'}, ErrorKind::Truncated, "'mdat'"},
        DamageCase{"SizeSmallerThanHeader", Bytes{0, 0, 0, 4, 'm', 'o', 'o', 'v'}, ErrorKind::Malformed, "'moov'"},
        DamageCase{"SizeOneWithoutWideSize", Bytes{0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0}, ErrorKind::Truncated, "'mdat'"},
        DamageCase{"WideSizePastTheEnd", join({be32(1), text("mdat"), be32(0x7FFFFFFF), be32(0xFFFFFFF0), Bytes(8, 0)}), ErrorKind::Truncated, "'mdat'"},
        DamageCase{"WideSizeTooSmall", join({be32(1), text("mdat"), be32(0), be32(8)}), ErrorKind::Malformed, "'mdat'"},
        DamageCase{"ChildPastItsParent", atom("moov", join({be32(500), text("mvhd"), Bytes(100, 0)})), ErrorKind::Truncated, "'mvhd'"},
        DamageCase{"SizeZeroMoovWithoutHeader", Bytes{0, 0, 0, 0, 'm', 'o', 'o', 'v'}, ErrorKind::Missing, "movie header"},
        DamageCase{"ShortMovieHeader", atom("moov", atom("mvhd", Bytes(20, 0))), ErrorKind::Truncated, "movie header"},
        DamageCase{"TimeScaleZero", atom("moov", atom("mvhd", Bytes(100, 0))), ErrorKind::Malformed, "time scale"},
        DamageCase{"DeepNesting", nested(40), ErrorKind::TooDeep, "levels"},
        DamageCase{"TrackWithoutHeader", atom("moov", join({atom("mvhd", join({Bytes(12, 0), be32(600), Bytes(84, 0)})), atom("trak", {})})), ErrorKind::Missing, "track 0: no track header"},
        DamageCase{"AbsurdSampleSizeCount", withAtomPayload("stsz", join({be32(0), be32(0), be32(0xFFFFFFFF)})), ErrorKind::Truncated, "track 0: sample size"},
        DamageCase{"AbsurdTimeToSampleCount", withAtomPayload("stts", join({be32(0), be32(0x20000000)})), ErrorKind::Truncated, "track 0: time-to-sample"},
        DamageCase{"AbsurdChunkCount", withAtomPayload("stco", join({be32(0), be32(0x40000000), be32(8)})), ErrorKind::Truncated, "track 0: chunk offset"},
        DamageCase{"AbsurdSampleToChunkCount", withAtomPayload("stsc", join({be32(0), be32(2), be32(1), be32(1), be32(1)})), ErrorKind::Truncated, "track 0: sample-to-chunk"},
        DamageCase{"AbsurdEditCount", withAtomPayload("elst", join({be32(0), be32(1000)})), ErrorKind::Truncated, "track 0: edit list"},
        DamageCase{"AbsurdDescriptionCount", withAtomPayload("stsd", join({be32(0), be32(0xFFFF)})), ErrorKind::Truncated, "track 0: sample description"},
        DamageCase{"DescriptionSizePastItsTable", withAtomPayload("stsd", join({be32(0), be32(1), be32(4000), text("jpeg"), Bytes(8, 0)})), ErrorKind::Malformed, "track 0: sample description 1"},
        DamageCase{"ShortTrackHeader", withAtomPayload("tkhd", Bytes(40, 0)), ErrorKind::Truncated, "track 0: track header"},
        DamageCase{"ShortMediaHeader", withAtomPayload("mdhd", Bytes(8, 0)), ErrorKind::Truncated, "track 0: media header"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST(QuickTimeDamagedInput, FileThatIsMissingOrDamagedIsNamed) {
  TempFolder folder;
  // This path in the fresh folder was never written, so opening it must fail as an I/O error.
  auto missing = AtomMovie::open(folder / "missing.mov");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::Io) << missing.error().message;
  writeFile(folder / "damaged.mov", nested(40));
  auto damaged = AtomMovie::open(folder / "damaged.mov");
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().kind, ErrorKind::TooDeep) << damaged.error().message;
  // rfind with start position 0 can only match at the beginning, so this checks that the message
  // starts with the file path and ": ".
  EXPECT_EQ(damaged.error().message.rfind((folder / "damaged.mov").string() + ": ", 0), 0u)
      << damaged.error().message;
}

// Some writers bend the layout of a track's user data: the movie is still read, its user data
// kept as it came.
TEST(QuickTimeDamagedInput, UserDataThatIsNoAtomsIsKeptWhole) {
  // The first word claims a 100-byte atom while only 11 bytes follow, so the udta payload cannot
  // be split into child atoms.
  const Bytes items = join({be32(100), text("name"), text("abc")});
  const Bytes bytes = withAtomPayload("udta", items);
  auto movie = AtomMovie::fromBytes(bytes);
  ASSERT_TRUE(movie) << movie.error().message;
  // With moov first, top-level atom 1 is moov, after ftyp. descendant walks from it to trak and
  // then udta.
  const Atom *udta = movie->atoms()[1].descendant({fourcc("trak"), fourcc("udta")});
  ASSERT_NE(udta, nullptr);
  EXPECT_FALSE(udta->container);
  EXPECT_EQ(udta->payload, items);
  // Writing the movie back must give the input byte for byte, so the unsplit user data goes out as
  // it came.
  EXPECT_EQ(*movie->toBytes(), bytes);
  EXPECT_EQ(movie->trackName(0), "");
  // Setting a name on user data that could not be read as atoms is refused as Malformed.
  auto named = movie->setTrackName(0, "url_int");
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().kind, ErrorKind::Malformed);
}

// Depth is not a quirk of layout but damage or an attack, in user data as anywhere.
TEST(QuickTimeDamagedInput, UserDataNestedTooDeepIsRefused) {
  Bytes inner = atom("name", text("x"));
  // Each pass wraps the current atom in another udta. Placed as the track's udta payload, this
  // gives moov, trak, udta, then kMaxAtomDepth more udta levels and the name atom.
  for (int i = 0; i < kMaxAtomDepth; ++i)
    inner = atom("udta", inner);
  auto movie = AtomMovie::fromBytes(withAtomPayload("udta", inner));
  ASSERT_FALSE(movie);
  EXPECT_EQ(movie.error().kind, ErrorKind::TooDeep) << movie.error().message;
}

TEST(QuickTimeDamagedInput, EveryTruncationIsRefusedOrReadable) {
  // With moov placed last, every prefix tried cuts into the movie atom or drops it. Lengths run
  // from 0 up to one byte short of the whole file.
  const Bytes whole = sampleMovie({.moovFirst = false});
  for (std::size_t length = 0; length < whole.size(); ++length) {
    auto movie = AtomMovie::fromBytes(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
    // A cut after the movie atom can still leave a movie whose media lies past the end.
    if (movie)
      EXPECT_FALSE(movie->trackSamples(0)) << "cut at " << length;
  }
}

TEST(QuickTimeDamagedInput, ChunksOutsideTheMediaAreRefusedOnCopy) {
  // A chunk offset far past the end of the file: opening works, copying its data does not.
  Bytes bytes = sampleMovie();
  const Bytes stco = text("stco");
  auto at = std::search(bytes.begin(), bytes.end(), stco.begin(), stco.end());
  // at points at the stco type. The payload follows at +4 with version and flags, the entry count
  // is at +8, and the first chunk offset is at +12. That offset is set to 0x7FFFFFF0, which is
  // 2147483632.
  writeU32(bytes.data() + (at - bytes.begin()) + 12, 0x7FFFFFF0);
  auto damaged = AtomMovie::fromBytes(bytes);
  ASSERT_TRUE(damaged);
  auto destination = AtomMovie::fromBytes(sampleMovie());
  // The offset is only used when the chunk's bytes are copied, so opening passes and this copy
  // must fail, naming the offset in decimal.
  auto inserted = destination->insertTrackCopy(*damaged, 0);
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error().kind, ErrorKind::Malformed) << inserted.error().message;
  EXPECT_NE(inserted.error().message.find("offset 2147483632"), std::string::npos)
      << inserted.error().message;
  // After the failed copy the destination still holds only its own single track.
  EXPECT_EQ(destination->trackCount(), 1);
  // The damaged movie has a single track, so index 5 is refused.
  EXPECT_FALSE(destination->insertTrackCopy(*damaged, 5));
}

TEST(QuickTimeDamagedInput, ChunksClaimingMoreSamplesThanTheTrackHas) {
  // This gives one sample-to-chunk entry: from chunk 1, 0xFFFFFFFF samples per chunk, description
  // 1. The sample size table still lists only two samples.
  Bytes bytes =
      withAtomPayload("stsc", join({be32(0), be32(1), be32(1), be32(0xFFFFFFFF), be32(1)}));
  auto movie = AtomMovie::fromBytes(bytes);
  ASSERT_TRUE(movie);
  // The table is accepted on open, but resolving samples must fail because the chunk claims far
  // more samples than the track's two.
  EXPECT_FALSE(movie->trackSamples(0));
}

TEST(QuickTimeDamagedInput, DamagedAtomContainers) {
  // Twelve zero bytes fill the container header that comes before the first atom.
  const Bytes header(12, 0);
  // Five bytes cannot even hold that 12-byte header.
  EXPECT_FALSE(parseAtomContainer(Bytes(5, 0)));
  // A size of 19 is one less than the 20 bytes of atom header written after it.
  EXPECT_FALSE(
      parseAtomContainer(header + join({be32(19), text("sean"), be32(1), be32(0), be32(0)})));
  // Claims 65535 children in a 20-byte atom.
  EXPECT_FALSE(parseAtomContainer(
      header + join({be32(20), text("sean"), be32(1), be16(0), be16(0xFFFF), be32(0)})));
  // The innermost atom has size 20 and no children: type 7, ID 1. Each wrap adds a 20-byte header
  // with child count 1 and a size equal to the inner bytes plus 20, so 100 wraps give 101 nested
  // levels.
  Bytes deep = join({be32(20), be32(7), be32(1), be32(0), be32(0)});
  for (int i = 0; i < 100; ++i)
    deep =
        join({be32(std::uint32_t(deep.size() + 20)), be32(7), be32(1), be16(0), be16(1), be32(0)}) +
        deep;
  auto parsed = parseAtomContainer(header + deep);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error().kind, ErrorKind::TooDeep) << parsed.error().message;
}

} // namespace
} // namespace kelvory::quicktime

namespace kelvory::quicktime {
namespace {

// Inputs the fuzzer once broke the library with; each must now be refused or survive every call.
TEST(QuickTimeDamagedInput, FormerFuzzerFindings) {
  const auto folder = std::filesystem::path(KELVORY_TEST_DATA) / "quicktime" / "fuzz";
  int files = 0;
  // Every file in the folder is tried. Files that are refused are skipped, and the rest must
  // survive the calls below.
  for (const auto &entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    auto movie = AtomMovie::fromBytes(readFile<Bytes>(entry.path()));
    if (!movie)
      continue;
    // A movie that opened must write, the written bytes must open again, and writing those must
    // reproduce them exactly.
    auto same = movie->toBytes();
    ASSERT_TRUE(same);
    auto reread = AtomMovie::fromBytes(*same);
    ASSERT_TRUE(reread) << reread.error().message;
    EXPECT_EQ(*reread->toBytes(), *same);
    AtomMovie destination = AtomMovie::create();
    // The results are ignored: reading samples and copying each track only must not crash or hang.
    // Whatever was copied must still write and reopen.
    for (int i = 0; i < movie->trackCount(); ++i) {
      (void)movie->trackSamples(i);
      (void)destination.insertTrackCopy(*movie, i);
    }
    auto written = destination.toBytes();
    ASSERT_TRUE(written);
    EXPECT_TRUE(AtomMovie::fromBytes(*written));
  }
  // This makes an empty folder fail the test rather than pass it without checking anything.
  EXPECT_GT(files, 0);
}

} // namespace
} // namespace kelvory::quicktime
