// Every edit the export relies on, checked on the written file by reading it again.
#include "quicktime/moviebytes.h"
#include "quicktime/tempfolder.h"

#include "quicktime/atommovie.h"
#include "quicktime/editablemovie.h"
#include "quicktime/qtatomcontainer.h"
#include "quicktime/sampletables.h"
#include "quicktime/vantelmovie.h"
#include "support/smalldisk.h"
#include "support/testfiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvory::quicktime {
namespace {

using namespace testing;

// Saves `movie` to `file` and opens that file again, so the checks that follow read what was
// written, not the object in memory. Failures are recorded with EXPECT because gtest's ASSERT can
// only be used in functions returning void.
AtomMovie reread(AtomMovie &movie, const std::filesystem::path &file) {
  auto saved = movie.save(file);
  EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
  auto again = AtomMovie::open(file);
  EXPECT_TRUE(again) << (again ? "" : again.error().message);
  return std::move(*again);
}

// A poster as the export makes one: the still picture as the one segment of a new movie that is
// written when released. `beforeAppend` sees the poster before the segment goes in,
// `beforeRelease` runs after it, while the poster is still held.
void makePoster(
    const std::filesystem::path &posterFile,
    const std::function<void(EditableMovie &)> &beforeAppend = [](EditableMovie &) {},
    const std::function<void()> &beforeRelease = [] {}) {
  auto still = EditableMovie::openStillImage(stillImage());
  auto poster = EditableMovie::create(posterFile);
  // ASSERT here only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
  // the test as well.
  ASSERT_TRUE(still && poster);
  // With save-on-close set, the poster is written to `posterFile` when it is destroyed at the end
  // of this function.
  poster->setSaveOnClose(true);
  beforeAppend(*poster);
  ASSERT_TRUE(poster->appendMovieSegment(*still, 0, still->duration(), true));
  // This runs while `poster` is still alive, before its destruction writes the file.
  beforeRelease();
}

TEST(QuickTimeEdit, DurationNameLayerAndEnabledReachTheFile) {
  TempFolder folder;
  auto movie = AtomMovie::fromBytes(sampleMovie());
  ASSERT_TRUE(movie);
  movie->setDuration(4321);
  // The name holds non-ASCII and control bytes, and it must come back byte for byte.
  ASSERT_TRUE(movie->setTrackName(0, "caf\xC3\xA9 \x01raw"));
  TrackHeader header = movie->trackHeader(0);
  header.layer = -100;
  // The sample's flags are 0xF, so clearing kEnabled leaves 0xE, the value read back below.
  header.flags &= ~TrackHeader::kEnabled;
  movie->setTrackHeader(0, header);

  AtomMovie again = reread(*movie, folder / "edited.mov");
  EXPECT_EQ(again.duration(), 4321u);
  EXPECT_EQ(again.trackName(0), "caf\xC3\xA9 \x01raw");
  EXPECT_EQ(again.trackHeader(0).layer, -100);
  EXPECT_EQ(again.trackHeader(0).flags, 0xEu);
  // The name sits in the track's user data as raw characters, the terminator Apple wrote still
  // after it.
  const Atom *udta = again.atoms()[1].descendant({fourcc("trak"), fourcc("udta")});
  ASSERT_NE(udta, nullptr);
  EXPECT_EQ(udta->child(fourcc("name"))->payload, text("caf\xC3\xA9 \x01raw"));
  EXPECT_EQ(udta->trailer, be32(0));
  // Editing the header and the name must not move the media: the first sample is still found where
  // the chunk table points.
  auto samples = again.trackSamples(0);
  ASSERT_TRUE(samples);
  EXPECT_EQ((*samples)[0], text("AAA"));
}

TEST(QuickTimeEdit, NameGivenToATrackWithoutUserData) {
  TempFolder folder;
  auto still = EditableMovie::openStillImage(stillImage());
  ASSERT_TRUE(still) << still.error().message;
  AtomMovie movie = still->movie();
  // A still-image movie's track has no name, so setTrackName has to add the user data atom itself.
  EXPECT_EQ(movie.trackName(0), "");
  ASSERT_TRUE(movie.setTrackName(0, "url_int"));
  EXPECT_EQ(reread(movie, folder / "named.mov").trackName(0), "url_int");
}

TEST(QuickTimeEdit, DisplayMappingScalesTheBounds) {
  TempFolder folder;
  auto movie = AtomMovie::fromBytes(sampleMovie());
  ASSERT_TRUE(movie);
  // The track shows 160 by 120, so the scales are 400/160 = 2.5 and 90/120 = 0.75, checked below
  // as 16.16 fixed-point values.
  ASSERT_TRUE(movie->mapTrack(0, movie->trackBounds(0), Rect{0, 0, 400, 90}));
  AtomMovie again = reread(*movie, folder / "mapped.mov");
  EXPECT_EQ(again.trackBounds(0), (Rect{0, 0, 400, 90}));
  const Matrix m = again.trackHeader(0).matrix;
  EXPECT_EQ(m.values[0], 0x28000); // 2.5
  EXPECT_EQ(m.values[4], 0xC000);  // 0.75
  // The bottom-right entry stays 1.0 in the 2.30 fixed-point form QuickTime uses for that column
  // of the matrix.
  EXPECT_EQ(m.values[8], 0x40000000);
  // Offset rectangles map too: the source's corner lands on the destination's.
  ASSERT_TRUE(again.mapTrack(0, Rect{10, 20, 160, 120}, Rect{100, 50, 80, 60}));
  // The scale is 80/160 = 60/120 = 0.5. The result is worked out on the track's own 160 by 120
  // box, not on the 400 by 90 it showed after the first mapping: its corner lies 10,20 before the
  // source's corner, which is 5,10 after scaling, so it lands at 95,40 with size 80 by 60.
  EXPECT_EQ(again.trackBounds(0), (Rect{95, 40, 80, 60}));
  // A source of zero width gives no scale, so the mapping is refused.
  EXPECT_FALSE(again.mapTrack(0, Rect{0, 0, 0, 120}, Rect{0, 0, 10, 10}));
}

TEST(QuickTimeEdit, InsertedTrackIsACompleteCopy) {
  TempFolder folder;
  // Destination keeps time in thousandths, the source in 600ths: track durations must be rescaled.
  auto destination = AtomMovie::fromBytes(
      sampleMovie({.movieScale = 1000, .trackDuration = 3000, .name = "Picture"}));
  // With moovFirst false, the media data comes before the movie atom in the source, so sample
  // offsets differ between the two movies.
  auto source = AtomMovie::fromBytes(
      sampleMovie({.moovFirst = false, .trackDuration = 1200, .name = "Sprites"}));
  ASSERT_TRUE(destination && source);
  auto added = destination->insertTrackCopy(*source, 0);
  ASSERT_TRUE(added) << added.error().message;
  // The result is the index of the new track, placed after the destination's single track.
  EXPECT_EQ(*added, 1);

  AtomMovie again = reread(*destination, folder / "inserted.mov");
  ASSERT_EQ(again.trackCount(), 2);
  EXPECT_EQ(again.trackName(1), "Sprites");
  EXPECT_EQ(again.trackHeader(0).trackId, 1u);
  EXPECT_EQ(again.trackHeader(1).trackId, 3u);      // the destination's next track ID
  EXPECT_EQ(again.trackHeader(1).duration, 2000u);  // 1200 / 600 s in 1000ths
  EXPECT_EQ(again.mediaHeader(1).timeScale, 1000u); // media time is never rescaled
  // The movie keeps its own 3000, which is longer than the copied track's 2000.
  EXPECT_EQ(again.duration(), 3000u);
  const Atom *elst = again.atoms()[1].childrenOfType(fourcc("trak"))[1]->descendant(
      {fourcc("edts"), fourcc("elst")});
  ASSERT_NE(elst, nullptr);
  // The edit list is rescaled like the track header: 1200 at 600 per second becomes 2000 at 1000
  // per second.
  EXPECT_EQ(EditList::parse(elst->payload)->entries.at(0).trackDuration, 2000u);
  auto next = MovieHeader::parse(again.atoms()[1].child(fourcc("mvhd"))->payload);
  // The header's next track ID moves past the ID just given out, from 3 to 4.
  EXPECT_EQ(next->nextTrackId, 4u);
  // Both tracks' samples are intact: the growing movie atom in front moved the old ones too.
  for (int track = 0; track < 2; ++track) {
    auto samples = again.trackSamples(track);
    ASSERT_TRUE(samples) << samples.error().message;
    ASSERT_EQ(samples->size(), 2u);
    EXPECT_EQ((*samples)[0], text("AAA"));
    EXPECT_EQ((*samples)[1], text("BBBBB"));
  }
  EXPECT_EQ(again.trackHeader(1).matrix, Matrix::identity());
}

TEST(QuickTimeEdit, WideChunkOffsetsAreMovedToo) {
  TempFolder folder;
  auto destination = AtomMovie::fromBytes(sampleMovie({.wideOffsets = true}));
  auto source = AtomMovie::fromBytes(sampleMovie());
  ASSERT_TRUE(destination && source);
  ASSERT_TRUE(destination->insertTrackCopy(*source, 0));
  AtomMovie again = reread(*destination, folder / "wide.mov");
  // The first track's offsets are still a 64-bit co64 table after the insertion, and the samples
  // of both tracks read back.
  EXPECT_NE(again.atoms()[1].descendant(
                {fourcc("trak"), fourcc("mdia"), fourcc("minf"), fourcc("stbl"), fourcc("co64")}),
            nullptr);
  EXPECT_EQ((*again.trackSamples(0))[1], text("BBBBB"));
  EXPECT_EQ((*again.trackSamples(1))[1], text("BBBBB"));
}

TEST(QuickTimeEdit, SaveReplacesTheFileAndLeavesNothingBeside) {
  TempFolder folder;
  const auto file = folder / "movie.mov";
  // An unrelated file already at that path has to be replaced completely.
  writeFile(file, text("an older file of the same name"));
  auto movie = AtomMovie::fromBytes(sampleMovie());
  ASSERT_TRUE(movie);
  ASSERT_TRUE(movie->save(file));
  EXPECT_EQ(readFile<Bytes>(file), sampleMovie());
  // Only the target is left in the folder: no temporary or backup file remains beside it.
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"movie.mov"});
  // Saving into a missing folder fails, and the check below shows the earlier file is unchanged.
  EXPECT_FALSE(movie->save(folder / "no such folder" / "movie.mov"));
  EXPECT_EQ(readFile<Bytes>(file), sampleMovie());
}

