// Tracks added to a movie: copied from another movie, made from samples, or a stretch of another
// movie appended after this one's end.
#include "quicktime/atommovie.h"

#include "quicktime/movieatoms.h"
#include "quicktime/sampletables.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kelvory::quicktime {

using namespace detail;

namespace {

// The tables of a new track whose samples all lie in one chunk, and that chunk's bytes.
struct SampleTables {
  Bytes media;
  std::vector<std::uint32_t> sizes;
  TimeToSample stts;
  std::vector<std::uint32_t> syncSamples; // numbered from 1
  std::uint64_t mediaDuration = 0;
};

SampleTables tabulateSamples(const std::vector<NewTrack::Sample> &samples) {
  SampleTables tables;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const NewTrack::Sample &s = samples[i];
    appendBytes(tables.media, s.data);
    tables.sizes.push_back(std::uint32_t(s.data.size()));
    TimeToSample &stts = tables.stts;
    if (!stts.entries.empty() && stts.entries.back().duration == s.duration)
      ++stts.entries.back().count;
    else
      stts.entries.push_back({1, s.duration});
    if (s.sync)
      tables.syncSamples.push_back(std::uint32_t(i + 1));
    tables.mediaDuration += s.duration;
  }
  return tables;
}

// One size for every sample when they share a non-zero one, else each sample's own.
SampleSizes sampleSizes(const std::vector<std::uint32_t> &sizes) {
  SampleSizes stsz;
  const bool uniform = !sizes.empty() && std::all_of(sizes.begin(), sizes.end(),
                                                     [&](auto s) { return s == sizes[0]; });
  if (uniform && sizes[0] != 0) {
    stsz.uniformSize = sizes[0];
    stsz.count = std::uint32_t(sizes.size());
  } else {
    stsz.sizes = sizes;
  }
  return stsz;
}

// The 'stbl' of a track with one description and all its samples in the chunk at chunkOffset
// (none for a track without samples).
Atom sampleTableAtom(const Bytes &sampleDescription, const SampleTables &tables,
                     std::optional<std::uint64_t> chunkOffset) {
  const std::size_t sampleCount = tables.sizes.size();
  std::vector<Atom> children;
  SampleDescriptions stsd;
  stsd.entries.push_back(sampleDescription);
  children.push_back(Atom::leaf(fourcc("stsd"), stsd.serialize()));
  children.push_back(Atom::leaf(fourcc("stts"), tables.stts.serialize()));
  // Without a sync sample table every sample is a sync sample.
  if (tables.syncSamples.size() != sampleCount) {
    Bytes stss;
    appendU32(stss, 0);
    appendU32(stss, std::uint32_t(tables.syncSamples.size()));
    for (std::uint32_t n : tables.syncSamples)
      appendU32(stss, n);
    children.push_back(Atom::leaf(fourcc("stss"), std::move(stss)));
  }
  SampleToChunk stsc;
  if (sampleCount > 0)
    stsc.entries.push_back({1, std::uint32_t(sampleCount), 1});
  children.push_back(Atom::leaf(fourcc("stsc"), stsc.serialize()));
  children.push_back(Atom::leaf(fourcc("stsz"), sampleSizes(tables.sizes).serialize()));
  ChunkOffsets stco;
  if (chunkOffset)
    stco.offsets.push_back(*chunkOffset);
  stco.wide = stco.needsWide();
  children.push_back(Atom::leaf(stco.type(), stco.serialize()));
  return Atom::box(kStbl, std::move(children));
}

// The media type's own header: 'vmhd' for video, the base media header 'gmhd' for the rest.
Atom mediaTypeHeaderAtom(FourCC handler) {
  if (handler == fourcc("vide")) {
    Bytes vmhd;
    appendU32(vmhd, 0x00000001); // "no lean ahead", always set
    appendU16(vmhd, 0x0040);     // dither copy
    appendZeros(vmhd, 6);
    return Atom::leaf(fourcc("vmhd"), std::move(vmhd));
  }
  Bytes gmin;
  appendU32(gmin, 0);
  appendU16(gmin, 0x0040);
  for (int i = 0; i < 3; ++i)
    appendU16(gmin, 0x8000);
  appendU16(gmin, 0); // balance
  appendU16(gmin, 0);
  return Atom::box(fourcc("gmhd"), {Atom::leaf(fourcc("gmin"), std::move(gmin))});
}

