/*
 * Holds a QuickTime movie as a tree of atoms read from a byte source. Callers can inspect and edit
 * headers, names and track placement, copy tracks from other movies or build new ones, and write
 * the tree back out. Atoms with a stored location keep their bytes in m_source, which readMedia
 * and write read on demand. m_layoutEnd marks where the next appended 'mdat' sits in the layout
 * that atom origins describe, so offsets written for new media agree with that layout. validate()
 * runs on load, and the accessors unwrap the header parses it already checked. save() writes a
 * temporary file, renames it over the target and reloads the result.
 */
#include "quicktime/movie.h"

#include "quicktime/sampletables.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvory::quicktime {
namespace {

constexpr FourCC kMoov = fourcc("moov");
constexpr FourCC kTrak = fourcc("trak");
constexpr FourCC kMdia = fourcc("mdia");
constexpr FourCC kMinf = fourcc("minf");
constexpr FourCC kStbl = fourcc("stbl");
constexpr FourCC kUdta = fourcc("udta");
constexpr FourCC kName = fourcc("name");

Atom *sampleTable(Atom &trak) { return trak.descendant({kMdia, kMinf, kStbl}); }

const Atom *sampleTable(const Atom &trak) { return trak.descendant({kMdia, kMinf, kStbl}); }

// Prefers the 32-bit 'stco' table and falls back to 'co64' when it is absent.
Atom *chunkOffsetAtom(Atom &stbl) {
  Atom *atom = stbl.child(fourcc("stco"));
  return atom ? atom : stbl.child(fourcc("co64"));
}

// const_cast only reuses the non-const lookup; nothing is modified through it.
const Atom *chunkOffsetAtom(const Atom &stbl) { return chunkOffsetAtom(const_cast<Atom &>(stbl)); }

// Scales a duration between time scales, rounding to the nearest unit without overflow.
std::uint64_t rescale(std::uint64_t value, std::uint32_t to, std::uint32_t from) {
  // A source scale of zero would divide by zero, so the value passes through unchanged.
  if (from == 0)
    return value;
  // The 128-bit product cannot overflow, and adding from/2 rounds to the nearest unit; e.g. 1001
  // units rescaled from 30000 to 600 gives (600600 + 15000) / 30000 = 20.
  const unsigned __int128 scaled = (static_cast<unsigned __int128>(value) * to + from / 2) / from;
  // Results wider than 64 bits clamp to UINT64_MAX instead of wrapping.
  return scaled > UINT64_MAX ? UINT64_MAX : std::uint64_t(scaled);
}

template <typename T> T parsedOrDie(Result<T> result) {
  // Reached only for atoms validate() accepted when the movie was read or built.
  return std::move(result).value();
}

} // namespace

Result<Movie> Movie::open(const std::filesystem::path &path) {
  auto source = ByteSource::openFile(path);
  if (!source)
    return source.error();
  auto movie = load(*source);
  if (!movie)
    return withContext(path.string() + ": ", movie.error());
  movie->m_path = path;
  return movie;
}

Result<Movie> Movie::fromBytes(Bytes bytes) {
  return load(ByteSource::fromBytes(std::move(bytes)));
}

Result<Movie> Movie::load(std::shared_ptr<const ByteSource> source) {
  auto atoms = readTopLevelAtoms(*source);
  if (!atoms)
    return atoms.error();
  Movie movie;
  movie.m_atoms = std::move(*atoms);
  movie.m_source = std::move(source);
  // Media appended later is laid out after the source's last byte, so new 'mdat' offsets never
  // fall inside existing atoms.
  movie.m_layoutEnd = movie.m_source->size();
  if (auto valid = movie.validate(); !valid)
    return valid.error();
  return movie;
}

// Builds an 'ftyp' with brand 'qt  ', a fixed version word and one compatible brand, plus a 'moov'
// holding only a movie header. The source is empty, so no atom has stored bytes to read.
Movie Movie::create(std::uint32_t timeScale) {
  Movie movie;
  Bytes ftyp;
  appendU32(ftyp, fourcc("qt  "));
  appendU32(ftyp, 0x20050300);
  appendU32(ftyp, fourcc("qt  "));
  movie.m_atoms.push_back(Atom::leaf(fourcc("ftyp"), std::move(ftyp)));
  movie.m_atoms.push_back(
      Atom::box(kMoov, {Atom::leaf(fourcc("mvhd"), MovieHeader::make(timeScale, 0, 1))}));
  movie.m_source = ByteSource::fromBytes({});
  return movie;
}

