#pragma once

#include "quicktime/atommovie.h"
#include "quicktime/bytes.h"
#include "quicktime/result.h"

#include <filesystem>
#include <optional>

namespace kelvory::quicktime {

// A movie being made or changed in memory, the framework's way: opened from a still image or
// created as a new file, grown by appending segments of other movies, and written when it is
// released if SaveOnClose is set.
class EditableMovie {
public:
  // The still image file (a JPEG) as a movie of one frame, one second long.
  static Result<EditableMovie> openStillImage(const std::filesystem::path &image);
  // The same from the JPEG's bytes in memory.
  static Result<EditableMovie> stillImage(ByteView jpeg);
  // A new, empty movie for file. An existing file there is kept until the movie is saved over
  // it; otherwise the empty movie is written at once.
  static Result<EditableMovie> create(const std::filesystem::path &file);
  // A new, empty movie for file that writes nothing before it is saved, so that a movie made in
  // several steps reaches its file once, whole.
  static EditableMovie createUnwritten(const std::filesystem::path &file);

  EditableMovie(EditableMovie &&other) noexcept;
  EditableMovie &operator=(EditableMovie &&other) noexcept;
  EditableMovie(const EditableMovie &) = delete;
  EditableMovie &operator=(const EditableMovie &) = delete;
  // Writes the movie to its file when SaveOnClose is set; a failure is kept in lastError() only.
  ~EditableMovie();

  void setSaveOnClose(bool save) { saveOnClose_ = save; }

  // Length in seconds.
  double duration() const;

  // Appends [sourcePosition, sourcePosition + sourceDuration) seconds of sourceMovie after this
  // movie's end. With showProgress the progress handler, if one is set, hears how far it got.
  Status appendMovieSegment(const EditableMovie &sourceMovie, double sourcePosition,
                            double sourceDuration, bool showProgress);
  void setProgressHandler(ProgressCallback handler) { progress_ = std::move(handler); }

  // Writes now when SaveOnClose is set; afterwards the object holds no movie and writes nothing.
  Status close();

  const AtomMovie &movie() const { return *movie_; }
  const std::optional<Error> &lastError() const { return lastError_; }

private:
  EditableMovie(AtomMovie movie, std::filesystem::path file);

  std::optional<AtomMovie> movie_;
  std::filesystem::path file_;
  bool saveOnClose_ = false;
  ProgressCallback progress_;
  std::optional<Error> lastError_;
};

} // namespace kelvory::quicktime
