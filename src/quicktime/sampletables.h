#pragma once

#include "quicktime/bytes.h"
#include "quicktime/fourcc.h"
#include "quicktime/result.h"

#include <cstdint>
#include <vector>

// The sample tables of a track. Each parses its atom's payload, refusing a count that does not fit
// the atom, and serializes back to the same bytes (bytes after the table included) until edited.
namespace kelvory::quicktime {

struct SampleDescriptions {
  std::uint32_t versionFlags = 0;
  std::vector<Bytes> entries; // each whole, its size and data format first
  Bytes tail;

  static Result<SampleDescriptions> parse(ByteView payload);
  Bytes serialize() const;
  static FourCC format(const Bytes &entry) { return readU32(entry.data() + 4); }
  static std::uint16_t dataReferenceIndex(const Bytes &entry) { return readU16(entry.data() + 14); }
};

struct TimeToSample {
  struct Entry {
    std::uint32_t count = 0;
    std::uint32_t duration = 0;
  };
  std::uint32_t versionFlags = 0;
  std::vector<Entry> entries;
  Bytes tail;

  static Result<TimeToSample> parse(ByteView payload);
  Bytes serialize() const;
};

struct SampleToChunk {
  struct Entry {
    std::uint32_t firstChunk = 0;
    std::uint32_t samplesPerChunk = 0;
    std::uint32_t descriptionId = 0;
  };
  std::uint32_t versionFlags = 0;
  std::vector<Entry> entries;
  Bytes tail;

  static Result<SampleToChunk> parse(ByteView payload);
  Bytes serialize() const;
};

struct SampleSizes {
  std::uint32_t versionFlags = 0;
  std::uint32_t uniformSize = 0; // when not 0, every sample has this size and sizes is empty
  std::uint32_t count = 0;
  std::vector<std::uint32_t> sizes;
  Bytes tail;

  static Result<SampleSizes> parse(ByteView payload);
  Bytes serialize() const;
  std::uint32_t sizeOf(std::uint32_t index) const {
    return uniformSize ? uniformSize : sizes[index];
  }
};

// 'stco' (32-bit) or 'co64' (64-bit) file offsets of each chunk.
struct ChunkOffsets {
  bool wide = false;
  std::uint32_t versionFlags = 0;
  std::vector<std::uint64_t> offsets;
  Bytes tail;

  static Result<ChunkOffsets> parse(FourCC type, ByteView payload);
  FourCC type() const { return wide ? fourcc("co64") : fourcc("stco"); }
  bool needsWide() const;
  Bytes serialize() const;
};

struct EditList {
  struct Entry {
    std::uint64_t trackDuration = 0; // movie time scale
    std::int64_t mediaTime = 0;      // media time scale; -1 is an empty edit
    std::int32_t mediaRate = 0x10000;
  };
  std::uint8_t version = 0;
  std::uint32_t flags = 0;
  std::vector<Entry> entries;
  Bytes tail;

  static Result<EditList> parse(ByteView payload);
  Bytes serialize() const;
};

// The entries of a 'dref'; only whether each one points at the movie's own file matters here.
struct DataReferences {
  std::vector<bool> selfReference;

  static Result<DataReferences> parse(ByteView payload);
  static Bytes makeSelfReference();
};

// Where each chunk's bytes lie and how long it is, from the sample tables together.
struct ChunkSpan {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};
Result<std::vector<ChunkSpan>> chunkSpans(const SampleToChunk &stsc, const SampleSizes &stsz,
                                          const ChunkOffsets &offsets);

} // namespace kelvory::quicktime
