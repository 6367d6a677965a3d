#pragma once

// Where a movie keeps what AtomMovie's own files look for. Not for use outside the library.
#include "quicktime/atom.h"
#include "quicktime/fourcc.h"
#include "quicktime/result.h"

#include <utility>

namespace kelvory::quicktime::detail {

inline constexpr FourCC kMoov = fourcc("moov");
inline constexpr FourCC kTrak = fourcc("trak");
inline constexpr FourCC kMdia = fourcc("mdia");
inline constexpr FourCC kMinf = fourcc("minf");
inline constexpr FourCC kStbl = fourcc("stbl");
inline constexpr FourCC kUdta = fourcc("udta");
inline constexpr FourCC kName = fourcc("name");

inline Atom *sampleTable(Atom &trak) { return trak.descendant({kMdia, kMinf, kStbl}); }

inline const Atom *sampleTable(const Atom &trak) { return trak.descendant({kMdia, kMinf, kStbl}); }

inline Atom *chunkOffsetAtom(Atom &stbl) {
  Atom *atom = stbl.child(fourcc("stco"));
  return atom ? atom : stbl.child(fourcc("co64"));
}

inline const Atom *chunkOffsetAtom(const Atom &stbl) {
  return chunkOffsetAtom(const_cast<Atom &>(stbl));
}

template <typename T> T parsedOrDie(Result<T> result) {
  // Reached only for atoms validate() accepted when the movie was read or built.
  return std::move(result).value();
}

} // namespace kelvory::quicktime::detail
