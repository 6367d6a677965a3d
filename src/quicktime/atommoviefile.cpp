// A movie from a file or from bytes, checked before anything else reads it, and saved in place.
#include "quicktime/atommovie.h"

#include "quicktime/movieatoms.h"
#include "quicktime/sampletables.h"

#include "platform/atomicfile/atomicfile.h"

namespace kelvory::quicktime {

using namespace detail;

// Load errors are prefixed with the path; path_ is set only on success and stays empty for
// fromBytes and create.
Result<AtomMovie> AtomMovie::open(const std::filesystem::path &path) {
  auto source = ByteSource::openFile(path);
  if (!source)
    return source.error();
  auto movie = load(*source);
  if (!movie)
    return withContext(path.string() + ": ", movie.error());
  movie->path_ = path;
  return movie;
}

Result<AtomMovie> AtomMovie::fromBytes(Bytes bytes) {
  return load(ByteSource::fromBytes(std::move(bytes)));
}

// layoutEnd_ starts at the source size because atoms added later are placed past the end of the
// file read. Validating here lets the accessors parse headers without checking.
Result<AtomMovie> AtomMovie::load(std::shared_ptr<const ByteSource> source) {
  auto atoms = readTopLevelAtoms(*source);
  if (!atoms)
    return atoms.error();
  AtomMovie movie;
  movie.atoms_ = std::move(*atoms);
  movie.source_ = std::move(source);
  movie.layoutEnd_ = movie.source_->size();
  if (auto valid = movie.validate(); !valid)
    return valid.error();
  return movie;
}

// The file type payload is three 32-bit words: major brand, minor version and one compatible
// brand. The empty byte source and the default layoutEnd_ of 0 place added media from offset zero.
AtomMovie AtomMovie::create(std::uint32_t timeScale) {
  AtomMovie movie;
  Bytes ftyp;
  appendU32(ftyp, fourcc("qt  "));
  appendU32(ftyp, 0x20050300);
  appendU32(ftyp, fourcc("qt  "));
  movie.atoms_.push_back(Atom::leaf(fourcc("ftyp"), std::move(ftyp)));
  movie.atoms_.push_back(
      Atom::box(kMoov, {Atom::leaf(fourcc("mvhd"), MovieHeader::make(timeScale, 0, 1))}));
  movie.source_ = ByteSource::fromBytes({});
  return movie;
}

// Checks every header the accessors later read unchecked: 'mvhd' with a non-zero time scale, and
// each track's 'tkhd', 'mdhd' and 'hdlr'. Edit lists, data references and sample-table atoms are
// optional but must parse when present. A track without a sample table passes. Errors name the
// track by index.
Status AtomMovie::validate() const {
  const Atom *movieAtom = moov();
  if (!movieAtom)
    return fail(ErrorKind::Missing, "no movie atom ('moov')");
  const Atom *mvhd = movieAtom->child(fourcc("mvhd"));
  if (!mvhd)
    return fail(ErrorKind::Missing, "no movie header ('mvhd')");
  auto header = MovieHeader::parse(mvhd->payload);
  if (!header)
    return header.error();
  if (header->timeScale == 0)
    return fail(ErrorKind::Malformed, "the movie's time scale is 0");
  int index = 0;
  for (const Atom *trak : tracks()) {
    const std::string which = "track " + std::to_string(index++) + ": ";
    const Atom *tkhd = trak->child(fourcc("tkhd"));
    if (!tkhd)
      return fail(ErrorKind::Missing, which + "no track header");
    if (auto r = TrackHeader::parse(tkhd->payload); !r)
      return withContext(which, r.error());
    const Atom *mdhd = trak->descendant({kMdia, fourcc("mdhd")});
    if (!mdhd)
      return fail(ErrorKind::Missing, which + "no media header");
    if (auto r = MediaHeader::parse(mdhd->payload); !r)
      return withContext(which, r.error());
    const Atom *hdlr = trak->descendant({kMdia, fourcc("hdlr")});
    if (!hdlr)
      return fail(ErrorKind::Missing, which + "no media handler");
    if (auto r = HandlerReference::parse(hdlr->payload); !r)
      return withContext(which, r.error());
    if (const Atom *elst = trak->descendant({fourcc("edts"), fourcc("elst")}))
      if (auto r = EditList::parse(elst->payload); !r)
        return withContext(which, r.error());
    if (const Atom *dref = trak->descendant({kMdia, kMinf, fourcc("dinf"), fourcc("dref")}))
      if (auto r = DataReferences::parse(dref->payload); !r)
        return withContext(which, r.error());
    const Atom *stbl = sampleTable(*trak);
    if (!stbl)
      continue;
    const Atom *stsd = stbl->child(fourcc("stsd"));
    const Atom *stts = stbl->child(fourcc("stts"));
    const Atom *stsc = stbl->child(fourcc("stsc"));
    const Atom *stsz = stbl->child(fourcc("stsz"));
    const Atom *offsets = chunkOffsetAtom(*stbl);
    if (stsd)
      if (auto r = SampleDescriptions::parse(stsd->payload); !r)
        return withContext(which, r.error());
    if (stts)
      if (auto r = TimeToSample::parse(stts->payload); !r)
        return withContext(which, r.error());
    if (stsc)
      if (auto r = SampleToChunk::parse(stsc->payload); !r)
        return withContext(which, r.error());
    if (stsz)
      if (auto r = SampleSizes::parse(stsz->payload); !r)
        return withContext(which, r.error());
    if (offsets)
      if (auto r = ChunkOffsets::parse(offsets->type, offsets->payload); !r)
        return withContext(which, r.error());
  }
  return {};
}

Status AtomMovie::save(const std::filesystem::path &path) {
  // Replaced only once the new movie is whole on disk; a movie keeps no permissions of an older
  // file of its name, as a newly made document would not.
  platform::AtomicFile file(path, platform::AtomicFile::ReadOnlyTarget::Replace);
  file.setPermissions(platform::newFilePermissions());
  if (!file.open())
    return fail(ErrorKind::Io, "cannot write beside " + path.string() + ": " + file.errorText());
  // Passes each piece produced by write to the file and stops the write at the first failed write.
  auto written = write([&file](ByteView bytes) -> Status {
    if (!file.write(bytes.data(), bytes.size()))
      return fail(ErrorKind::Io, "write failed: " + file.errorText());
    return {};
  });
  if (!written)
    return written;
  if (!file.commit())
    return fail(ErrorKind::Io, "cannot finish writing " + path.string() + ": " + file.errorText());
  // Reopening the written file replaces this object, so its tree, source and chunk offsets now
  // refer to that file. If the reread fails, the file is already replaced but this object keeps
  // its old state.
  auto reread = open(path);
  if (!reread)
    return withContext("the written movie does not read back: ", reread.error());
  *this = std::move(*reread);
  return {};
}

} // namespace kelvory::quicktime
