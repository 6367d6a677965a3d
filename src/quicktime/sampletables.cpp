/*
 * Parses and writes the sample tables of a track, along with its edit list and data references.
 * Most tables keep their version and flags, and the bytes after their last entry, in tail. Their
 * serialize writes the header, recounts the entries from the vector and appends tail unchanged.
 * tableCount checks the layouts whose entries have a fixed size. Sample descriptions and data
 * references are walked one entry at a time, using each entry's own size. chunkSpans combines the
 * sample-to-chunk, sample-size and chunk-offset tables into the byte range of each chunk.
 */
#include "quicktime/sampletables.h"

namespace kelvory::quicktime {
namespace {

// Checks the common "version/flags, count, count × entry" layout and returns the count.
Result<std::uint32_t> tableCount(ByteView payload, std::size_t headerBytes, std::size_t entryBytes,
                                 const char *what) {
  if (payload.size() < headerBytes)
    return fail(ErrorKind::Truncated, std::string(what) + " table is too short for its header");
  // The count is the last four bytes of the header, so it is read at offset 4 for an 8-byte header
  // and at offset 8 for a 12-byte header.
  const std::uint32_t count = readU32(payload.data() + headerBytes - 4);
  // The product is taken in 64 bits so that a huge count cannot wrap. Example: a 100-byte payload
  // with an 8-byte header and 12-byte entries holds 7 entries. A claim of 8 entries needs 96
  // bytes, more than the 92 available, and fails.
  const std::uint64_t needed = std::uint64_t(count) * entryBytes;
  if (needed > payload.size() - headerBytes)
    return fail(ErrorKind::Truncated,
                std::string(what) + " table claims " + std::to_string(count) +
                    " entries but its atom holds " +
                    std::to_string((payload.size() - headerBytes) / entryBytes));
  return count;
}

// These are the bytes past the last parsed entry, kept so that serialize can write them back
// unchanged.
Bytes tailAfter(ByteView payload, std::size_t used) {
  return Bytes(payload.begin() + std::ptrdiff_t(used), payload.end());
}

} // namespace

// Each description begins with its own 32-bit size and is stored whole, size field included. Every
// entry needs at least 16 bytes, so a huge count fails as soon as the payload runs out instead of
// looping on.
Result<SampleDescriptions> SampleDescriptions::parse(ByteView payload) {
  if (payload.size() < 8)
    return fail(ErrorKind::Truncated, "sample description table is too short for its header");
  SampleDescriptions table;
  table.versionFlags = readU32(payload.data());
  const std::uint32_t count = readU32(payload.data() + 4);
  std::size_t pos = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (payload.size() - pos < 16)
      return fail(ErrorKind::Truncated,
                  "sample description " + std::to_string(i + 1) + " is truncated");
    const std::uint32_t size = readU32(payload.data() + pos);
    if (size < 16 || size > payload.size() - pos)
      return fail(ErrorKind::Malformed, "sample description " + std::to_string(i + 1) +
                                            " has a bad size " + std::to_string(size));
    table.entries.emplace_back(payload.begin() + std::ptrdiff_t(pos),
                               payload.begin() + std::ptrdiff_t(pos + size));
    pos += size;
  }
  table.tail = tailAfter(payload, pos);
  return table;
}

Bytes SampleDescriptions::serialize() const {
  Bytes b;
  appendU32(b, versionFlags);
  // The count comes from the vector, so adding or removing entries keeps the header consistent.
  appendU32(b, std::uint32_t(entries.size()));
  for (const Bytes &e : entries)
    appendBytes(b, e);
  appendBytes(b, tail);
  return b;
}

// Entries are 8-byte pairs: a sample count, then the duration each of those samples lasts.
Result<TimeToSample> TimeToSample::parse(ByteView payload) {
  auto count = tableCount(payload, 8, 8, "time-to-sample");
  if (!count)
    return count.error();
  TimeToSample table;
  table.versionFlags = readU32(payload.data());
  table.entries.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint8_t *p = payload.data() + 8 + 8 * std::size_t(i);
    table.entries.push_back({readU32(p), readU32(p + 4)});
  }
  table.tail = tailAfter(payload, 8 + 8 * std::size_t(*count));
  return table;
}

Bytes TimeToSample::serialize() const {
  Bytes b;
  appendU32(b, versionFlags);
  appendU32(b, std::uint32_t(entries.size()));
  for (const Entry &e : entries) {
    appendU32(b, e.count);
    appendU32(b, e.duration);
  }
  appendBytes(b, tail);
  return b;
}

