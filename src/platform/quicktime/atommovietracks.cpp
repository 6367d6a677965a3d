// Tracks added to a movie: copied from another movie, made from samples, or a stretch of another
// movie appended after this one's end.
#include "quicktime/atommovie.h"

#include "quicktime/movieatoms.h"
#include "quicktime/sampletables.h"

#include <algorithm>
#include <cmath>

namespace kelvory::quicktime {

using namespace detail;

// Converts a duration from one time scale to another, rounding to the nearest tick: 1000 ticks at
// 600 become (1000 × 1000 + 300) / 600 = 1667 at 1000. The product is taken in 128 bits so it
// cannot wrap, and a result past 64 bits is clamped to UINT64_MAX.
std::uint64_t rescaleDuration(std::uint64_t duration, std::uint32_t from, std::uint32_t to) {
  // With no source scale there is nothing to divide by, so the duration is kept as it stands.
  if (from == 0)
    return duration;
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(duration) * to + from / 2) / from;
  return scaled > UINT64_MAX ? UINT64_MAX : std::uint64_t(scaled);
}

// Places the data in a new 'mdat' at the current end of the layout and moves that end past it. It
// returns the offset of the data's first byte, past the atom's header: with the end at 5000 and an
// 8-byte header, 5008. Chunk offsets are set from this value.
std::uint64_t AtomMovie::appendMediaData(Bytes data) {
  Atom mdat = Atom::leaf(fourcc("mdat"), std::move(data));
  const std::uint64_t header = mdat.headerSize();
  mdat.origin = AtomOrigin{layoutEnd_, header, mdat.totalSize()};
  layoutEnd_ += mdat.totalSize();
  atoms_.push_back(std::move(mdat));
  return atoms_.back().origin->offset + header;
}

// Each call uses up an ID, because the movie header's next-ID field is advanced and stored.
std::uint32_t AtomMovie::takeTrackId() {
  std::uint32_t highest = 0;
  for (const Atom *trak : tracks())
    highest = std::max(
        highest, parsedOrDie(TrackHeader::parse(trak->child(fourcc("tkhd"))->payload)).trackId);
  MovieHeader header = movieHeader();
  // The ID is at least one past every track ID in use, even when the stored next ID lags behind.
  // With tracks 1 and 3 and a next ID of 2, the result is 4 and the next ID becomes 5.
  std::uint32_t id = std::max(header.nextTrackId, highest + 1);
  if (id == 0)
    id = highest + 1;
  header.nextTrackId = id + 1;
  storeMovieHeader(header);
  return id;
}

