/*
 * Builds QuickTime byte sequences by hand for the tests, using big-endian integer pieces,
 * concatenation, and wrapping of a payload in an atom with a 32-bit or 64-bit size. The main user
 * of these pieces is sampleMovie, which assembles a complete one-track movie shaped by
 * MovieOptions. The chunk offset table must point at the first sample in mdat. sampleMovie
 * therefore works out where that sample lands and rebuilds itself once with the right offset.
 */
#pragma once

// Small movies built byte by byte for the tests, independent of the library's own writers.
#include "quicktime/bytes.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace kelvory::quicktime::testing {

// a is taken by value and b appended to it, so a chain such as a + b + c leaves its operands
// unchanged.
inline Bytes operator+(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes be32(std::uint32_t v) {
  Bytes b;
  appendU32(b, v);
  return b;
}

inline Bytes be16(std::uint16_t v) {
  Bytes b;
  appendU16(b, v);
  return b;
}

inline Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts)
    out = out + p;
  return out;
}

// The 32-bit size counts the 8-byte header, so an 8-byte payload gives size 16.
inline Bytes atom(std::string_view type, const Bytes &payload) {
  return be32(std::uint32_t(payload.size() + 8)) + text(type) + payload;
}

// A size word of 1 says a 64-bit size follows the type. That size counts the 16-byte header, so an
// 8-byte payload gives 24.
inline Bytes atom64(std::string_view type, const Bytes &payload) {
  Bytes b = be32(1) + text(type);
  appendU64(b, payload.size() + 16);
  return b + payload;
}

// The diagonal holds 0x10000 in the first two rows and 0x40000000 in the third, the QuickTime
// 16.16 and 2.30 forms of 1.0.
inline Bytes identityMatrix() {
  return join({be32(0x10000), be32(0), be32(0), be32(0), be32(0x10000), be32(0), be32(0), be32(0),
               be32(0x40000000)});
}

struct MovieOptions {
  bool moovFirst = true;
  bool wideMdat = false;      // 64-bit size header on the media data
  bool wideOffsets = false;   // 'co64' instead of 'stco'
  bool lastAtomToEnd = false; // the final atom's size field is 0
  std::uint32_t movieScale = 600;
  std::uint32_t mediaScale = 1000;
  std::uint32_t trackDuration = 1200;
  std::string name = "Video";
};

inline const Bytes &sampleData() {
  static const Bytes data = text("AAABBBBB"); // two samples: 3 and 5 bytes
  return data;
}