// The test still with comment segments after its start marker: a valid JPEG of `extra` more bytes.
Bytes paddedStill(std::size_t extra) {
  const Bytes still = readFile<Bytes>(stillImage());
  // The first two bytes are the JPEG start marker, and the padding goes right after them.
  Bytes padded(still.begin(), still.begin() + 2);
  for (std::size_t left = extra; left > 0;) {
    // Each part stays at 60000 bytes or less, so part + 2 fits in the 16-bit segment length, which
    // counts its own two bytes. For example, an extra of 204800 gives three parts of 60000 and one
    // of 24800.
    const std::size_t part = std::min<std::size_t>(left, 60000);
    padded = padded + Bytes{0xFF, 0xFE} + be16(std::uint16_t(part + 2)) + Bytes(part, 'c');
    left -= part;
  }
  return padded + Bytes(still.begin() + 2, still.end());
}

TEST(QuickTimeEditableMovie, CreatedOverAnOldMovieKeepsItUntilTheNewOneIsWhole) {
  TempFolder folder;
  // About 200 KiB of padding makes the still much larger than the room left on the small disk.
  writeFile(folder / "cell.jpg", paddedStill(200 * 1024));
  auto still = EditableMovie::openStillImage(folder / "cell.jpg");
  ASSERT_TRUE(still) << still.error().message;

  // Room enough for an empty movie, not for the new one.
  SmallDisk disk(1 << 20);
  KELVORY_REQUIRE_MOUNTED(disk);
  const auto poster = disk / "clip_KVR.mov";
  writeFile(poster, sampleMovie());
  disk.fill(8 * 1024);

  // Creating over the existing movie must not replace it yet, because the new movie may never be
  // completed.
  auto created = EditableMovie::create(poster);
  ASSERT_TRUE(created) << created.error().message;
  created->setSaveOnClose(true);
  ASSERT_TRUE(created->appendMovieSegment(*still, 0, still->duration(), false));
  // Closing writes the movie because save-on-close is set, and the write fails for lack of space.
  // The error keeps the system's message.
  const Status closed = created->close();
  ASSERT_FALSE(closed);
  EXPECT_NE(closed.error().message.find("No space left on device"), std::string::npos)
      << closed.error().message;
  // After the failed write, the old movie's bytes are intact and no partial file is left beside
  // it.
  EXPECT_EQ(readFile<Bytes>(poster), sampleMovie());
  EXPECT_EQ(entries(disk.path()), std::vector<std::string>{"clip_KVR.mov"});
}

