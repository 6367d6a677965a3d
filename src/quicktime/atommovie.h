#pragma once

#include "quicktime/atom.h"
#include "quicktime/bytesource.h"
#include "quicktime/headers.h"
#include "quicktime/result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvory::quicktime {

struct Rect {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect &) const = default;
};

// A track to add to a movie: all its samples go into one chunk of a new 'mdat'.
struct NewTrack {
  struct Sample {
    Bytes data;
    std::uint32_t duration = 0; // media time scale
    bool sync = true;
  };

  FourCC handler = 0; // 'vide', 'sprt', ...
  std::string handlerName;
  std::uint32_t mediaTimeScale = 600;
  double width = 0;
  double height = 0;
  std::int16_t layer = 0;
  Bytes sampleDescription; // one whole 'stsd' entry
  std::vector<Sample> samples;
  std::optional<Bytes> mediaProperties; // the media's property atom ('code'), if any
  std::string name;                     // the track name kept in its user data; empty for none
};

using ProgressCallback = std::function<void(double fraction)>;

// A duration counted in units of time scale `from`, counted in units of `to`: rounded to the
// nearest unit, never overflowing (the largest duration instead); unchanged when `from` is 0.
std::uint64_t rescaleDuration(std::uint64_t duration, std::uint32_t from, std::uint32_t to);

// A QuickTime movie held as its atom tree. Atoms the library does not edit are written back byte
// for byte; media data stays in the file it came from until the movie is written.
//
// Chunk offsets inside the tree always refer to the layout of the file the movie was read from;
// atoms added since are given places past its end. Writing maps every offset to where its bytes
// land.
//
// Defined in four files: atommoviefile.cpp opens, checks and saves; atommovie.cpp reads and edits
// headers, names, bounds and samples; atommovietracks.cpp adds tracks; atommovielayout.cpp lays
// out the bytes written, chunk offsets included.
class AtomMovie {
public:
  static Result<AtomMovie> open(const std::filesystem::path &path);
  static Result<AtomMovie> fromBytes(Bytes bytes);
  // An empty movie: a file type atom and a movie header, no tracks.
  static AtomMovie create(std::uint32_t timeScale = 600);

  const std::filesystem::path &path() const { return path_; }
  const std::vector<Atom> &atoms() const { return atoms_; }

  std::uint32_t timeScale() const;
  std::uint64_t duration() const;
  void setDuration(std::uint64_t duration);

  int trackCount() const;
  TrackHeader trackHeader(int index) const;
  void setTrackHeader(int index, const TrackHeader &header);
  MediaHeader mediaHeader(int index) const;
  FourCC handlerType(int index) const;
  // The track rectangle through the track matrix, in movie coordinates.
  Rect trackBounds(int index) const;
  // The raw characters of the track's user data item 'name'; empty when it has none.
  std::string trackName(int index) const;
  Status setTrackName(int index, const std::string &name);
  // The track matrix becomes the one that maps source onto destination (any previous one is
  // dropped).
  Status mapTrack(int index, const Rect &source, const Rect &destination);
  // The bytes of a track's samples, in decoding order.
  Result<std::vector<Bytes>> trackSamples(int index) const;

  // Adds a copy of another movie's track as the last track, its sample data copied into this movie.
  // Returns the new track's index.
  Result<int> insertTrackCopy(const AtomMovie &from, int index);
  int addTrack(const NewTrack &track);
  // Appends [position, position + length) of every track of from, in seconds, after this movie's
  // end.
  Status appendSegment(const AtomMovie &from, double position, double length,
                       const ProgressCallback &progress = {});

  // Writes the movie, replacing path atomically; the movie then refers to the written file.
  Status save(const std::filesystem::path &path);
  Result<Bytes> toBytes() const;

private:
  AtomMovie() = default;
  static Result<AtomMovie> load(std::shared_ptr<const ByteSource> source);
  Status validate() const;

  Atom *moov();
  const Atom *moov() const;
  std::vector<Atom *> tracks();
  std::vector<const Atom *> tracks() const;
  Atom &track(int index);
  const Atom &track(int index) const;
  MovieHeader movieHeader() const;
  void storeMovieHeader(const MovieHeader &header);

  Result<Bytes> readMedia(std::uint64_t offset, std::uint64_t length) const;
  // Appends an 'mdat' holding data; returns the offset its first byte has in this movie's layout.
  std::uint64_t appendMediaData(Bytes data);
  std::uint32_t takeTrackId();
  // Puts trak after the movie's last track (after the movie header when there is none) and makes
  // the movie at least duration long; returns the track's index.
  int appendTrack(Atom trak, std::uint64_t duration);

  using Sink = std::function<Status(ByteView)>;
  Status write(const Sink &sink) const;

  std::vector<Atom> atoms_;
  std::shared_ptr<const ByteSource> source_;
  std::filesystem::path path_;
  std::uint64_t layoutEnd_ = 0;
};

} // namespace kelvory::quicktime
