#pragma once

#include "quicktime/bytes.h"
#include "quicktime/bytesource.h"
#include "quicktime/fourcc.h"
#include "quicktime/result.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kelvory::quicktime {

// Nesting in real movies stops at about eight levels; anything far deeper is damage or an attack.
inline constexpr int kMaxAtomDepth = 24;
// Atoms other than media data are read into memory; a header atom this large is not a movie we
// edit.
inline constexpr std::uint64_t kMaxInMemoryAtom = 256ull << 20;

// Where an atom sat in the file it was read from (or, for atoms made since, where it would sit if
// appended to that file). Chunk offsets point into this layout until the movie is written.
struct AtomOrigin {
  std::uint64_t offset = 0;
  std::uint64_t headerSize = 0;
  std::uint64_t totalSize = 0;
};

// A run of payload bytes left in the source file (media data).
struct StoredRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

class Atom {
public:
  enum class SizeField { Compact, Extended, ToEnd };

  FourCC type = 0;
  SizeField sizeField = SizeField::Compact;
  bool container = false;
  Bytes payload;
  std::optional<StoredRange> stored;
  std::vector<Atom> children;
  // Bytes after the last child that are no atom, such as the zero word Apple ends a 'udta' with.
  Bytes trailer;
  std::optional<AtomOrigin> origin;

  static Atom leaf(FourCC type, Bytes payload);
  static Atom box(FourCC type, std::vector<Atom> children = {});

  std::uint64_t payloadSize() const;
  std::uint64_t headerSize() const;
  std::uint64_t totalSize() const { return headerSize() + payloadSize(); }

  Atom *child(FourCC childType);
  const Atom *child(FourCC childType) const;
  // The first atom down the given path of child types, or nullptr.
  Atom *descendant(std::initializer_list<FourCC> path);
  const Atom *descendant(std::initializer_list<FourCC> path) const;
  std::vector<Atom *> childrenOfType(FourCC childType);
  std::vector<const Atom *> childrenOfType(FourCC childType) const;
};

// Whether the library looks inside atoms of this type.
bool isContainerType(FourCC type);

// The atoms that fill a parent, and the bytes after them that are no atom.
struct ParsedAtoms {
  std::vector<Atom> atoms;
  Bytes tail;
};

// Parses the atoms that fill bytes; baseOffset is the position of bytes[0] in its file.
Result<ParsedAtoms> parseAtoms(ByteView bytes, std::uint64_t baseOffset, int depth);

// Reads the top level of a movie file; media data stays in the source.
Result<std::vector<Atom>> readTopLevelAtoms(const ByteSource &source);

// Appends the atom's header alone to out, for an atom whose payload is copied from elsewhere.
void serializeAtomHeader(const Atom &atom, Bytes &out);

// Appends the atom (which must hold its payload in memory) to out.
void serializeAtom(const Atom &atom, Bytes &out);

} // namespace kelvory::quicktime
