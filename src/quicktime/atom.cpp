/*
 * Models QuickTime atoms as a tree of Atom values, reads them from memory or from a ByteSource,
 * and writes them back. All reading goes through readAtomHeader, which checks each size field
 * against the bytes that hold the atom. parseAtoms descends into container types.
 * readTopLevelAtoms reads a file's top level and leaves media bodies and oversized bodies in the
 * source as stored ranges. Sizes for writing are worked out by payloadSize and headerSize from the
 * children and payload, not taken from origin, so an edited tree is written with matching headers.
 */
#include "quicktime/atom.h"

#include <algorithm>
#include <array>

namespace kelvory::quicktime {

Atom Atom::leaf(FourCC type, Bytes payload) {
  Atom atom;
  atom.type = type;
  atom.payload = std::move(payload);
  return atom;
}

Atom Atom::box(FourCC type, std::vector<Atom> children) {
  Atom atom;
  atom.type = type;
  atom.container = true;
  atom.children = std::move(children);
  return atom;
}

// A container's size is the total size of its children plus its trailer. A leaf counts its stored
// range when its body was left in the source, and its in-memory payload otherwise.
std::uint64_t Atom::payloadSize() const {
  if (container) {
    std::uint64_t size = trailer.size();
    for (const Atom &c : children)
      size += c.totalSize();
    return size;
  }
  return stored ? stored->length : payload.size();
}

std::uint64_t Atom::headerSize() const {
  if (sizeField == SizeField::Extended)
    return 16;
  // A compact atom takes a 16-byte header once 8 plus its payload passes 0xFFFFFFFF. A payload of
  // 0xFFFFFFF8 bytes is the first that does: 0xFFFFFFF8 + 8 = 0x100000000.
  if (sizeField == SizeField::Compact && payloadSize() + 8 > 0xFFFFFFFFull)
    return 16;
  return 8;
}

Atom *Atom::child(FourCC childType) {
  // Returns the first child of that type; later children of the same type are reached through
  // childrenOfType.
  for (Atom &c : children)
    if (c.type == childType)
      return &c;
  return nullptr;
}

const Atom *Atom::child(FourCC childType) const {
  // The const overload reuses the mutable search; nothing is modified through the cast.
  return const_cast<Atom *>(this)->child(childType);
}

Atom *Atom::descendant(std::initializer_list<FourCC> path) {
  Atom *at = this;
  // Each step looks among the children of the atom reached so far; an empty path returns this atom
  // itself.
  for (FourCC step : path) {
    at = at->child(step);
    if (!at)
      return nullptr;
  }
  return at;
}

const Atom *Atom::descendant(std::initializer_list<FourCC> path) const {
  return const_cast<Atom *>(this)->descendant(path);
}

std::vector<Atom *> Atom::childrenOfType(FourCC childType) {
  std::vector<Atom *> found;
  for (Atom &c : children)
    if (c.type == childType)
      found.push_back(&c);
  return found;
}

std::vector<const Atom *> Atom::childrenOfType(FourCC childType) const {
  std::vector<const Atom *> found;
  for (const Atom &c : children)
    if (c.type == childType)
      found.push_back(&c);
  return found;
}

bool isContainerType(FourCC type) {
  // Atoms of these types are parsed into children instead of being kept as payload bytes.
  static constexpr std::array kContainers = {
      fourcc("moov"), fourcc("trak"), fourcc("mdia"), fourcc("minf"),
      fourcc("stbl"), fourcc("edts"), fourcc("dinf"), fourcc("udta"),
      fourcc("gmhd"), fourcc("tref"), fourcc("clip"), fourcc("matt"),
  };
  return std::find(kContainers.begin(), kContainers.end(), type) != kContainers.end();
}

namespace {

std::string where(FourCC type, std::uint64_t offset) {
  return "'" + fourccText(type) + "' atom at offset " + std::to_string(offset);
}

// A 'udta' holds user items whose layout some writers bend; when it does not parse as atoms it is
// kept whole rather than rejecting the movie.
bool keepsRawWhenDamaged(FourCC type) { return type == fourcc("udta"); }

// Where an atom's payload starts and how far the atom runs.
struct AtomHeader {
  FourCC type = 0;
  Atom::SizeField sizeField = Atom::SizeField::Compact;
  std::uint64_t headerSize = 8;
  std::uint64_t totalSize = 0;
};

// The one reading of an atom's size field, for the atoms of a file and the atoms inside another
// alike. remain counts the bytes from offset to the end of what holds the atom; fetch(at, into)
// fills into with the header's bytes from at on, so that a file is read only as far as the header
// goes. A size of 0 runs to the end of what holds the atom.
template <typename Fetch>
Result<AtomHeader> readAtomHeader(const Fetch &fetch, std::uint64_t offset, std::uint64_t remain) {
  // remain bounds every fetch. At least 8 bytes are checked before the first fetch and 16 before
  // the second, so fetch never reads past what holds the atom.
  if (remain < 8)
    return fail(ErrorKind::Truncated, "truncated atom header at offset " + std::to_string(offset));
  std::array<std::uint8_t, 16> head{};
  if (auto r = fetch(0, std::span(head).first(8)); !r)
    return r.error();
  AtomHeader header;
  header.type = readU32(head.data() + 4);
  std::uint64_t size = readU32(head.data());
  // A size of 0 takes all the remaining bytes: with 500 bytes left at the offset, totalSize is
  // 500.
  if (size == 0) {
    size = remain;
    header.sizeField = Atom::SizeField::ToEnd;
  } else if (size == 1) {
    if (remain < 16)
      return fail(ErrorKind::Truncated, "truncated 64-bit size of " + where(header.type, offset));
    if (auto r = fetch(8, std::span(head).subspan(8, 8)); !r)
      return r.error();
    size = readU64(head.data() + 8);
    header.headerSize = 16;
    header.sizeField = Atom::SizeField::Extended;
  }
  // This also keeps totalSize - headerSize in the callers from wrapping below zero. A size of 4,
  // or an extended size of 12, is rejected here.
  if (size < header.headerSize)
    return fail(ErrorKind::Malformed, "size " + std::to_string(size) +
                                          " smaller than the header of " +
                                          where(header.type, offset));
  if (size > remain)
    return fail(ErrorKind::Truncated, "size " + std::to_string(size) + " of " +
                                          where(header.type, offset) + " exceeds the " +
                                          std::to_string(remain) + " bytes that remain");
  header.totalSize = size;
  return header;
}

} // namespace

Result<ParsedAtoms> parseAtoms(ByteView bytes, std::uint64_t baseOffset, int depth) {
  // Bounds the recursion through nested containers and reports it as TooDeep.
  if (depth > kMaxAtomDepth)
    return fail(ErrorKind::TooDeep, "atoms nested deeper than " + std::to_string(kMaxAtomDepth) +
                                        " levels at offset " + std::to_string(baseOffset));
  ParsedAtoms parsed;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t remain = bytes.size() - pos;
    const std::uint8_t *p = bytes.data() + pos;
    const std::uint64_t offset = baseOffset + pos;
    // Inside a parent, a zero size ends the list instead of running to the parent's end, so
    // readAtomHeader's ToEnd case is reached only from readTopLevelAtoms.
    if (remain < 8 || readU32(p) == 0) {
      // Not an atom: a terminator or padding at the end of the parent.
      parsed.tail.assign(p, p + remain);
      break;
    }
    const auto fromMemory = [p](std::size_t at, std::span<std::uint8_t> into) {
      std::copy_n(p + at, into.size(), into.begin());
      // Always succeeds, because readAtomHeader has checked remain before each fetch.
      return Status{};
    };
    auto header = readAtomHeader(fromMemory, offset, remain);
    if (!header)
      return header.error();
    Atom atom;
    atom.type = header->type;
    atom.sizeField = header->sizeField;
    atom.origin = AtomOrigin{offset, header->headerSize, header->totalSize};
    // The header has been checked against remain, so body lies wholly inside bytes.
    const ByteView body = bytes.subspan(pos + header->headerSize,
                                        std::size_t(header->totalSize - header->headerSize));
    if (isContainerType(atom.type)) {
      auto children = parseAtoms(body, offset + header->headerSize, depth + 1);
      if (children) {
        atom.container = true;
        atom.children = std::move(children->atoms);
        atom.trailer = std::move(children->tail);
      } else if (keepsRawWhenDamaged(atom.type) && children.error().kind != ErrorKind::TooDeep) {
        atom.payload.assign(body.begin(), body.end());
      } else {
        return children.error();
      }
    } else {
      atom.payload.assign(body.begin(), body.end());
    }
    parsed.atoms.push_back(std::move(atom));
    pos += std::size_t(header->totalSize);
  }
  return parsed;
}