// The 'mdia' of a new track: its header, its handler, and the media information around the
// sample table, with the media kept in the movie file itself.
Atom mediaAtom(const NewTrack &track, std::uint64_t mediaDuration, Atom sampleTable) {
  std::vector<Atom> minf;
  minf.push_back(mediaTypeHeaderAtom(track.handler));
  minf.push_back(Atom::leaf(fourcc("hdlr"), HandlerReference::make(fourcc("dhlr"), fourcc("alis"),
                                                                   "Alias Data Handler")));
  minf.push_back(
      Atom::box(fourcc("dinf"), {Atom::leaf(fourcc("dref"), DataReferences::makeSelfReference())}));
  minf.push_back(std::move(sampleTable));
  if (track.mediaProperties)
    minf.push_back(Atom::leaf(fourcc("code"), *track.mediaProperties));

  std::vector<Atom> mdia;
  mdia.push_back(
      Atom::leaf(fourcc("mdhd"), MediaHeader::make(track.mediaTimeScale, mediaDuration)));
  mdia.push_back(Atom::leaf(
      fourcc("hdlr"), HandlerReference::make(fourcc("mhlr"), track.handler, track.handlerName)));
  mdia.push_back(Atom::box(kMinf, std::move(minf)));
  return Atom::box(kMdia, std::move(mdia));
}

// The 'trak' of a new track: enabled and used everywhere, one edit playing all its media, and
// its name, if it has one, in its user data.
Atom trackAtom(const NewTrack &track, std::uint32_t trackId, std::uint64_t trackDuration,
               Atom media) {
  TrackHeader tkhd;
  tkhd.flags = TrackHeader::kEnabled | TrackHeader::kInMovie | TrackHeader::kInPreview |
               TrackHeader::kInPoster;
  tkhd.trackId = trackId;
  tkhd.duration = trackDuration;
  tkhd.layer = track.layer;
  tkhd.width = track.width;
  tkhd.height = track.height;

  EditList elst;
  elst.entries.push_back({trackDuration, 0, 0x10000});

  std::vector<Atom> children;
  children.push_back(Atom::leaf(fourcc("tkhd"), TrackHeader::make(tkhd, 0)));
  children.push_back(Atom::box(fourcc("edts"), {Atom::leaf(fourcc("elst"), elst.serialize())}));
  children.push_back(std::move(media));
  if (!track.name.empty())
    children.push_back(
        Atom::box(kUdta, {Atom::leaf(kName, Bytes(track.name.begin(), track.name.end()))}));
  return Atom::box(kTrak, std::move(children));
}

} // namespace

std::uint64_t rescaleDuration(std::uint64_t duration, std::uint32_t from, std::uint32_t to) {
  if (from == 0)
    return duration;
  const unsigned __int128 scaled =
      (static_cast<unsigned __int128>(duration) * to + from / 2) / from;
  return scaled > UINT64_MAX ? UINT64_MAX : std::uint64_t(scaled);
}

std::uint64_t AtomMovie::appendMediaData(Bytes data) {
  Atom mdat = Atom::leaf(fourcc("mdat"), std::move(data));
  const std::uint64_t header = mdat.headerSize();
  mdat.origin = AtomOrigin{layoutEnd_, header, mdat.totalSize()};
  layoutEnd_ += mdat.totalSize();
  atoms_.push_back(std::move(mdat));
  return atoms_.back().origin->offset + header;
}

std::uint32_t AtomMovie::takeTrackId() {
  std::uint32_t highest = 0;
  for (const Atom *trak : tracks())
    highest = std::max(
        highest, parsedOrDie(TrackHeader::parse(trak->child(fourcc("tkhd"))->payload)).trackId);
  MovieHeader header = movieHeader();
  std::uint32_t id = std::max(header.nextTrackId, highest + 1);
  if (id == 0)
    id = highest + 1;
  header.nextTrackId = id + 1;
  storeMovieHeader(header);
  return id;
}

