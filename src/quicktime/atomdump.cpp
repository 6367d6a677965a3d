/*
 * Renders an atom tree as indented text for inspection. dumpLevel writes one line per atom with
 * its total size, source offset and size-field form, and recurses into containers. Leaves go to
 * details, which parses known payloads with the header and sample-table parsers and appends their
 * fields; when parsing fails, the line stays bare. A 'code' payload that parses as a QT atom
 * container is printed by dumpQtAtom on lines of its own.
 */
#include "quicktime/atomdump.h"

#include "quicktime/headers.h"
#include "quicktime/qtatomcontainer.h"
#include "quicktime/sampletables.h"

#include <iomanip>
#include <sstream>

namespace kelvory::quicktime {
namespace {

// Takes at most limit bytes and turns each byte outside printable ASCII (0x20 to 0x7E) into a dot,
// so binary payloads cannot break the line.
std::string printable(const Bytes &bytes, std::size_t limit = 64) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const char c = char(bytes[i]);
    text += (c >= 0x20 && c < 0x7F) ? c : '.';
  }
  return text;
}

// Shows only entries 0, 1, 3, 4, 6 and 7, each read as 16.16 fixed point by dividing by 65536, so
// 0x10000 prints as 1.
std::string matrixText(const Matrix &m) {
  std::ostringstream s;
  s << "[" << m.values[0] / 65536.0 << " " << m.values[1] / 65536.0 << " | "
    << m.values[3] / 65536.0 << " " << m.values[4] / 65536.0 << " | " << m.values[6] / 65536.0
    << " " << m.values[7] / 65536.0 << "]";
  return s.str();
}

// A leaf shows its data size and at most its first 16 bytes in hex, followed by "..." when more
// follow. std::dec is restored after each byte so later numbers on the stream print in decimal.
void dumpQtAtom(const QtAtom &atom, std::ostream &out, int depth) {
  out << std::string(std::size_t(depth) * 2, ' ') << "'" << fourccText(atom.type) << "' id "
      << atom.id;
  if (atom.children.empty()) {
    out << " data " << atom.data.size() << ":";
    for (std::size_t i = 0; i < atom.data.size() && i < 16; ++i)
      out << " " << std::hex << std::setw(2) << std::setfill('0') << int(atom.data[i]) << std::dec;
    if (atom.data.size() > 16)
      out << " ...";
  }
  out << "\n";
  for (const QtAtom &c : atom.children)
    dumpQtAtom(c, out, depth + 1);
}

// Ends the line itself; depth only sets the indent of a 'code' atom's tree.
void details(const Atom &atom, std::ostream &out, int depth) {
  const ByteView p = atom.payload;
  switch (atom.type) {
  case fourcc("mvhd"):
    if (auto h = MovieHeader::parse(p))
      out << " scale " << h->timeScale << " duration " << h->duration << " next track "
          << h->nextTrackId;
    break;
  case fourcc("tkhd"):
    if (auto h = TrackHeader::parse(p))
      out << " id " << h->trackId << " flags 0x" << std::hex << h->flags << std::dec << " duration "
          << h->duration << " layer " << h->layer << " size " << h->width << "x" << h->height
          << " matrix " << matrixText(h->matrix);
    break;
  case fourcc("mdhd"):
    if (auto h = MediaHeader::parse(p))
      out << " scale " << h->timeScale << " duration " << h->duration;
    break;
  case fourcc("hdlr"):
    if (auto h = HandlerReference::parse(p))
      out << " '" << fourccText(h->componentType) << "' '" << fourccText(h->subtype) << "'";
    break;
  case fourcc("stsd"):
    if (auto t = SampleDescriptions::parse(p))
      for (const Bytes &e : t->entries)
        out << " '" << fourccText(SampleDescriptions::format(e)) << "' (" << e.size() << " bytes)";
    break;
  case fourcc("stts"):
    if (auto t = TimeToSample::parse(p))
      for (const auto &e : t->entries)
        out << " {" << e.count << " x " << e.duration << "}";
    break;
  case fourcc("stsc"):
    if (auto t = SampleToChunk::parse(p))
      for (const auto &e : t->entries)
        out << " {chunk " << e.firstChunk << ": " << e.samplesPerChunk << " samples, desc "
            << e.descriptionId << "}";
    break;
  case fourcc("stsz"):
    if (auto t = SampleSizes::parse(p)) {
      if (t->uniformSize)
        out << " " << t->count << " samples of " << t->uniformSize;
      else
        out << " " << t->sizes.size() << " sizes";
    }
    break;
  case fourcc("stco"):
  case fourcc("co64"):
    // Both offset atom types share one parser, which is given the type; only the first four
    // offsets are printed.
    if (auto t = ChunkOffsets::parse(atom.type, p)) {
      out << " " << t->offsets.size() << " chunks";
      for (std::size_t i = 0; i < t->offsets.size() && i < 4; ++i)
        out << " " << t->offsets[i];
    }
    break;
  case fourcc("elst"):
    if (auto t = EditList::parse(p))
      for (const auto &e : t->entries)
        out << " {" << e.trackDuration << " from " << e.mediaTime << "}";
    break;
  case fourcc("name"): out << " \"" << printable(atom.payload) << "\""; break;
  case fourcc("ftyp"): out << " \"" << printable(atom.payload) << "\""; break;
  case fourcc("code"):
    // On success, the tree ends its own lines, so the function returns early to skip the final
    // newline. On failure, it falls through to the plain newline.
    if (auto container = parseAtomContainer(p)) {
      out << "\n";
      dumpQtAtom(*container, out, depth + 2);
      return;
    }
    break;
  default: break;
  }
  out << "\n";
}

// Containers report any trailer bytes and list their children one level deeper. Leaves are
// finished by details.
void dumpLevel(const std::vector<Atom> &atoms, std::ostream &out, int depth) {
  for (const Atom &atom : atoms) {
    out << std::string(std::size_t(depth) * 2, ' ') << fourccText(atom.type) << " ("
        << atom.totalSize() << ")";
    if (atom.origin)
      out << " @" << atom.origin->offset;
    if (atom.sizeField == Atom::SizeField::Extended)
      out << " 64-bit size";
    if (atom.sizeField == Atom::SizeField::ToEnd)
      out << " to end of file";
    if (atom.container) {
      if (!atom.trailer.empty())
        out << " + " << atom.trailer.size() << " trailing bytes";
      out << "\n";
      dumpLevel(atom.children, out, depth + 1);
    } else {
      details(atom, out, depth);
    }
  }
}

} // namespace

void dumpAtoms(const std::vector<Atom> &atoms, std::ostream &out) { dumpLevel(atoms, out, 0); }

} // namespace kelvory::quicktime