TEST(QuickTimeEditableMovie, CreatedWhereNoFileIsIsAnEmptyMovieAtOnce) {
  TempFolder folder;
  auto created = EditableMovie::create(folder / "new.mov");
  ASSERT_TRUE(created) << created.error().message;
  // Where no file exists, create writes an empty movie at once, readable with no tracks.
  auto onDisk = AtomMovie::open(folder / "new.mov");
  ASSERT_TRUE(onDisk) << onDisk.error().message;
  EXPECT_EQ(onDisk->trackCount(), 0);
  // The folder must exist: create fails there instead of making it.
  EXPECT_FALSE(EditableMovie::create(folder / "no such folder" / "new.mov"));
}

TEST(QuickTimeEditableMovie, StillImageIsOneJpegFrame) {
  auto still = EditableMovie::openStillImage(stillImage());
  ASSERT_TRUE(still) << still.error().message;
  const AtomMovie &movie = still->movie();
  ASSERT_EQ(movie.trackCount(), 1);
  EXPECT_EQ(movie.handlerType(0), fourcc("vide"));
  EXPECT_EQ(movie.trackHeader(0).width, 64);
  EXPECT_EQ(movie.trackHeader(0).height, 48);
  // The still lasts one second.
  EXPECT_DOUBLE_EQ(still->duration(), 1.0);
  auto samples = movie.trackSamples(0);
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->size(), 1u);
  // The single sample is the whole JPEG file, unchanged.
  EXPECT_EQ((*samples)[0], readFile<Bytes>(stillImage()));
  const Atom *stsd = movie.atoms()[1].descendant(
      {fourcc("trak"), fourcc("mdia"), fourcc("minf"), fourcc("stbl"), fourcc("stsd")});
  const Bytes entry = SampleDescriptions::parse(stsd->payload)->entries.at(0);
  // The entry is the 86-byte video sample description; in that standard layout the width and
  // height sit at byte offsets 32 and 34.
  ASSERT_EQ(entry.size(), 86u);
  EXPECT_EQ(SampleDescriptions::format(entry), fourcc("jpeg"));
  EXPECT_EQ(readU16(entry.data() + 32), 64);
  EXPECT_EQ(readU16(entry.data() + 34), 48);
}