int AtomMovie::appendTrack(Atom trak, std::uint64_t duration) {
  Atom &movieAtom = *moov();
  auto last = std::find_if(movieAtom.children.rbegin(), movieAtom.children.rend(),
                           [](const Atom &a) { return a.type == kTrak; });
  const auto position =
      last == movieAtom.children.rend() ? movieAtom.children.begin() + 1 : last.base();
  movieAtom.children.insert(position, std::move(trak));

  MovieHeader movie = movieHeader();
  movie.duration = std::max(movie.duration, duration);
  storeMovieHeader(movie);
  return trackCount() - 1;
}

Result<int> AtomMovie::insertTrackCopy(const AtomMovie &from, int index) {
  if (index < 0 || index >= from.trackCount())
    return fail(ErrorKind::BadRequest, "no track " + std::to_string(index) + " to copy");
  Atom copy = from.track(index);
  copy.origin.reset();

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
      auto found = chunkSpans(stsc, stsz, offsets);
      if (!found)
        return found.error();
      spans = std::move(*found);
    } else if (!offsets.offsets.empty()) {
      return fail(ErrorKind::Missing,
                  "the track has chunks but no sample sizes or sample-to-chunk table");
    }
    std::uint64_t total = 0;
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
      positions.push_back(media.size());
      appendBytes(media, *bytes);
    }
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
  TrackHeader header = parsedOrDie(TrackHeader::parse(copy.child(fourcc("tkhd"))->payload));
  header.duration = rescaleDuration(header.duration, fromScale, toScale);
  if (Atom *elst = copy.descendant({fourcc("edts"), fourcc("elst")})) {
    auto list = parsedOrDie(EditList::parse(elst->payload));
    for (EditList::Entry &e : list.entries)
      e.trackDuration = rescaleDuration(e.trackDuration, fromScale, toScale);
    elst->payload = list.serialize();
  }
  header.trackId = takeTrackId();
  header.store(copy.child(fourcc("tkhd"))->payload);

  return appendTrack(std::move(copy), header.duration);
}

int AtomMovie::addTrack(const NewTrack &track) {
  SampleTables tables = tabulateSamples(track.samples);
  const std::uint64_t trackDuration =
      rescaleDuration(tables.mediaDuration, track.mediaTimeScale, timeScale());
  std::optional<std::uint64_t> chunkOffset;
  if (!track.samples.empty())
    chunkOffset = appendMediaData(std::move(tables.media));
  Atom media = mediaAtom(track, tables.mediaDuration,
                         sampleTableAtom(track.sampleDescription, tables, chunkOffset));
  return appendTrack(trackAtom(track, takeTrackId(), trackDuration, std::move(media)),
                     trackDuration);
}

Status AtomMovie::appendSegment(const AtomMovie &from, double position, double length,
                                const ProgressCallback &progress) {
  if (!(position >= 0) || !(length >= 0))
    return fail(ErrorKind::BadRequest,
                "a segment needs a position and a length of zero or more seconds");
  const std::uint64_t start = duration();
  const std::uint64_t segment = std::uint64_t(std::llround(length * timeScale()));
  const int count = from.trackCount();
  for (int i = 0; i < count; ++i) {
    if (progress)
      progress(double(i) / count);
    auto added = insertTrackCopy(from, i);
    if (!added)
      return added.error();
    // The copy plays the chosen stretch of its media, starting where this movie ended.
    const MediaHeader media = from.mediaHeader(i);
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
    if (start > 0)
      edits.entries.push_back({start, -1, 0x10000});
    edits.entries.push_back({segment, mediaStart, 0x10000});
    Atom &trak = track(*added);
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
  setDuration(std::max(start, start + segment));
  if (progress)
    progress(1.0);
  return {};
}

} // namespace kelvory::quicktime