// Parses every header and table that the accessors later unwrap with parsedOrDie, so those unwraps
// hold for a loaded movie. The first failure is returned prefixed with "track N: ". Tracks without
// a sample table are passed over, and so are optional tables that are absent.
Status Movie::validate() const {
  const Atom *movieAtom = moov();
  if (!movieAtom)
    return fail(ErrorKind::Missing, "no movie atom ('moov')");
  const Atom *mvhd = movieAtom->child(fourcc("mvhd"));
  if (!mvhd)
    return fail(ErrorKind::Missing, "no movie header ('mvhd')");
  auto header = MovieHeader::parse(mvhd->payload);
  if (!header)
    return header.error();
  if (header->timeScale == 0)
    return fail(ErrorKind::Malformed, "the movie's time scale is 0");
  int index = 0;
  for (const Atom *trak : tracks()) {
    const std::string which = "track " + std::to_string(index++) + ": ";
    const Atom *tkhd = trak->child(fourcc("tkhd"));
    if (!tkhd)
      return fail(ErrorKind::Missing, which + "no track header");
    if (auto r = TrackHeader::parse(tkhd->payload); !r)
      return withContext(which, r.error());
    const Atom *mdhd = trak->descendant({kMdia, fourcc("mdhd")});
    if (!mdhd)
      return fail(ErrorKind::Missing, which + "no media header");
    if (auto r = MediaHeader::parse(mdhd->payload); !r)
      return withContext(which, r.error());
    const Atom *hdlr = trak->descendant({kMdia, fourcc("hdlr")});
    if (!hdlr)
      return fail(ErrorKind::Missing, which + "no media handler");
    if (auto r = HandlerReference::parse(hdlr->payload); !r)
      return withContext(which, r.error());
    if (const Atom *elst = trak->descendant({fourcc("edts"), fourcc("elst")}))
      if (auto r = EditList::parse(elst->payload); !r)
        return withContext(which, r.error());
    if (const Atom *dref = trak->descendant({kMdia, kMinf, fourcc("dinf"), fourcc("dref")}))
      if (auto r = DataReferences::parse(dref->payload); !r)
        return withContext(which, r.error());
    const Atom *stbl = sampleTable(*trak);
    if (!stbl)
      continue;
    const Atom *stsd = stbl->child(fourcc("stsd"));
    const Atom *stts = stbl->child(fourcc("stts"));
    const Atom *stsc = stbl->child(fourcc("stsc"));
    const Atom *stsz = stbl->child(fourcc("stsz"));
    const Atom *offsets = chunkOffsetAtom(*stbl);
    if (stsd)
      if (auto r = SampleDescriptions::parse(stsd->payload); !r)
        return withContext(which, r.error());
    if (stts)
      if (auto r = TimeToSample::parse(stts->payload); !r)
        return withContext(which, r.error());
    if (stsc)
      if (auto r = SampleToChunk::parse(stsc->payload); !r)
        return withContext(which, r.error());
    if (stsz)
      if (auto r = SampleSizes::parse(stsz->payload); !r)
        return withContext(which, r.error());
    if (offsets)
      if (auto r = ChunkOffsets::parse(offsets->type, offsets->payload); !r)
        return withContext(which, r.error());
  }
  return {};
}

// Returns the first top-level 'moov' that is a container; a leaf atom of that type is skipped.
Atom *Movie::moov() {
  for (Atom &atom : m_atoms)
    if (atom.type == kMoov && atom.container)
      return &atom;
  return nullptr;
}

const Atom *Movie::moov() const { return const_cast<Movie *>(this)->moov(); }

// moov() is dereferenced without a check, so this needs a movie that passed validate() or came
// from create().
std::vector<Atom *> Movie::tracks() { return moov()->childrenOfType(kTrak); }

std::vector<const Atom *> Movie::tracks() const { return moov()->childrenOfType(kTrak); }

// at() throws std::out_of_range for an index outside 0 to trackCount() - 1.
Atom &Movie::track(int index) { return *tracks().at(std::size_t(index)); }

const Atom &Movie::track(int index) const { return *tracks().at(std::size_t(index)); }

MovieHeader Movie::movieHeader() const {
  return parsedOrDie(MovieHeader::parse(moov()->child(fourcc("mvhd"))->payload));
}

