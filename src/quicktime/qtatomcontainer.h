#pragma once

#include "quicktime/bytes.h"
#include "quicktime/fourcc.h"
#include "quicktime/result.h"

#include <cstdint>
#include <vector>

namespace kelvory::quicktime {

// Wired expressions nest legitimately (each string concatenation is four levels deeper), so QT atom
// containers get a deeper cap than movie atoms.
inline constexpr int kMaxQtAtomDepth = 64;

// One atom of a QT atom container: the 20-byte-header form that sprite samples, wired actions and a
// media's property atom are made of. An atom holds either data or children, never both.
class QtAtom {
public:
  FourCC type = 0;
  std::uint32_t id = 1;
  Bytes data;
  std::vector<QtAtom> children;

  static QtAtom leaf(FourCC type, std::uint32_t id, Bytes data);
  static QtAtom parent(FourCC type, std::uint32_t id, std::vector<QtAtom> children);

  const QtAtom *child(FourCC childType, std::uint32_t childId = 0) const;
  std::uint64_t size() const;
  void serialize(Bytes &out) const;
};

// A whole container: the 12-byte header, then the root atom 'sean' (ID 1) holding children.
Bytes makeAtomContainer(std::vector<QtAtom> children);

// Reads a container back into its 'sean' root; bounded like the movie reader.
Result<QtAtom> parseAtomContainer(ByteView bytes);

} // namespace kelvory::quicktime