// Entries are 12 bytes: the first chunk, the samples per chunk and the sample description ID.
Result<SampleToChunk> SampleToChunk::parse(ByteView payload) {
  auto count = tableCount(payload, 8, 12, "sample-to-chunk");
  if (!count)
    return count.error();
  SampleToChunk table;
  table.versionFlags = readU32(payload.data());
  table.entries.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint8_t *p = payload.data() + 8 + 12 * std::size_t(i);
    table.entries.push_back({readU32(p), readU32(p + 4), readU32(p + 8)});
  }
  table.tail = tailAfter(payload, 8 + 12 * std::size_t(*count));
  return table;
}

Bytes SampleToChunk::serialize() const {
  Bytes b;
  appendU32(b, versionFlags);
  appendU32(b, std::uint32_t(entries.size()));
  for (const Entry &e : entries) {
    appendU32(b, e.firstChunk);
    appendU32(b, e.samplesPerChunk);
    appendU32(b, e.descriptionId);
  }
  appendBytes(b, tail);
  return b;
}

Result<SampleSizes> SampleSizes::parse(ByteView payload) {
  if (payload.size() < 12)
    return fail(ErrorKind::Truncated, "sample size table is too short for its header");
  SampleSizes table;
  table.versionFlags = readU32(payload.data());
  table.uniformSize = readU32(payload.data() + 4);
  table.count = readU32(payload.data() + 8);
  std::size_t used = 12;
  // A nonzero uniformSize means every sample has that size, no per-sample table follows, and count
  // alone gives the number of samples. A uniformSize of 0 means count 4-byte sizes follow.
  if (table.uniformSize == 0) {
    auto count = tableCount(payload, 12, 4, "sample size");
    if (!count)
      return count.error();
    table.sizes.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i)
      table.sizes.push_back(readU32(payload.data() + 12 + 4 * std::size_t(i)));
    used += 4 * std::size_t(*count);
  }
  table.tail = tailAfter(payload, used);
  return table;
}

Bytes SampleSizes::serialize() const {
  Bytes b;
  appendU32(b, versionFlags);
  appendU32(b, uniformSize);
  // Example: a uniformSize of 512 with a count of 30 writes 30. A uniformSize of 0 writes the
  // number of stored sizes instead.
  appendU32(b, uniformSize ? count : std::uint32_t(sizes.size()));
  for (std::uint32_t s : sizes)
    appendU32(b, s);
  appendBytes(b, tail);
  return b;
}

Result<ChunkOffsets> ChunkOffsets::parse(FourCC type, ByteView payload) {
  ChunkOffsets table;
  // 'co64' entries are 64 bits and any other type's entries are 32 bits. The width is kept in wide
  // so that serialize writes the same form back.
  table.wide = type == fourcc("co64");
  const std::size_t entryBytes = table.wide ? 8 : 4;
  auto count = tableCount(payload, 8, entryBytes, "chunk offset");
  if (!count)
    return count.error();
  table.versionFlags = readU32(payload.data());
  table.offsets.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint8_t *p = payload.data() + 8 + entryBytes * i;
    table.offsets.push_back(table.wide ? readU64(p) : readU32(p));
  }
  table.tail = tailAfter(payload, 8 + entryBytes * std::size_t(*count));
  return table;
}

// Returns true when some offset needs more than 32 bits, that is, when the table can only be
// written as 'co64'.
bool ChunkOffsets::needsWide() const {
  for (std::uint64_t offset : offsets)
    if (offset > 0xFFFFFFFFull)
      return true;
  return false;
}

Bytes ChunkOffsets::serialize() const {
  Bytes b;
  appendU32(b, versionFlags);
  appendU32(b, std::uint32_t(offsets.size()));
  for (std::uint64_t offset : offsets) {
    if (wide)
      appendU64(b, offset);
    else
      appendU32(b, std::uint32_t(offset));
  }
  appendBytes(b, tail);
  return b;
}

Result<EditList> EditList::parse(ByteView payload) {
  if (payload.size() < 4)
    return fail(ErrorKind::Truncated, "edit list is too short for its header");
  EditList list;
  // The version is the first byte and the flags are the other three. Version 1 entries are 20
  // bytes, holding a 64-bit duration and media time and a 32-bit rate. Other versions use 12-byte
  // entries with 32-bit fields.
  list.version = payload[0];
  list.flags = readU32(payload.data()) & 0xFFFFFF;
  const std::size_t entryBytes = list.version == 1 ? 20 : 12;
  auto count = tableCount(payload, 8, entryBytes, "edit list");
  if (!count)
    return count.error();
  list.entries.reserve(*count);
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::uint8_t *p = payload.data() + 8 + entryBytes * i;
    Entry e;
    if (list.version == 1) {
      e.trackDuration = readU64(p);
      e.mediaTime = std::int64_t(readU64(p + 8));
      e.mediaRate = std::int32_t(readU32(p + 16));
    } else {
      e.trackDuration = readU32(p);
      // The media time is sign-extended, so a stored 0xFFFFFFFF reads back as -1 rather than as
      // 4294967295.
      e.mediaTime = std::int32_t(readU32(p + 4));
      e.mediaRate = std::int32_t(readU32(p + 8));
    }
    list.entries.push_back(e);
  }
  list.tail = tailAfter(payload, 8 + entryBytes * std::size_t(*count));
  return list;
}