void Movie::storeMovieHeader(const MovieHeader &header) {
  header.store(moov()->child(fourcc("mvhd"))->payload);
}

std::uint32_t Movie::timeScale() const { return movieHeader().timeScale; }

std::uint64_t Movie::duration() const { return movieHeader().duration; }

// Parses the header, changes one field and stores it back in place in the 'mvhd' payload.
void Movie::setDuration(std::uint64_t duration) {
  MovieHeader header = movieHeader();
  header.duration = duration;
  storeMovieHeader(header);
}

int Movie::trackCount() const { return int(tracks().size()); }

TrackHeader Movie::trackHeader(int index) const {
  return parsedOrDie(TrackHeader::parse(track(index).child(fourcc("tkhd"))->payload));
}

void Movie::setTrackHeader(int index, const TrackHeader &header) {
  header.store(track(index).child(fourcc("tkhd"))->payload);
}

MediaHeader Movie::mediaHeader(int index) const {
  return parsedOrDie(MediaHeader::parse(track(index).descendant({kMdia, fourcc("mdhd")})->payload));
}

FourCC Movie::handlerType(int index) const {
  return parsedOrDie(
             HandlerReference::parse(track(index).descendant({kMdia, fourcc("hdlr")})->payload))
      .subtype;
}

// Maps the four corners of the width-by-height box through the track matrix and takes their
// extremes, so a rotated or flipped track gets the box that encloses it.
Rect Movie::trackBounds(int index) const {
  const TrackHeader header = trackHeader(index);
  const double xs[] = {0, header.width};
  const double ys[] = {0, header.height};
  double left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (double x : xs) {
    for (double y : ys) {
      double mx = 0, my = 0;
      header.matrix.map(x, y, mx, my);
      // The first corner seeds all four extremes; without it, the starting zeros would force the
      // bounds to include the origin.
      if (first) {
        left = right = mx;
        top = bottom = my;
        first = false;
      }
      left = std::min(left, mx);
      right = std::max(right, mx);
      top = std::min(top, my);
      bottom = std::max(bottom, my);
    }
  }
  // Bounds are whole pixels, as QuickTime's rectangles are; 16.16 scale factors are seldom exact.
  left = std::round(left);
  top = std::round(top);
  // Width and height use the rounded right and bottom minus the rounded left and top; e.g. left
  // 9.6 and right 329.7 give left 10 and width 330 - 10 = 320.
  return {left, top, std::round(right) - left, std::round(bottom) - top};
}

std::string Movie::trackName(int index) const {
  const Atom *name = track(index).descendant({kUdta, kName});
  if (!name)
    return {};
  // The payload is taken as raw bytes. A track with no user data or no name gives an empty string.
  return std::string(name->payload.begin(), name->payload.end());
}

// Creates 'udta' when the track has none, but refuses an existing 'udta' that was read as a leaf.
// An existing 'name' is overwritten in place; a new one goes first among the user data.
Status Movie::setTrackName(int index, const std::string &name) {
  Atom &trak = track(index);
  Atom *udta = trak.child(kUdta);
  if (!udta) {
    trak.children.push_back(Atom::box(kUdta));
    udta = &trak.children.back();
  }
  if (!udta->container)
    return fail(ErrorKind::Malformed, "the track's user data is damaged; its name is left alone");
  Bytes text(name.begin(), name.end());
  if (Atom *item = udta->child(kName))
    item->payload = std::move(text);
  else
    udta->children.insert(udta->children.begin(), Atom::leaf(kName, std::move(text)));
  return {};
}

// Replaces the whole matrix with a scale and translation that carries source onto destination, so
// any rotation is dropped; e.g. (0,0,320,240) onto (10,20,640,480) gives sx = sy = 2 and
// translation (10,20).
Status Movie::mapTrack(int index, const Rect &source, const Rect &destination) {
  // The negated comparisons also reject NaN sizes.
  if (!(source.width > 0) || !(source.height > 0))
    return fail(ErrorKind::BadRequest, "cannot map from an empty rectangle");
  TrackHeader header = trackHeader(index);
  const double sx = destination.width / source.width;
  const double sy = destination.height / source.height;
  // Converts to 16.16 fixed point, clamped to the int32 range; e.g. 2.0 becomes 131072.
  const auto fixed = [](double v) {
    const double scaled = std::round(v * 65536.0);
    return std::int32_t(std::clamp(scaled, -2147483648.0, 2147483647.0));
  };
  header.matrix = Matrix::identity();
  header.matrix.values[0] = fixed(sx);
  header.matrix.values[4] = fixed(sy);
  header.matrix.values[6] = fixed(destination.left - source.left * sx);
  header.matrix.values[7] = fixed(destination.top - source.top * sy);
  setTrackHeader(index, header);
  return {};
}