// ftyp, moov (one video track of two samples in one chunk, named), an unknown top-level atom, mdat.
inline Bytes sampleMovie(const MovieOptions &o = {}, std::uint64_t chunkOffset = 0) {
  // The chunk offset must equal the position of the first sample byte, which depends on the atoms
  // laid out before it. A call with the wrong offset builds the movie, computes that position, and
  // calls itself once more with it.
  const Bytes mvhd =
      join({be32(0), be32(1), be32(2), be32(o.movieScale), be32(o.trackDuration), be32(0x10000),
            be16(0x100), Bytes(10, 0), identityMatrix(), Bytes(24, 0), be32(3)});
  const Bytes tkhd = join({be32(0x0000000F), be32(1), be32(2), be32(1), be32(0),
                           be32(o.trackDuration), Bytes(8, 0), be16(2), be16(0), be16(0), be16(0),
                           identityMatrix(), be32(160 << 16), be32(120 << 16)});
  // One edit covers the whole track duration from media time 0 at rate 0x10000, which is 1.0.
  const Bytes elst = join({be32(0), be32(1), be32(o.trackDuration), be32(0), be32(0x10000)});
  const Bytes mdhd =
      join({be32(0), be32(1), be32(2), be32(o.mediaScale), be32(2000), be16(0), be16(0)});
  const Bytes hdlr =
      join({be32(0), text("mhlr"), text("vide"), be32(0), be32(0), be32(0), Bytes{1, 'x'}});
  const Bytes dhlr =
      join({be32(0), text("dhlr"), text("alis"), be32(0), be32(0), be32(0), Bytes{0}});
  const Bytes dref = join({be32(0), be32(1), be32(12), text("alis"), be32(1)});
  const Bytes entry = join({be32(20), text("abcd"), Bytes(6, 0), be16(1), be32(0xCAFEF00D)});
  const Bytes stsd = join({be32(0), be32(1), entry});
  // One time-to-sample entry gives 2 samples of 1000 units each, which makes up the media duration
  // of 2000 written in mdhd.
  const Bytes stts = join({be32(0), be32(1), be32(2), be32(1000)});
  // From chunk 1 on there are 2 samples per chunk with description 1, so both samples sit in one
  // chunk.
  const Bytes stsc = join({be32(0), be32(1), be32(1), be32(2), be32(1)});
  // A sample size of 0 means sizes are listed: count 2, then 3 and 5, matching sampleData.
  const Bytes stsz = join({be32(0), be32(0), be32(2), be32(3), be32(5)});
  Bytes offsets = join({be32(0), be32(1)});
  if (o.wideOffsets)
    appendU64(offsets, chunkOffset);
  else
    offsets = offsets + be32(std::uint32_t(chunkOffset));
  const Bytes stbl = join({atom("stsd", stsd), atom("stts", stts), atom("stsc", stsc),
                           atom("stsz", stsz), atom(o.wideOffsets ? "co64" : "stco", offsets)});
  const Bytes minf =
      join({atom("vmhd", join({be32(1), be16(0x40), Bytes(6, 0)})), atom("hdlr", dhlr),
            atom("dinf", atom("dref", dref)), atom("stbl", stbl)});
  const Bytes mdia = join({atom("mdhd", mdhd), atom("hdlr", hdlr), atom("minf", minf)});
  // Apple ends a user data list with a zero word.
  const Bytes udta = atom("udta", atom("name", text(o.name)) + be32(0));
  const Bytes trak =
      join({atom("tkhd", tkhd), atom("edts", atom("elst", elst)), atom("mdia", mdia), udta});
  const Bytes moov = atom("moov", join({atom("mvhd", mvhd), atom("trak", trak)}));
  const Bytes ftyp = atom("ftyp", join({text("qt  "), be32(0x20050300), text("qt  ")}));
  const Bytes unknown = atom("xtra", text("keep me exactly"));
  Bytes mdat = o.wideMdat ? atom64("mdat", sampleData()) : atom("mdat", sampleData());
  Bytes moovLast = moov;
  if (o.lastAtomToEnd) {
    // last refers to whichever atom ends the file, and its size word is zeroed. A wide mdat is
    // first rebuilt with an 8-byte header, because zeroing only its first word would leave its
    // 64-bit size behind.
    Bytes &last = o.moovFirst ? mdat : moovLast;
    if (o.wideMdat && o.moovFirst)
      last = atom("mdat", sampleData());
    std::fill(last.begin(), last.begin() + 4, 0);
  }
  // This is the length of the mdat header as actually written: 16 only while it keeps its wide
  // form.
  const std::size_t headerBytes = (o.wideMdat && !(o.lastAtomToEnd && o.moovFirst)) ? 16 : 8;
  Bytes out =
      o.moovFirst ? join({ftyp, moov, unknown, mdat}) : join({ftyp, mdat, unknown, moovLast});
  // The position of the first sample byte. The ftyp is 20 bytes, so with moov last and a plain
  // mdat it is 20 + 8 = 28.
  const std::uint64_t wanted = o.moovFirst
                                   ? ftyp.size() + moov.size() + unknown.size() + headerBytes
                                   : ftyp.size() + headerBytes;
  // wanted is at least 28, so the default offset of 0 always causes one rebuild. The second call
  // matches because changing the offset's value changes no atom size, since wideOffsets fixes the
  // field width.
  if (chunkOffset != wanted)
    return sampleMovie(o, wanted);
  return out;
}

} // namespace kelvory::quicktime::testing
