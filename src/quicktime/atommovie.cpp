// A movie read and edited in place: its headers, track names, bounds and samples.
#include "quicktime/atommovie.h"

#include "quicktime/movieatoms.h"
#include "quicktime/sampletables.h"

#include <algorithm>
#include <cmath>

namespace kelvory::quicktime {

using namespace detail;

// Returns the first top-level 'moov' parsed as a container. Most accessors below dereference this
// without a null check, relying on load's validate or on create having provided one.
Atom *AtomMovie::moov() {
  for (Atom &atom : atoms_)
    if (atom.type == kMoov && atom.container)
      return &atom;
  return nullptr;
}

const Atom *AtomMovie::moov() const { return const_cast<AtomMovie *>(this)->moov(); }

std::vector<Atom *> AtomMovie::tracks() { return moov()->childrenOfType(kTrak); }

std::vector<const Atom *> AtomMovie::tracks() const { return moov()->childrenOfType(kTrak); }

// at throws std::out_of_range for an index outside the track list instead of reading past it.
Atom &AtomMovie::track(int index) { return *tracks().at(std::size_t(index)); }

const Atom &AtomMovie::track(int index) const { return *tracks().at(std::size_t(index)); }

MovieHeader AtomMovie::movieHeader() const {
  return parsedOrDie(MovieHeader::parse(moov()->child(fourcc("mvhd"))->payload));
}

void AtomMovie::storeMovieHeader(const MovieHeader &header) {
  header.store(moov()->child(fourcc("mvhd"))->payload);
}

std::uint32_t AtomMovie::timeScale() const { return movieHeader().timeScale; }

std::uint64_t AtomMovie::duration() const { return movieHeader().duration; }

void AtomMovie::setDuration(std::uint64_t duration) {
  MovieHeader header = movieHeader();
  header.duration = duration;
  storeMovieHeader(header);
}

int AtomMovie::trackCount() const { return int(tracks().size()); }

TrackHeader AtomMovie::trackHeader(int index) const {
  return parsedOrDie(TrackHeader::parse(track(index).child(fourcc("tkhd"))->payload));
}

void AtomMovie::setTrackHeader(int index, const TrackHeader &header) {
  header.store(track(index).child(fourcc("tkhd"))->payload);
}

MediaHeader AtomMovie::mediaHeader(int index) const {
  return parsedOrDie(MediaHeader::parse(track(index).descendant({kMdia, fourcc("mdhd")})->payload));
}

FourCC AtomMovie::handlerType(int index) const {
  return parsedOrDie(
             HandlerReference::parse(track(index).descendant({kMdia, fourcc("hdlr")})->payload))
      .subtype;
}

// Maps the four corners of the width-by-height rectangle through the matrix and keeps their
// extremes, so a flip or rotation still yields a positive size. Example: for a 320x240 track whose
// matrix halves and moves by (10, 20), corners span x 10..170 and y 20..140, giving {10, 20, 160,
// 120}.
Rect AtomMovie::trackBounds(int index) const {
  const TrackHeader header = trackHeader(index);
  const double xs[] = {0, header.width};
  const double ys[] = {0, header.height};
  double left = 0, top = 0, right = 0, bottom = 0;
  bool first = true;
  for (double x : xs) {
    for (double y : ys) {
      double mx = 0, my = 0;
      header.matrix.map(x, y, mx, my);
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
  // Right and bottom are rounded before the size is taken, so both edges land on whole pixels.
  return {left, top, std::round(right) - left, std::round(bottom) - top};
}

// Returns the payload bytes unconverted; a missing 'udta' or 'name' gives an empty string.
std::string AtomMovie::trackName(int index) const {
  const Atom *name = track(index).descendant({kUdta, kName});
  if (!name)
    return {};
  return std::string(name->payload.begin(), name->payload.end());
}

// udta is taken from the vector after push_back, because the push may move the children. A new
// name item goes first in the user data, and an existing one is overwritten.
Status AtomMovie::setTrackName(int index, const std::string &name) {
  Atom &trak = track(index);
  Atom *udta = trak.child(kUdta);
  if (!udta) {
    trak.children.push_back(Atom::box(kUdta));
    udta = &trak.children.back();
  }
  // A 'udta' held as raw payload rather than children cannot take an item, so the track is left
  // unchanged.
  if (!udta->container)
    return fail(ErrorKind::Malformed, "the track's user data is damaged; its name is left alone");
  Bytes text(name.begin(), name.end());
  if (Atom *item = udta->child(kName))
    item->payload = std::move(text);
  else
    udta->children.insert(udta->children.begin(), Atom::leaf(kName, std::move(text)));
  return {};
}

// The negated comparisons also reject NaN. Example: mapping {10,10,100,50} onto {0,0,200,100}
// gives scale 2 on both axes and translation (-20, -20).
Status AtomMovie::mapTrack(int index, const Rect &source, const Rect &destination) {
  if (!(source.width > 0) || !(source.height > 0))
    return fail(ErrorKind::BadRequest, "cannot map from an empty rectangle");
  TrackHeader header = trackHeader(index);
  const double sx = destination.width / source.width;
  const double sy = destination.height / source.height;
  // Converts to 16.16, clamping so huge factors saturate instead of overflowing the cast; 1.5
  // becomes 98304.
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

// Finds the top-level atom from the source file whose payload holds all of [offset, offset +
// length), in the source file's layout. Comparing length with end - offset avoids wrapping on a
// huge length.
Result<Bytes> AtomMovie::readMedia(std::uint64_t offset, std::uint64_t length) const {
  for (const Atom &atom : atoms_) {
    if (!atom.origin)
      continue;
    const std::uint64_t start = atom.origin->offset + atom.origin->headerSize;
    const std::uint64_t end = atom.origin->offset + atom.origin->totalSize;
    if (offset < start || offset > end || length > end - offset)
      continue;
    const std::uint64_t within = offset - start;
    // Stored media is read at the same distance into its stored range. A length longer than the
    // whole source stops the search with the failure below instead of allocating.
    if (atom.stored) {
      if (length > source_->size())
        break;
      Bytes bytes(std::size_t(length), 0);
      if (auto r = source_->read(atom.stored->offset + within, bytes); !r)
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

// A track lacking a sample table, 'stsc', 'stsz' or chunk offsets yields an empty list, not an
// error. Each chunk span is read and cut by consecutive 'stsz' sizes, with one counter running
// across all chunks.
Result<std::vector<Bytes>> AtomMovie::trackSamples(int index) const {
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

} // namespace kelvory::quicktime