// Offsets are positions in the layout given by the atom origins. Returns the bytes of the first
// top-level atom whose original payload range holds the whole request, read from the source for a
// stored atom or copied from the payload for an in-memory leaf. Atoms without an origin are
// skipped.
Result<Bytes> Movie::readMedia(std::uint64_t offset, std::uint64_t length) const {
  for (const Atom &atom : m_atoms) {
    if (!atom.origin)
      continue;
    const std::uint64_t start = atom.origin->offset + atom.origin->headerSize;
    const std::uint64_t end = atom.origin->offset + atom.origin->totalSize;
    // offset <= end is checked before end - offset, so the subtraction cannot wrap; a range that
    // ends exactly at the atom's end is accepted.
    if (offset < start || offset > end || length > end - offset)
      continue;
    const std::uint64_t within = offset - start;
    if (atom.stored) {
      if (length > m_source->size())
        break;
      Bytes bytes(std::size_t(length), 0);
      if (auto r = m_source->read(atom.stored->offset + within, bytes); !r)
        return r.error();
      return bytes;
    }
    if (!atom.container)
      return Bytes(atom.payload.begin() + std::ptrdiff_t(within),
                   atom.payload.begin() + std::ptrdiff_t(within + length));
  }
  return fail(ErrorKind::Malformed, "a chunk of " + std::to_string(length) + " bytes at offset " +
                                        std::to_string(offset) +
                                        " lies outside the movie's media data");
}

// Reads each chunk span computed from the sample-to-chunk, size and offset tables, then splits the
// chunk into samples by walking the size table in order. The sample counter carries across chunk
// boundaries. A track that lacks any of the three tables yields an empty list, not an error.
Result<std::vector<Bytes>> Movie::trackSamples(int index) const {
  const Atom *stbl = sampleTable(track(index));
  std::vector<Bytes> samples;
  if (!stbl || !stbl->child(fourcc("stsc")) || !stbl->child(fourcc("stsz")) ||
      !chunkOffsetAtom(*stbl))
    return samples;
  const auto stsc = parsedOrDie(SampleToChunk::parse(stbl->child(fourcc("stsc"))->payload));
  const auto stsz = parsedOrDie(SampleSizes::parse(stbl->child(fourcc("stsz"))->payload));
  const Atom *offsetAtom = chunkOffsetAtom(*stbl);
  const auto offsets = parsedOrDie(ChunkOffsets::parse(offsetAtom->type, offsetAtom->payload));
  auto spans = chunkSpans(stsc, stsz, offsets);
  if (!spans)
    return spans.error();
  std::uint32_t sample = 0;
  for (const ChunkSpan &span : *spans) {
    auto chunk = readMedia(span.offset, span.length);
    if (!chunk)
      return chunk.error();
    std::uint64_t pos = 0;
    while (pos < chunk->size()) {
      const std::uint32_t size = stsz.sizeOf(sample++);
      samples.emplace_back(chunk->begin() + std::ptrdiff_t(pos),
                           chunk->begin() + std::ptrdiff_t(pos + size));
      pos += size;
    }
  }
  return samples;
}

// Places a new 'mdat' at m_layoutEnd and moves m_layoutEnd past it. The return value is where the
// data starts; e.g. with m_layoutEnd at 1000 and an 8-byte header, the data starts at 1008.
std::uint64_t Movie::appendMediaData(Bytes data) {
  Atom mdat = Atom::leaf(fourcc("mdat"), std::move(data));
  const std::uint64_t header = mdat.headerSize();
  mdat.origin = AtomOrigin{m_layoutEnd, header, mdat.totalSize()};
  m_layoutEnd += mdat.totalSize();
  m_atoms.push_back(std::move(mdat));
  return m_atoms.back().origin->offset + header;
}