Result<int> AtomMovie::insertTrackCopy(const AtomMovie &from, int index) {
  if (index < 0 || index >= from.trackCount())
    return fail(ErrorKind::BadRequest, "no track " + std::to_string(index) + " to copy");
  Atom copy = from.track(index);
  // The copy is detached from the source's layout; its chunk offsets are rewritten below to point
  // into this movie.
  copy.origin.reset();

  // The copy is refused if any data reference is not a self-reference, because only bytes held in
  // the source movie can be copied.
  if (const Atom *dref = copy.descendant({kMdia, kMinf, fourcc("dinf"), fourcc("dref")})) {
    const auto refs = parsedOrDie(DataReferences::parse(dref->payload));
    for (bool self : refs.selfReference)
      if (!self)
        return fail(
            ErrorKind::Unsupported,
            "the track's media lies in another file; only media kept in the movie file is copied");
  }

  // Media data: every chunk is copied into one new 'mdat' and its offset pointed there.
  if (Atom *stbl = sampleTable(copy); stbl && chunkOffsetAtom(*stbl)) {
    Atom *offsetAtom = chunkOffsetAtom(*stbl);
    auto offsets = parsedOrDie(ChunkOffsets::parse(offsetAtom->type, offsetAtom->payload));
    std::vector<ChunkSpan> spans;
    if (stbl->child(fourcc("stsc")) && stbl->child(fourcc("stsz"))) {
      const auto stsc = parsedOrDie(SampleToChunk::parse(stbl->child(fourcc("stsc"))->payload));
      const auto stsz = parsedOrDie(SampleSizes::parse(stbl->child(fourcc("stsz"))->payload));
      // Each span is one chunk's file offset and byte length, worked out from the sample-to-chunk
      // table and the sample sizes.
      auto found = chunkSpans(stsc, stsz, offsets);
      if (!found)
        return found.error();
      spans = std::move(*found);
    } else if (!offsets.offsets.empty()) {
      return fail(ErrorKind::Missing,
                  "the track has chunks but no sample sizes or sample-to-chunk table");
    }
    std::uint64_t total = 0;
    // The sum is checked after each span, so a damaged table is refused before any of its bytes
    // are read.
    for (const ChunkSpan &span : spans) {
      total += span.length;
      // Chunks may overlap in a damaged table; never copy more than the whole source holds.
      if (total > from.layoutEnd_)
        return fail(ErrorKind::Malformed,
                    "the track's chunks add up to more data than its movie holds");
    }
    Bytes media;
    media.reserve(std::size_t(total));
    std::vector<std::uint64_t> positions;
    for (const ChunkSpan &span : spans) {
      auto bytes = from.readMedia(span.offset, span.length);
      if (!bytes)
        return bytes.error();
      // positions has one entry per span, in chunk order. It records where each chunk starts
      // within the new block.
      positions.push_back(media.size());
      appendBytes(media, *bytes);
    }
    // The chunks are packed back to back: chunks of 100 and 50 bytes with a base of 5008 get
    // offsets 5008 and 5108.
    const std::uint64_t base = spans.empty() ? 0 : appendMediaData(std::move(media));
    for (std::size_t i = 0; i < offsets.offsets.size(); ++i)
      offsets.offsets[i] = base + positions[i];
    offsetAtom->payload = offsets.serialize();
  }

  // Track references name the source movie's track IDs, which mean nothing here.
  std::erase_if(copy.children, [](const Atom &a) { return a.type == fourcc("tref"); });

  // Track durations are kept in the movie's time scale; the media's own scale travels unchanged.
  const std::uint32_t fromScale = from.timeScale();
  const std::uint32_t toScale = timeScale();
  // Only the movie-scale values are rescaled here, the track header duration and each edit's track
  // duration. Media times in the edit list and in 'mdhd' keep the media's own scale.
  TrackHeader header = parsedOrDie(TrackHeader::parse(copy.child(fourcc("tkhd"))->payload));
  header.duration = rescaleDuration(header.duration, fromScale, toScale);
  if (Atom *elst = copy.descendant({fourcc("edts"), fourcc("elst")})) {
    auto list = parsedOrDie(EditList::parse(elst->payload));
    for (EditList::Entry &e : list.entries)
      e.trackDuration = rescaleDuration(e.trackDuration, fromScale, toScale);
    elst->payload = list.serialize();
  }
  // The ID is taken after the 'mdat' has been appended, and it updates this movie's header before
  // the track header is stored.
  header.trackId = takeTrackId();
  header.store(copy.child(fourcc("tkhd"))->payload);

  Atom &movieAtom = *moov();
  auto last = std::find_if(movieAtom.children.rbegin(), movieAtom.children.rend(),
                           [](const Atom &a) { return a.type == kTrak; });
  // The copy goes right after the last existing track. When there is none, it goes after the
  // movie's first child, so it stays last in track order and trackCount() - 1 is its index.
  const auto position =
      last == movieAtom.children.rend() ? movieAtom.children.begin() + 1 : last.base();
  movieAtom.children.insert(position, std::move(copy));

  // The movie grows to cover the copied track but never shrinks.
  MovieHeader movie = movieHeader();
  movie.duration = std::max(movie.duration, header.duration);
  storeMovieHeader(movie);
  return trackCount() - 1;
}