TEST(QuickTimeEditableMovie, RefusesWhatIsNoJpeg) {
  TempFolder folder;
  writeFile(folder / "picture.jpg", text("\x89PNG\r\n\x1a\n not a jpeg"));
  auto still = EditableMovie::openStillImage(folder / "picture.jpg");
  ASSERT_FALSE(still);
  EXPECT_EQ(still.error().kind, ErrorKind::Unsupported) << still.error().message;
  // rfind starting at position 0 works as a starts-with test: the message must begin with the
  // file's path and ": ".
  EXPECT_EQ(still.error().message.rfind((folder / "picture.jpg").string() + ": ", 0), 0u)
      << still.error().message;
  auto missing = EditableMovie::openStillImage(folder / "missing.jpg");
  ASSERT_FALSE(missing);
  // A missing file is an Io error, not Unsupported, so callers can tell the two apart.
  EXPECT_EQ(missing.error().kind, ErrorKind::Io) << missing.error().message;
}

TEST(QuickTimeEditableMovie, PosterIsWrittenWhenReleased) {
  TempFolder folder;
  const auto posterFile = folder / "clip_KVR.mov";
  std::vector<double> progress;
  ASSERT_NO_FATAL_FAILURE(makePoster(
      posterFile,
      [&](EditableMovie &poster) {
        // The handler is set before the segment is appended, so it sees that append's progress,
        // which must end at exactly 1.0.
        poster.setProgressHandler([&](double f) { progress.push_back(f); });
      },
      [&] {
        EXPECT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1.0);
        // Until the poster is released, the file is the empty movie made at creation.
        EXPECT_EQ(AtomMovie::open(posterFile)->trackCount(), 0);
      }));
  auto poster = AtomMovie::open(posterFile);
  ASSERT_TRUE(poster) << poster.error().message;
  ASSERT_EQ(poster->trackCount(), 1);
  // The still's one second becomes 600 units, so the poster's movie time scale is 600.
  EXPECT_EQ(poster->duration(), 600u);
  EXPECT_EQ((*poster->trackSamples(0))[0], readFile<Bytes>(stillImage()));
}