// The new ID is above every existing track's ID and at least the header's next-track ID, and the
// header's next ID becomes the one after it; e.g. next 5 with highest track 7 gives 8 and stores
// 9.
std::uint32_t Movie::takeTrackId() {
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

// Copies a whole track tree from another movie and moves its media into one new 'mdat' here. The
// copy loses its track references, has its durations rescaled to this movie's time scale, gets a
// fresh track ID and is inserted after the last existing track. Tracks with any data reference
// outside their own file are refused.
Result<int> Movie::insertTrackCopy(const Movie &from, int index) {
  if (index < 0 || index >= from.trackCount())
    return fail(ErrorKind::BadRequest, "no track " + std::to_string(index) + " to copy");
  Atom copy = from.track(index);
  // The origin is cleared so that no lookup takes the copy for an atom at its source movie's file
  // position.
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
      if (total > from.m_layoutEnd)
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
      // positions holds each chunk's start in the new buffer, and offsets become base + position;
      // e.g. chunks of 100 and 50 bytes with a base of 2008 get 2008 and 2108.
      positions.push_back(media.size());
      appendBytes(media, *bytes);
    }
    // When there are no chunks, no 'mdat' is added.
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
  header.duration = rescale(header.duration, toScale, fromScale);
  if (Atom *elst = copy.descendant({fourcc("edts"), fourcc("elst")})) {
    auto list = parsedOrDie(EditList::parse(elst->payload));
    for (EditList::Entry &e : list.entries)
      e.trackDuration = rescale(e.trackDuration, toScale, fromScale);
    elst->payload = list.serialize();
  }
  header.trackId = takeTrackId();
  header.store(copy.child(fourcc("tkhd"))->payload);

  // The copy goes right after the last 'trak', or after the first child of 'moov' when there is no
  // track yet.
  Atom &movieAtom = *moov();
  auto last = std::find_if(movieAtom.children.rbegin(), movieAtom.children.rend(),
                           [](const Atom &a) { return a.type == kTrak; });
  const auto position =
      last == movieAtom.children.rend() ? movieAtom.children.begin() + 1 : last.base();
  movieAtom.children.insert(position, std::move(copy));

  MovieHeader movie = movieHeader();
  // The movie's duration grows to cover the new track but never shrinks.
  movie.duration = std::max(movie.duration, header.duration);
  storeMovieHeader(movie);
  return trackCount() - 1;
}