// All samples are written as a single chunk in one new 'mdat'. The sample tables are built to
// describe that one chunk.
int AtomMovie::addTrack(const NewTrack &track) {
  Bytes media;
  std::vector<std::uint32_t> sizes;
  TimeToSample stts;
  std::vector<std::uint32_t> syncSamples;
  std::uint64_t mediaDuration = 0;
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    const NewTrack::Sample &s = track.samples[i];
    appendBytes(media, s.data);
    sizes.push_back(std::uint32_t(s.data.size()));
    // Neighbouring samples with the same duration share one time-to-sample entry: durations 10,
    // 10, 20 give {2 × 10}, {1 × 20}.
    if (!stts.entries.empty() && stts.entries.back().duration == s.duration)
      ++stts.entries.back().count;
    else
      stts.entries.push_back({1, s.duration});
    if (s.sync)
      syncSamples.push_back(std::uint32_t(i + 1));
    mediaDuration += s.duration;
  }
  const std::uint64_t trackDuration =
      rescaleDuration(mediaDuration, track.mediaTimeScale, timeScale());

  std::vector<Atom> stblChildren;
  SampleDescriptions stsd;
  stsd.entries.push_back(track.sampleDescription);
  stblChildren.push_back(Atom::leaf(fourcc("stsd"), stsd.serialize()));
  stblChildren.push_back(Atom::leaf(fourcc("stts"), stts.serialize()));
  // A sync-sample table is written only when some sample is not a sync sample; without one, every
  // sample counts as a sync sample.
  if (syncSamples.size() != track.samples.size()) {
    Bytes stss;
    appendU32(stss, 0);
    appendU32(stss, std::uint32_t(syncSamples.size()));
    for (std::uint32_t n : syncSamples)
      appendU32(stss, n);
    stblChildren.push_back(Atom::leaf(fourcc("stss"), std::move(stss)));
  }
  SampleToChunk stsc;
  // One entry covers everything: chunk 1 holds all samples and uses sample description 1.
  if (!track.samples.empty())
    stsc.entries.push_back({1, std::uint32_t(track.samples.size()), 1});
  stblChildren.push_back(Atom::leaf(fourcc("stsc"), stsc.serialize()));
  SampleSizes stsz;
  const bool uniform = !sizes.empty() && std::all_of(sizes.begin(), sizes.end(),
                                                     [&](auto s) { return s == sizes[0]; });
  // A uniform size of zero would mean a per-sample table follows, so zero-sized samples always get
  // the full table.
  if (uniform && sizes[0] != 0) {
    stsz.uniformSize = sizes[0];
    stsz.count = std::uint32_t(sizes.size());
  } else {
    stsz.sizes = sizes;
  }
  stblChildren.push_back(Atom::leaf(fourcc("stsz"), stsz.serialize()));
  ChunkOffsets stco;
  if (!track.samples.empty())
    stco.offsets.push_back(appendMediaData(std::move(media)));
  // The offset width is chosen from the offset itself, and type() names the atom type that matches
  // that width.
  stco.wide = stco.needsWide();
  stblChildren.push_back(Atom::leaf(stco.type(), stco.serialize()));

  std::vector<Atom> minfChildren;
  if (track.handler == fourcc("vide")) {
    // Video media header fields: flags, graphics mode, then a zero opcolour.
    Bytes vmhd;
    appendU32(vmhd, 0x00000001); // "no lean ahead", always set
    appendU16(vmhd, 0x0040);     // dither copy
    appendZeros(vmhd, 6);
    minfChildren.push_back(Atom::leaf(fourcc("vmhd"), std::move(vmhd)));
  } else {
    // Base media info for handlers other than video: graphics mode, a mid-grey opcolour, balance,
    // and a reserved word.
    Bytes gmin;
    appendU32(gmin, 0);
    appendU16(gmin, 0x0040);
    for (int i = 0; i < 3; ++i)
      appendU16(gmin, 0x8000);
    appendU16(gmin, 0); // balance
    appendU16(gmin, 0);
    minfChildren.push_back(
        Atom::box(fourcc("gmhd"), {Atom::leaf(fourcc("gmin"), std::move(gmin))}));
  }
  minfChildren.push_back(
      Atom::leaf(fourcc("hdlr"),
                 HandlerReference::make(fourcc("dhlr"), fourcc("alis"), "Alias Data Handler")));
  // The self-reference means the media lies in this file, which is what insertTrackCopy later
  // requires of a track it copies.
  minfChildren.push_back(
      Atom::box(fourcc("dinf"), {Atom::leaf(fourcc("dref"), DataReferences::makeSelfReference())}));
  minfChildren.push_back(Atom::box(kStbl, std::move(stblChildren)));
  if (track.mediaProperties)
    minfChildren.push_back(Atom::leaf(fourcc("code"), *track.mediaProperties));

  std::vector<Atom> mdiaChildren;
  // The media header keeps the unscaled sum of the samples' durations in the track's own scale.
  // The track header and edit list use the movie's scale.
  mdiaChildren.push_back(
      Atom::leaf(fourcc("mdhd"), MediaHeader::make(track.mediaTimeScale, mediaDuration)));
  mdiaChildren.push_back(Atom::leaf(
      fourcc("hdlr"), HandlerReference::make(fourcc("mhlr"), track.handler, track.handlerName)));
  mdiaChildren.push_back(Atom::box(kMinf, std::move(minfChildren)));

  TrackHeader tkhd;
  tkhd.flags = TrackHeader::kEnabled | TrackHeader::kInMovie | TrackHeader::kInPreview |
               TrackHeader::kInPoster;
  tkhd.trackId = takeTrackId();
  tkhd.duration = trackDuration;
  tkhd.layer = track.layer;
  tkhd.width = track.width;
  tkhd.height = track.height;

  EditList elst;
  // A single edit plays all of the media from time 0 at rate 0x10000, which is 1.0 in 16.16 fixed
  // point.
  elst.entries.push_back({trackDuration, 0, 0x10000});

  std::vector<Atom> trakChildren;
  trakChildren.push_back(Atom::leaf(fourcc("tkhd"), TrackHeader::make(tkhd, 0)));
  trakChildren.push_back(Atom::box(fourcc("edts"), {Atom::leaf(fourcc("elst"), elst.serialize())}));
  trakChildren.push_back(Atom::box(kMdia, std::move(mdiaChildren)));
  if (!track.name.empty())
    trakChildren.push_back(
        Atom::box(kUdta, {Atom::leaf(kName, Bytes(track.name.begin(), track.name.end()))}));

  Atom &movieAtom = *moov();
  auto last = std::find_if(movieAtom.children.rbegin(), movieAtom.children.rend(),
                           [](const Atom &a) { return a.type == kTrak; });
  const auto position =
      last == movieAtom.children.rend() ? movieAtom.children.begin() + 1 : last.base();
  movieAtom.children.insert(position, Atom::box(kTrak, std::move(trakChildren)));

  MovieHeader movie = movieHeader();
  movie.duration = std::max(movie.duration, trackDuration);
  storeMovieHeader(movie);
  return trackCount() - 1;
}

