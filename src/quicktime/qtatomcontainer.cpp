/*
 * Builds, measures, writes and reads QT atom containers. Each atom has a 20-byte header: size,
 * type, ID, a 16-bit zero, the child count and a 32-bit zero. Its data or its children follow the
 * header. size() adds the header to the data and, recursively, to the children's sizes, so
 * serialize can write each size before the content it covers. makeAtomContainer puts 12 zero bytes
 * in front of a 'sean' root with ID 1. parseAtomContainer skips those 12 bytes and parses the tree
 * recursively, checking every size against the bounds of its parent.
 */
#include "quicktime/qtatomcontainer.h"

namespace kelvory::quicktime {

QtAtom QtAtom::leaf(FourCC type, std::uint32_t id, Bytes data) {
  QtAtom atom;
  atom.type = type;
  atom.id = id;
  atom.data = std::move(data);
  return atom;
}

QtAtom QtAtom::parent(FourCC type, std::uint32_t id, std::vector<QtAtom> children) {
  QtAtom atom;
  atom.type = type;
  atom.id = id;
  atom.children = std::move(children);
  return atom;
}

// An ID of 0 matches any ID, so child(t) returns the first child of type t.
const QtAtom *QtAtom::child(FourCC childType, std::uint32_t childId) const {
  for (const QtAtom &c : children)
    if (c.type == childType && (childId == 0 || c.id == childId))
      return &c;
  return nullptr;
}

// Example: a leaf holding 8 bytes is 28 bytes long, and a parent of two such leaves is 20 + 28 +
// 28 = 76.
std::uint64_t QtAtom::size() const {
  std::uint64_t total = 20 + data.size();
  for (const QtAtom &c : children)
    total += c.size();
  return total;
}

void QtAtom::serialize(Bytes &out) const {
  appendU32(out, std::uint32_t(size()));
  appendU32(out, type);
  appendU32(out, id);
  appendU16(out, 0);
  appendU16(out, std::uint16_t(children.size()));
  appendU32(out, 0);
  // Data is written only when the atom has no children, to match the child count in its header, so
  // a parent's data bytes never reach the output.
  if (children.empty())
    appendBytes(out, data);
  for (const QtAtom &c : children)
    c.serialize(out);
}

Bytes makeAtomContainer(std::vector<QtAtom> children) {
  // The container's 12 header bytes stay zero.
  Bytes out(12, 0);
  QtAtom::parent(fourcc("sean"), 1, std::move(children)).serialize(out);
  return out;
}

namespace {

// Reads the atom at pos and leaves pos at its end. depth counts the levels below the root and
// stops the recursion past kMaxQtAtomDepth.
Result<QtAtom> parseQtAtom(ByteView bytes, std::size_t &pos, int depth) {
  if (depth > kMaxQtAtomDepth)
    return fail(ErrorKind::TooDeep,
                "QT atoms nested deeper than " + std::to_string(kMaxQtAtomDepth) + " levels");
  if (bytes.size() - pos < 20)
    return fail(ErrorKind::Truncated, "truncated QT atom header at byte " + std::to_string(pos));
  const std::uint8_t *p = bytes.data() + pos;
  const std::uint32_t size = readU32(p);
  // The size counts the header, so any value under 20 is impossible. The atom must also fit in the
  // bytes that remain.
  if (size < 20 || size > bytes.size() - pos)
    return fail(ErrorKind::Malformed, "QT atom at byte " + std::to_string(pos) +
                                          " has a bad size " + std::to_string(size));
  QtAtom atom;
  atom.type = readU32(p + 4);
  atom.id = readU32(p + 8);
  const std::uint16_t childCount = readU16(p + 14);
  const std::size_t end = pos + size;
  pos += 20;
  if (childCount == 0) {
    atom.data.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(end));
  } else {
    // Each child needs at least its 20-byte header: a larger count cannot be true.
    if (std::size_t(childCount) * 20 > end - pos)
      return fail(ErrorKind::Truncated,
                  "QT atom claims " + std::to_string(childCount) + " children that do not fit");
    // Children are parsed against a view that ends where the parent ends, so no child's size can
    // reach past its parent.
    const ByteView inner = bytes.first(end);
    for (std::uint16_t i = 0; i < childCount; ++i) {
      auto child = parseQtAtom(inner, pos, depth + 1);
      if (!child)
        return child.error();
      atom.children.push_back(std::move(*child));
    }
    // Bytes left inside the parent after its declared children are rejected rather than dropped
    // silently.
    if (pos != end)
      return fail(ErrorKind::Malformed, "QT atom children do not fill their parent");
  }
  pos = end;
  return atom;
}

} // namespace

// The root atom starts right after the 12-byte container header. Bytes after the root atom are not
// examined.
Result<QtAtom> parseAtomContainer(ByteView bytes) {
  if (bytes.size() < 12)
    return fail(ErrorKind::Truncated, "QT atom container is shorter than its header");
  std::size_t pos = 12;
  auto root = parseQtAtom(bytes, pos, 0);
  if (!root)
    return root.error();
  if (root->type != fourcc("sean"))
    return fail(ErrorKind::Missing, "QT atom container without a 'sean' root");
  return root;
}

} // namespace kelvory::quicktime