// Builds a complete track from samples held in memory. All the sample data becomes one chunk in
// one new 'mdat'. The track also gets timing, size and sync tables, media and handler headers, and
// an edit list that plays the whole media from its start.
int Movie::addTrack(const NewTrack &track) {
  Bytes media;
  std::vector<std::uint32_t> sizes;
  TimeToSample stts;
  std::vector<std::uint32_t> syncSamples;
  std::uint64_t mediaDuration = 0;
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    const NewTrack::Sample &s = track.samples[i];
    appendBytes(media, s.data);
    sizes.push_back(std::uint32_t(s.data.size()));
    // Runs of equal durations share one time-to-sample entry; durations 10, 10, 20 give the
    // entries (2, 10) and (1, 20).
    if (!stts.entries.empty() && stts.entries.back().duration == s.duration)
      ++stts.entries.back().count;
    else
      stts.entries.push_back({1, s.duration});
    if (s.sync)
      syncSamples.push_back(std::uint32_t(i + 1));
    mediaDuration += s.duration;
  }
  const std::uint64_t trackDuration = rescale(mediaDuration, timeScale(), track.mediaTimeScale);

  std::vector<Atom> stblChildren;
  SampleDescriptions stsd;
  stsd.entries.push_back(track.sampleDescription);
  stblChildren.push_back(Atom::leaf(fourcc("stsd"), stsd.serialize()));
  stblChildren.push_back(Atom::leaf(fourcc("stts"), stts.serialize()));
  // A sync table is written only when some sample is not a sync sample; with no table, every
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
  if (!track.samples.empty())
    stsc.entries.push_back({1, std::uint32_t(track.samples.size()), 1});
  stblChildren.push_back(Atom::leaf(fourcc("stsc"), stsc.serialize()));
  SampleSizes stsz;
  const bool uniform = !sizes.empty() && std::all_of(sizes.begin(), sizes.end(),
                                                     [&](auto s) { return s == sizes[0]; });
  // One shared size is stored only when all sizes are equal and nonzero, because a shared size of
  // zero means the sizes are listed one by one.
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
  // The offset table uses 64-bit entries only when the offset needs them.
  stco.wide = stco.needsWide();
  stblChildren.push_back(Atom::leaf(stco.type(), stco.serialize()));

  std::vector<Atom> minfChildren;
  // Video tracks get a video media header; any other handler gets a generic 'gmhd'.
  if (track.handler == fourcc("vide")) {
    Bytes vmhd;
    appendU32(vmhd, 0x00000001); // "no lean ahead", always set
    appendU16(vmhd, 0x0040);     // dither copy
    appendZeros(vmhd, 6);
    minfChildren.push_back(Atom::leaf(fourcc("vmhd"), std::move(vmhd)));
  } else {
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
  minfChildren.push_back(
      Atom::box(fourcc("dinf"), {Atom::leaf(fourcc("dref"), DataReferences::makeSelfReference())}));
  minfChildren.push_back(Atom::box(kStbl, std::move(stblChildren)));
  if (track.mediaProperties)
    minfChildren.push_back(Atom::leaf(fourcc("code"), *track.mediaProperties));

  std::vector<Atom> mdiaChildren;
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
  // The single edit plays trackDuration movie units from media time 0 at rate 1.0, written in
  // 16.16 fixed point as 0x10000.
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

// Adds a copy of every track of another movie. Each copy's edit list waits out this movie's
// current duration with an empty edit, then plays length seconds of media starting at position
// seconds, shifted by the source track's first non-empty edit. E.g. with a movie scale of 600 and
// a media scale of 1000, appending 2 s from 1 s onto 3000 units gives the edits (3000, -1) and
// (1200, 1000).
Status Movie::appendSegment(const Movie &from, double position, double length,
                            const ProgressCallback &progress) {
  // The negated comparisons also reject NaN.
  if (!(position >= 0) || !(length >= 0))
    return fail(ErrorKind::BadRequest,
                "a segment needs a position and a length of zero or more seconds");
  const std::uint64_t start = duration();
  const std::uint64_t segment = std::uint64_t(std::llround(length * timeScale()));
  const int count = from.trackCount();
  for (int i = 0; i < count; ++i) {
    // Progress reports the fraction of tracks started, and then 1.0 when all are done.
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
    // A media time of -1 marks an empty edit, which shows nothing for the first start units.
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
  // max keeps start if start + segment wraps past 64 bits. This also overwrites the duration that
  // insertTrackCopy set.
  setDuration(std::max(start, start + segment));
  if (progress)
    progress(1.0);
  return {};
}

// Works on a copy of the top-level atoms, so the movie itself is unchanged, and top stays index
// for index with m_atoms. Chunk offsets are rewritten for where each atom will land, then bytes go
// to sink in file order. Stored atoms are streamed from the source.
Status Movie::write(const Sink &sink) const {
  std::vector<Atom> top = m_atoms;
  // A size-0 atom runs to the end of the file, so only the last one may keep that form.
  for (std::size_t i = 0; i + 1 < top.size(); ++i)
    if (top[i].sizeField == Atom::SizeField::ToEnd)
      top[i].sizeField = Atom::SizeField::Compact;

  // Offsets moved by a growing 'moov' may need 64 bits, which grows 'moov' again: settle first.
  for (int pass = 0; pass < 4; ++pass) {
    std::vector<std::uint64_t> placed;
    std::uint64_t at = 0;
    for (const Atom &atom : top) {
      placed.push_back(at);
      at += atom.totalSize();
    }
    // Maps an offset from the old layout to the new one by keeping its distance from the start of
    // its atom's payload; e.g. an 'mdat' read at 5000 with an 8-byte header and now placed at 3000
    // moves offset 5100 to 3000 + 8 + 92 = 3100.
    const auto relocate = [&](std::uint64_t offset) {
      for (std::size_t i = 0; i < top.size(); ++i) {
        const auto &origin = m_atoms[i].origin;
        if (!origin)
          continue;
        const std::uint64_t start = origin->offset + origin->headerSize;
        if (offset >= start && offset <= origin->offset + origin->totalSize)
          return placed[i] + top[i].headerSize() + (offset - start);
      }
      return offset; // points at no atom we know: nothing sensible to move it to
    };
    bool grew = false;
    for (std::size_t i = 0; i < top.size(); ++i) {
      // Only the movie atom in use was checked on reading; any other is kept as it is.
      if (&m_atoms[i] != moov())
        continue;
      for (std::size_t t = 0; t < top[i].children.size(); ++t) {
        Atom &trak = top[i].children[t];
        if (trak.type != kTrak)
          continue;
        Atom *stbl = sampleTable(trak);
        Atom *offsetAtom = stbl ? chunkOffsetAtom(*stbl) : nullptr;
        if (!offsetAtom)
          continue;
        // Offsets are always taken from the original tables, not from the previous pass, so every
        // pass relocates from the layout the atoms were read in.
        const Atom *original = chunkOffsetAtom(*sampleTable(m_atoms[i].children[t]));
        auto parsed = ChunkOffsets::parse(original->type, original->payload);
        if (!parsed)
          continue;
        ChunkOffsets table = std::move(*parsed);
        for (std::uint64_t &offset : table.offsets)
          offset = relocate(offset);
        // Switching to 'co64' widens each entry from 4 to 8 bytes, which grows 'moov' and pushes
        // later atoms further, so another pass follows. A table made wide in one pass stays wide
        // in the next.
        if (!table.wide && (offsetAtom->type == fourcc("co64") || table.needsWide())) {
          table.wide = true;
          grew = grew || offsetAtom->type != fourcc("co64");
        }
        offsetAtom->type = table.type();
        offsetAtom->payload = table.serialize();
      }
    }
    if (!grew)
      break;
  }

  for (const Atom &atom : top) {
    // Atoms without stored data are serialized whole from memory.
    if (!atom.stored) {
      Bytes bytes;
      serializeAtom(atom, bytes);
      if (auto r = sink(bytes); !r)
        return r;
      continue;
    }
    Bytes head;
    serializeAtomHeader(atom, head);
    if (auto r = sink(head); !r)
      return r;
    Bytes buffer;
    std::uint64_t done = 0;
    while (done < atom.stored->length) {
      // Each read is capped at 1 << 20 bytes, so at most 1 MiB is buffered at a time.
      buffer.resize(std::size_t(std::min<std::uint64_t>(atom.stored->length - done, 1 << 20)));
      if (auto r = m_source->read(atom.stored->offset + done, buffer); !r)
        return r;
      if (auto r = sink(buffer); !r)
        return r;
      done += buffer.size();
    }
  }
  return {};
}

Result<Bytes> Movie::toBytes() const {
  Bytes out;
  auto written = write([&out](ByteView bytes) {
    appendBytes(out, bytes);
    return Status{};
  });
  if (!written)
    return written.error();
  return out;
}

namespace {

// The process's file creation mask, read without umask(), which would change it for every
// thread for a moment.
mode_t creationMask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value after "Umask:" is octal, so base 8 is passed; e.g. "0022" gives 18.
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  // When no Umask line is found, 022 is used, which gives new movie files the mode 0644.
  return 022;
}

} // namespace

// Writes to a hidden temporary file in the target's folder, flushes it to disk, sets the usual
// file permissions, then renames it over path so the target is replaced in one step. On success
// the movie reloads from the new file, so its stored atoms and origins describe that file.
Status Movie::save(const std::filesystem::path &path) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // mkstemp replaces the trailing XXXXXX to make a unique name next to the target, so the rename
  // stays within one folder.
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    return fail(ErrorKind::Io,
                "cannot write beside " + path.string() + ": " + std::strerror(errno));
  const std::filesystem::path temporary = pattern;
  std::FILE *file = fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail(ErrorKind::Io, "cannot write " + temporary.string());
  }
  auto written = write([file](ByteView bytes) -> Status {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      return fail(ErrorKind::Io, std::string("write failed: ") + std::strerror(errno));
    return {};
  });
  // fsync puts the data on disk before the rename makes the file visible under the target's name.
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  // A movie file is an ordinary document: the same permissions a new file would get.
  std::filesystem::permissions(temporary, std::filesystem::perms(0666 & ~creationMask()),
                               std::filesystem::perm_options::replace, error);
  if (!written || !flushed || !closed) {
    std::filesystem::remove(temporary, error);
    // A failure reported by the sink is returned as it came; a flush or close failure gets a
    // general message.
    return written ? fail(ErrorKind::Io, "cannot finish writing " + path.string()) : written;
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return fail(ErrorKind::Io, "cannot replace " + path.string() + ": " + error.message());
  }
  // Reopening checks that the written bytes load and validate, and replaces this movie so later
  // reads come from the new file.
  auto reread = open(path);
  if (!reread)
    return withContext("the written movie does not read back: ", reread.error());
  *this = std::move(*reread);
  return {};
}

} // namespace kelvory::quicktime