Status AtomMovie::appendSegment(const AtomMovie &from, double position, double length,
                                const ProgressCallback &progress) {
  // The negated test also rejects NaN, which fails every comparison.
  if (!(position >= 0) || !(length >= 0))
    return fail(ErrorKind::BadRequest,
                "a segment needs a position and a length of zero or more seconds");
  const std::uint64_t start = duration();
  // The length in this movie's ticks: 2.5 seconds at a scale of 600 give 1500.
  const std::uint64_t segment = std::uint64_t(std::llround(length * timeScale()));
  const int count = from.trackCount();
  for (int i = 0; i < count; ++i) {
    // The progress reported before each track is the fraction of tracks already done. With no
    // tracks the loop never runs, so there is no division by zero.
    if (progress)
      progress(double(i) / count);
    auto added = insertTrackCopy(from, i);
    if (!added)
      return added.error();
    // The copy plays the chosen stretch of its media, starting where this movie ended.
    const MediaHeader media = from.mediaHeader(i);
    // The position is measured in the track's media scale, from the media time where the source's
    // first non-empty edit starts. Empty edits have a time of -1 and are skipped. With a position
    // of 1.0 s, a scale of 44100 and a first edit at 1024, the start is 45124.
    std::int64_t mediaStart = std::llround(position * media.timeScale);
    if (const Atom *elst = from.track(i).descendant({fourcc("edts"), fourcc("elst")})) {
      const auto list = parsedOrDie(EditList::parse(elst->payload));
      for (const EditList::Entry &e : list.entries)
        if (e.mediaTime >= 0) {
          mediaStart += e.mediaTime;
          break;
        }
    }
    EditList edits;
    // An empty edit of `start` ticks delays the segment until this movie's old end. At start zero,
    // that edit is left out.
    if (start > 0)
      edits.entries.push_back({start, -1, 0x10000});
    edits.entries.push_back({segment, mediaStart, 0x10000});
    Atom &trak = track(*added);
    // The new list replaces the one insertTrackCopy rescaled. When the copy has no edit list, one
    // is inserted after the track's first child.
    if (Atom *elst = trak.descendant({fourcc("edts"), fourcc("elst")}))
      elst->payload = edits.serialize();
    else
      trak.children.insert(
          trak.children.begin() + 1,
          Atom::box(fourcc("edts"), {Atom::leaf(fourcc("elst"), edits.serialize())}));
    TrackHeader header = trackHeader(*added);
    header.duration = start + segment;
    setTrackHeader(*added, header);
  }
  // The movie's duration is set to where the segment ends, whatever the copied tracks' full
  // lengths raised it to.
  setDuration(std::max(start, start + segment));
  if (progress)
    progress(1.0);
  return {};
}

} // namespace kelvory::quicktime
