// A movie from a file or from bytes, checked before anything else reads it, and saved in place.
#include "quicktime/movie.h"

#include "quicktime/movieatoms.h"
#include "quicktime/sampletables.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvory::quicktime {

using namespace detail;

// Opens the file as a byte source and loads it. A load failure gets the path put in front of its
// message, and m_path is set only once the movie has loaded and passed validation.
Result<Movie> Movie::open(const std::filesystem::path &path) {
  auto source = ByteSource::openFile(path);
  if (!source)
    return source.error();
  auto movie = load(*source);
  if (!movie)
    return withContext(path.string() + ": ", movie.error());
  movie->m_path = path;
  return movie;
}

// The same load, from bytes held in memory. The movie gets no path, so m_path keeps its default.
Result<Movie> Movie::fromBytes(Bytes bytes) {
  return load(ByteSource::fromBytes(std::move(bytes)));
}

// Reads only the top-level atoms, then runs validate() before returning. So no caller of open or
// fromBytes ever holds a movie whose headers or sample tables failed to parse. m_layoutEnd starts
// at the end of the source.
Result<Movie> Movie::load(std::shared_ptr<const ByteSource> source) {
  auto atoms = readTopLevelAtoms(*source);
  if (!atoms)
    return atoms.error();
  Movie movie;
  movie.m_atoms = std::move(*atoms);
  movie.m_source = std::move(source);
  movie.m_layoutEnd = movie.m_source->size();
  if (auto valid = movie.validate(); !valid)
    return valid.error();
  return movie;
}

Movie Movie::create(std::uint32_t timeScale) {
  Movie movie;
  Bytes ftyp;
  // The 'ftyp' payload: the major brand, a minor-version word, then one compatible brand.
  appendU32(ftyp, fourcc("qt  "));
  appendU32(ftyp, 0x20050300);
  appendU32(ftyp, fourcc("qt  "));
  movie.m_atoms.push_back(Atom::leaf(fourcc("ftyp"), std::move(ftyp)));
  movie.m_atoms.push_back(
      Atom::box(kMoov, {Atom::leaf(fourcc("mvhd"), MovieHeader::make(timeScale, 0, 1))}));
  // An empty source: the new movie keeps all its atoms in memory, and nothing refers to a file
  // until save() is called.
  movie.m_source = ByteSource::fromBytes({});
  return movie;
}

// Returns the first failure found, in order: the movie atom and its header first, then each track
// in turn, with its messages prefixed "track 0: ", "track 1: " and so on. Every track needs a
// track header, a media header and a handler. The edit list, the data references and each sample
// table atom are optional, but each must parse when present.
Status Movie::validate() const {
  const Atom *movieAtom = moov();
  if (!movieAtom)
    return fail(ErrorKind::Missing, "no movie atom ('moov')");
  const Atom *mvhd = movieAtom->child(fourcc("mvhd"));
  if (!mvhd)
    return fail(ErrorKind::Missing, "no movie header ('mvhd')");
  auto header = MovieHeader::parse(mvhd->payload);
  if (!header)
    return header.error();
  // A zero time scale is rejected here, so code working in movie time never divides by it.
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
    // A track with no sample table passes once its headers parse; the checks below do not apply to
    // it.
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

namespace {

// The process's file creation mask, read without umask(), which would change it for every
// thread for a moment.
mode_t creationMask() {
  // Returns 022 when this file cannot be read or has no Umask line.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind from position 0 tests for the prefix. The text after "Umask:" is read in octal, with
    // strtoul skipping the leading whitespace, so "Umask:\t0027" gives 027.
    if (line.rfind("Umask:", 0) == 0)
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

} // namespace

// Writes the whole movie to a new file beside the target, forces it to disk, renames it over the
// target and reopens the result. Because the new file is in the same directory, the rename stays
// on one file system. The target then holds either the old movie or the complete new one, never a
// partial write.
Status Movie::save(const std::filesystem::path &path) {
  const std::filesystem::path folder =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the six X's with a unique suffix and creates the file with mode 0600; the
  // permissions are widened below. For the path "dir/a.mov" the pattern is "dir/.a.mov.XXXXXX".
  const int fd = mkstemp(pattern.data());
  if (fd < 0)
    return fail(ErrorKind::Io,
                "cannot write beside " + path.string() + ": " + std::strerror(errno));
  const std::filesystem::path temporary = pattern;
  std::FILE *file = fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return fail(ErrorKind::Io, "cannot write " + temporary.string());
  }
  auto written = write([file](ByteView bytes) -> Status {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
      return fail(ErrorKind::Io, std::string("write failed: ") + std::strerror(errno));
    return {};
  });
  // fflush moves the buffered bytes to the descriptor, and fsync moves them to the disk before the
  // rename makes them the target. The && skips fsync when fflush fails.
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  // fclose runs whatever happened before it, so the descriptor is released on every path.
  const bool closed = std::fclose(file) == 0;
  std::error_code error;
  // A movie file is an ordinary document: the same permissions a new file would get.
  std::filesystem::permissions(temporary, std::filesystem::perms(0666 & ~creationMask()),
                               std::filesystem::perm_options::replace, error);
  if (!written || !flushed || !closed) {
    std::filesystem::remove(temporary, error);
    // A writer failure is returned as it is, with its own message; otherwise it was the flush or
    // the close that failed.
    return written ? fail(ErrorKind::Io, "cannot finish writing " + path.string()) : written;
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::filesystem::remove(temporary, error);
    return fail(ErrorKind::Io, "cannot replace " + path.string() + ": " + error.message());
  }
  // Reloading makes the movie's source, atom origins and path those of the file just written, not
  // of the file it replaced. If this fails, the target has already been replaced and *this is left
  // as it was.
  auto reread = open(path);
  if (!reread)
    return withContext("the written movie does not read back: ", reread.error());
  *this = std::move(*reread);
  return {};
}

} // namespace kelvory::quicktime
