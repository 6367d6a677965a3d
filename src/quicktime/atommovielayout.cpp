// The bytes of a movie as written: every atom where it lands, every chunk offset moved with it.
#include "quicktime/atommovie.h"

#include "quicktime/movieatoms.h"
#include "quicktime/sampletables.h"

#include <algorithm>

namespace kelvory::quicktime {

using namespace detail;

Status AtomMovie::write(const Sink &sink) const {
  std::vector<Atom> top = atoms_;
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
    const auto relocate = [&](std::uint64_t offset) {
      for (std::size_t i = 0; i < top.size(); ++i) {
        const auto &origin = atoms_[i].origin;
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
      if (&atoms_[i] != moov())
        continue;
      for (std::size_t t = 0; t < top[i].children.size(); ++t) {
        Atom &trak = top[i].children[t];
        if (trak.type != kTrak)
          continue;
        Atom *stbl = sampleTable(trak);
        Atom *offsetAtom = stbl ? chunkOffsetAtom(*stbl) : nullptr;
        if (!offsetAtom)
          continue;
        const Atom *original = chunkOffsetAtom(*sampleTable(atoms_[i].children[t]));
        auto parsed = ChunkOffsets::parse(original->type, original->payload);
        if (!parsed)
          continue;
        ChunkOffsets table = std::move(*parsed);
        for (std::uint64_t &offset : table.offsets)
          offset = relocate(offset);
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
      buffer.resize(std::size_t(std::min<std::uint64_t>(atom.stored->length - done, 1 << 20)));
      if (auto r = source_->read(atom.stored->offset + done, buffer); !r)
        return r;
      if (auto r = sink(buffer); !r)
        return r;
      done += buffer.size();
    }
  }
  return {};
}

Result<Bytes> AtomMovie::toBytes() const {
  Bytes out;
  auto written = write([&out](ByteView bytes) {
    appendBytes(out, bytes);
    return Status{};
  });
  if (!written)
    return written.error();
  return out;
}

} // namespace kelvory::quicktime