TEST(QuickTimeEditableMovie, SecondSegmentStartsWhereTheFirstEnded) {
  TempFolder folder;
  auto still = EditableMovie::openStillImage(stillImage());
  auto movie = EditableMovie::create(folder / "two.mov");
  ASSERT_TRUE(still && movie);
  ASSERT_TRUE(movie->appendMovieSegment(*still, 0, 1.0, false));
  ASSERT_TRUE(movie->appendMovieSegment(*still, 0, 0.5, false));
  EXPECT_DOUBLE_EQ(movie->duration(), 1.5);
  // The second segment has a track of its own.
  const Atom *second = movie->movie().atoms()[1].childrenOfType(fourcc("trak"))[1];
  const auto edits = EditList::parse(second->descendant({fourcc("edts"), fourcc("elst")})->payload);
  ASSERT_EQ(edits->entries.size(), 2u);
  // The track opens with an empty edit (media time -1) of 600, the first segment's one second, so
  // its media starts where the first ended; then 300 units play for the half second.
  EXPECT_EQ(edits->entries[0].mediaTime, -1);
  EXPECT_EQ(edits->entries[0].trackDuration, 600u);
  EXPECT_EQ(edits->entries[1].trackDuration, 300u);
  // Without SaveOnClose nothing is written at release.
  ASSERT_TRUE(movie->close());
  // The file is still the empty movie written by create.
  EXPECT_EQ(AtomMovie::open(folder / "two.mov")->trackCount(), 0);
}