// Reads each header from the source, and then either the body or nothing. The bodies of 'mdat',
// 'free', 'skip' and 'wide', and of leaves larger than kMaxInMemoryAtom, stay in the source as
// stored ranges.
Result<std::vector<Atom>> readTopLevelAtoms(const ByteSource &source) {
  std::vector<Atom> atoms;
  const std::uint64_t fileSize = source.size();
  std::uint64_t pos = 0;
  while (pos < fileSize) {
    const auto fromFile = [&source, pos](std::uint64_t at, std::span<std::uint8_t> into) {
      return source.read(pos + at, into);
    };
    auto header = readAtomHeader(fromFile, pos, fileSize - pos);
    if (!header)
      return header.error();
    Atom atom;
    atom.type = header->type;
    atom.sizeField = header->sizeField;
    atom.origin = AtomOrigin{pos, header->headerSize, header->totalSize};
    const std::uint64_t bodyStart = pos + header->headerSize;
    const std::uint64_t bodySize = header->totalSize - header->headerSize;
    const bool isMedia = atom.type == fourcc("mdat") || atom.type == fourcc("free") ||
                         atom.type == fourcc("skip") || atom.type == fourcc("wide");
    // A container too large to hold in memory is refused, because its children can only be parsed
    // from memory.
    if (isMedia || (!isContainerType(atom.type) && bodySize > kMaxInMemoryAtom)) {
      atom.stored = StoredRange{bodyStart, bodySize};
    } else if (bodySize > kMaxInMemoryAtom) {
      return fail(ErrorKind::Unsupported, where(atom.type, pos) + " is too large to edit (" +
                                              std::to_string(bodySize) + " bytes)");
    } else {
      Bytes body(static_cast<std::size_t>(bodySize));
      if (auto r = source.read(bodyStart, body); !r)
        return r.error();
      if (isContainerType(atom.type)) {
        // Children of a top-level atom start at depth 1, so the depth limit counts the top level
        // as level 0.
        auto children = parseAtoms(body, bodyStart, 1);
        if (!children)
          return children.error();
        atom.container = true;
        atom.children = std::move(children->atoms);
        atom.trailer = std::move(children->tail);
      } else {
        atom.payload = std::move(body);
      }
    }
    atoms.push_back(std::move(atom));
    // With a ToEnd size, totalSize is the rest of the file, so the loop ends after this atom.
    pos += header->totalSize;
  }
  return atoms;
}

void serializeAtomHeader(const Atom &atom, Bytes &out) {
  const std::uint64_t total = atom.totalSize();
  // A 16-byte header writes the marker 1, then the type, then the 64-bit total.
  if (atom.headerSize() == 16) {
    appendU32(out, 1);
    appendU32(out, atom.type);
    appendU64(out, total);
  } else {
    // A ToEnd atom is written with size 0 again, so a reader still runs it to the end of its
    // parent.
    appendU32(out, atom.sizeField == Atom::SizeField::ToEnd ? 0 : std::uint32_t(total));
    appendU32(out, atom.type);
  }
}

void serializeAtom(const Atom &atom, Bytes &out) {
  serializeAtomHeader(atom, out);
  // Children are written in order and then the trailer, so a parsed container keeps its closing
  // padding.
  if (atom.container) {
    for (const Atom &c : atom.children)
      serializeAtom(c, out);
    appendBytes(out, atom.trailer);
  } else {
    appendBytes(out, atom.payload);
  }
}

} // namespace kelvory::quicktime
