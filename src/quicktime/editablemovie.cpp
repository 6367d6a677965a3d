/*
 * Implements EditableMovie, a move-only owner of an optional AtomMovie and the file it is saved
 * to. The factories build the movie from a JPEG or as an empty movie. appendMovieSegment forwards
 * to AtomMovie::appendSegment. close saves when saveOnClose_ is set and then empties movie_; it
 * runs when called directly, from the destructor, and before a move assignment replaces the movie.
 * An empty movie_ marks an object that was closed or moved from, and duration, appendMovieSegment
 * and close check for it.
 */
#include "quicktime/editablemovie.h"

#include "quicktime/jpegmovie.h"

#include <fstream>
#include <iterator>

namespace kelvory::quicktime {

EditableMovie::EditableMovie(AtomMovie movie, std::filesystem::path file)
    : movie_(std::move(movie)), file_(std::move(file)) {}

EditableMovie::EditableMovie(EditableMovie &&other) noexcept
    : movie_(std::move(other.movie_)), file_(std::move(other.file_)),
      saveOnClose_(other.saveOnClose_), progress_(std::move(other.progress_)),
      lastError_(std::move(other.lastError_)) {
  // Moving from an optional leaves it engaged, so it is reset by hand. Together with the cleared
  // flag, this keeps the moved-from object's destructor from saving.
  other.movie_.reset();
  other.saveOnClose_ = false;
}

EditableMovie &EditableMovie::operator=(EditableMovie &&other) noexcept {
  // The current movie is closed, and saved if flagged, before being replaced. The returned status
  // is discarded here.
  if (this != &other) {
    (void)close();
    movie_ = std::move(other.movie_);
    file_ = std::move(other.file_);
    saveOnClose_ = other.saveOnClose_;
    progress_ = std::move(other.progress_);
    lastError_ = std::move(other.lastError_);
    other.movie_.reset();
    other.saveOnClose_ = false;
  }
  return *this;
}

EditableMovie::~EditableMovie() { (void)close(); }

Result<EditableMovie> EditableMovie::openStillImage(const std::filesystem::path &image) {
  std::ifstream in(image, std::ios::binary);
  if (!in)
    return fail(ErrorKind::Io, "cannot open " + image.string());
  // A still image for a movie cell is a few hundred kilobytes; refuse what cannot be one.
  constexpr std::uintmax_t kLargestImage = 64u << 20;
  std::error_code error;
  // The size is checked before reading, so an oversized file is never loaded. A failure to get the
  // size is reported the same way as an oversized file.
  const std::uintmax_t size = std::filesystem::file_size(image, error);
  if (error || size > kLargestImage)
    return fail(ErrorKind::Unsupported,
                image.string() + " is not a still image this library reads");
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto movie = stillImage(bytes);
  if (!movie)
    return withContext(image.string() + ": ", movie.error());
  return movie;
}

Result<EditableMovie> EditableMovie::stillImage(ByteView jpeg) {
  auto movie = movieFromJpeg(jpeg);
  if (!movie)
    return movie.error();
  // An empty path marks a movie with no file of its own; close refuses to save such a movie.
  return EditableMovie(std::move(*movie), {});
}

Result<EditableMovie> EditableMovie::create(const std::filesystem::path &file) {
  AtomMovie movie = AtomMovie::create();
  // An empty movie written over an existing file would take its place before the new movie is
  // complete, and a full disk at the save would then lose both: that file stays until the save.
  std::error_code error;
  // When exists fails, it sets error and returns false, so in that case the empty movie is written
  // as well.
  if (!std::filesystem::exists(file, error)) {
    if (auto saved = movie.save(file); !saved)
      return saved.error();
  }
  return EditableMovie(std::move(movie), file);
}

EditableMovie EditableMovie::createUnwritten(const std::filesystem::path &file) {
  return EditableMovie(AtomMovie::create(), file);
}

double EditableMovie::duration() const {
  if (!movie_)
    return 0;
  // Seconds are the duration in time-scale units divided by the time scale; for example, 1800 at
  // scale 600 gives 3.0.
  return double(movie_->duration()) / movie_->timeScale();
}

Status EditableMovie::appendMovieSegment(const EditableMovie &sourceMovie, double sourcePosition,
                                         double sourceDuration, bool showProgress) {
  if (!movie_ || !sourceMovie.movie_)
    return fail(ErrorKind::BadRequest, "no movie to append to or from");
  // An empty callback is passed when progress isn't wanted, and appendSegment tests the callback
  // before each call.
  const ProgressCallback none;
  auto appended = movie_->appendSegment(*sourceMovie.movie_, sourcePosition, sourceDuration,
                                        showProgress ? progress_ : none);
  if (!appended)
    lastError_ = appended.error();
  return appended;
}

Status EditableMovie::close() {
  if (!movie_)
    return {};
  Status result;
  // Saving happens only here; without the flag, close just drops the movie.
  if (saveOnClose_) {
    if (file_.empty())
      result = fail(ErrorKind::BadRequest,
                    "a movie opened from a still image has no movie file to save to");
    else
      result = movie_->save(file_);
  }
  if (!result)
    lastError_ = result.error();
  movie_.reset();
  return result;
}

} // namespace kelvory::quicktime