// The plugin calls that add a sprite track, on a real poster and a real template: the library's
// side of them. The export's own step is run by the poster tests of the export.
TEST(QuickTimeVantel, SpriteTrackCallsOnAPoster) {
  TempFolder folder;
  const auto posterFile = folder / "clip_KVR.mov";
  ASSERT_NO_FATAL_FAILURE(makePoster(posterFile));
  VantelMovie movie(posterFile, false);
  VantelMovie sprite(wiredTemplate("url_int"), false);
  ASSERT_TRUE(movie.isOpen() && sprite.isOpen());
  VantelGraphicsContext gc;
  VantelRect cell;
  cell.width = 320;
  cell.height = 256;
  // The poster takes the template's duration, which the written file must show.
  movie.setQtDuration(sprite.qtDuration());
  gc.srcBounds = sprite.qtTrack(sprite.qtTracksCount() - 1).qtBounds();
  gc.dstBounds = cell;
  VantelTrack last = sprite.qtTrack(sprite.qtTracksCount() - 1);
  // The template's last track is mapped from its own bounds onto the 320 by 256 cell. The insert
  // copies these display properties, while the template file keeps 320 by 240 because the sprite
  // is never flushed.
  last.qtDisplayProperties(gc);
  // The poster has no url_int track before the insert, so the name checked later must come from
  // the copied track.
  for (int i = 0; i < movie.qtTracksCount(); ++i)
    ASSERT_NE(movie.qtTrack(i).qtTrackName(), "url_int");
  // The inserted track becomes the last one, which the next three calls address.
  movie.qtInsertTrack(sprite.qtTrack(0), std::nullopt, true);
  movie.qtTrack(movie.qtTracksCount() - 1).setQtTrackLayer(-100);
  movie.qtTrack(movie.qtTracksCount() - 1).setQtTrackName(sprite.qtTrack(0).qtTrackName());
  movie.qtTrack(movie.qtTracksCount() - 1).setEnabled(true);
  // Only the flush writes the edits to the poster file.
  movie.qtFlush();
  EXPECT_FALSE(movie.lastError().has_value()) << movie.lastError()->message;

  auto written = AtomMovie::open(posterFile);
  ASSERT_TRUE(written) << written.error().message;
  ASSERT_EQ(written->trackCount(), 2);
  EXPECT_EQ(written->handlerType(1), fourcc("sprt"));
  EXPECT_EQ(written->trackName(1), "url_int");
  EXPECT_EQ(written->trackHeader(1).layer, -100);
  EXPECT_TRUE(written->trackHeader(1).flags & TrackHeader::kEnabled);
  EXPECT_EQ(written->trackBounds(1), (Rect{0, 0, 320, 256}));
  EXPECT_EQ(written->duration(), std::uint64_t(sprite.qtDuration()));
  // The template file itself is not written back.
  auto original = AtomMovie::open(wiredTemplate("url_int"));
  EXPECT_EQ(original->trackBounds(0), (Rect{0, 0, 320, 240}));
  EXPECT_EQ(*written->trackSamples(1), *original->trackSamples(0));
  EXPECT_EQ((*written->trackSamples(0))[0], readFile<Bytes>(stillImage()));
}

TEST(QuickTimeVantel, MissingThingsDoNothingAndAreReported) {
  TempFolder folder;
  // Opening a missing file leaves the movie closed, with the error kept in lastError.
  VantelMovie missing(folder / "none.mov", false);
  EXPECT_FALSE(missing.isOpen());
  ASSERT_TRUE(missing.lastError().has_value());
  EXPECT_EQ(missing.qtTracksCount(), 0);
  EXPECT_EQ(missing.qtDuration(), 0);
  // Index -1 gives an invalid track, and the calls on it below do nothing.
  VantelTrack nothing = missing.qtTrack(-1);
  EXPECT_FALSE(nothing.isValid());
  nothing.setQtTrackName("x");
  nothing.setEnabled(true);
  nothing.qtDisplayProperties({});
  EXPECT_EQ(nothing.qtBounds(), VantelRect{});
  missing.qtFlush();
  // Flushing a movie that never opened creates no file.
  EXPECT_FALSE(std::filesystem::exists(folder / "none.mov"));

  VantelMovie created(folder / "new.mov", true);
  ASSERT_TRUE(created.isOpen());
  EXPECT_EQ(created.qtTracksCount(), 0);
  // An empty created movie has no track 0, so the insert reports an error and adds nothing.
  created.qtInsertTrack(created.qtTrack(0), std::nullopt, true);
  EXPECT_TRUE(created.lastError().has_value());
  EXPECT_EQ(created.qtTracksCount(), 0);
}

TEST(QuickTimeVantel, InsertingFromTheSameMovie) {
  TempFolder folder;
  writeFile(folder / "self.mov", sampleMovie());
  VantelMovie movie(folder / "self.mov", false);
  // The track is copied from the movie into itself; after the flush both tracks hold the same
  // samples.
  movie.qtInsertTrack(movie.qtTrack(0), std::nullopt, true);
  movie.qtFlush();
  EXPECT_FALSE(movie.lastError().has_value());
  auto again = AtomMovie::open(folder / "self.mov");
  ASSERT_EQ(again->trackCount(), 2);
  EXPECT_EQ(*again->trackSamples(0), *again->trackSamples(1));
}

} // namespace
} // namespace kelvory::quicktime