Bytes EditList::serialize() const {
  Bytes b;
  appendU32(b, (std::uint32_t(version) << 24) | flags);
  appendU32(b, std::uint32_t(entries.size()));
  for (const Entry &e : entries) {
    if (version == 1) {
      appendU64(b, e.trackDuration);
      appendU64(b, std::uint64_t(e.mediaTime));
    } else {
      appendU32(b, std::uint32_t(e.trackDuration));
      // Narrowing through int32 turns a media time of -1 back into 0xFFFFFFFF.
      appendU32(b, std::uint32_t(std::int32_t(e.mediaTime)));
    }
    appendU32(b, std::uint32_t(e.mediaRate));
  }
  appendBytes(b, tail);
  return b;
}

// Records only whether flag bit 1 is set on each reference; the entries themselves are not kept.
// In each entry the version and flags word sits 8 bytes in, after the size and the type.
Result<DataReferences> DataReferences::parse(ByteView payload) {
  if (payload.size() < 8)
    return fail(ErrorKind::Truncated, "data reference table is too short for its header");
  const std::uint32_t count = readU32(payload.data() + 4);
  DataReferences refs;
  std::size_t pos = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (payload.size() - pos < 12)
      return fail(ErrorKind::Truncated,
                  "data reference " + std::to_string(i + 1) + " is truncated");
    const std::uint32_t size = readU32(payload.data() + pos);
    if (size < 12 || size > payload.size() - pos)
      return fail(ErrorKind::Malformed, "data reference " + std::to_string(i + 1) +
                                            " has a bad size " + std::to_string(size));
    refs.selfReference.push_back((readU32(payload.data() + pos + 8) & 1) != 0);
    pos += size;
  }
  return refs;
}

// Builds a table with a single 12-byte 'alis' entry and no alias data after it.
Bytes DataReferences::makeSelfReference() {
  Bytes b;
  appendU32(b, 0);
  appendU32(b, 1);
  appendU32(b, 12);
  appendU32(b, fourcc("alis"));
  appendU32(b, 1); // the data is in this file
  return b;
}

// Walks the chunks in order and gives each one the next run of samples. A chunk's stsc entry is
// the last entry whose firstChunk is at most the chunk's 1-based number. Example: entries {1, 3}
// and {4, 1} over 5 chunks give chunks 1–3 three samples each and chunks 4–5 one each, 11 samples
// in all. A chunk before the first entry, or any chunk when stsc is empty, gets no samples.
Result<std::vector<ChunkSpan>> chunkSpans(const SampleToChunk &stsc, const SampleSizes &stsz,
                                          const ChunkOffsets &offsets) {
  std::vector<ChunkSpan> spans;
  spans.reserve(offsets.offsets.size());
  const std::uint32_t sampleCount =
      stsz.uniformSize ? stsz.count : std::uint32_t(stsz.sizes.size());
  std::uint32_t sample = 0;
  std::size_t entry = 0;
  for (std::size_t chunk = 0; chunk < offsets.offsets.size(); ++chunk) {
    // stsc names chunks from 1; an entry runs until the next entry's first chunk.
    while (entry + 1 < stsc.entries.size() && stsc.entries[entry + 1].firstChunk <= chunk + 1)
      ++entry;
    std::uint32_t perChunk = 0;
    if (!stsc.entries.empty() && stsc.entries[entry].firstChunk <= chunk + 1)
      perChunk = stsc.entries[entry].samplesPerChunk;
    // sample never exceeds sampleCount, so the subtraction cannot wrap. Rejecting the chunk here
    // also keeps the stsz.sizes indexes below in range.
    if (perChunk > sampleCount - sample)
      return fail(ErrorKind::Malformed,
                  "chunk " + std::to_string(chunk + 1) + " claims more samples than the track has");
    // The length is the uniform size times the sample count. When there is no uniform size it is
    // the sum of the chunk's own sample sizes instead.
    std::uint64_t length = std::uint64_t(perChunk) * stsz.uniformSize;
    if (!stsz.uniformSize)
      for (std::uint32_t i = 0; i < perChunk; ++i)
        length += stsz.sizes[sample + i];
    sample += perChunk;
    spans.push_back({offsets.offsets[chunk], length});
  }
  return spans;
}

} // namespace kelvory::quicktime
