/*
 * Pairs a Movie with the file it belongs to and records the last failure in m_lastError. On close,
 * the movie is saved back to that file when m_saveOnClose is set. A moved-from object keeps no
 * movie and has saving turned off, so its destructor's close() does nothing. Movies built from a
 * still image carry an empty path, and close() refuses to save them.
 */
#include "quicktime/editablemovie.h"

#include "quicktime/jpegmovie.h"

#include <fstream>
#include <iterator>

namespace kelvory::quicktime {

EditableMovie::EditableMovie(Movie movie, std::filesystem::path file)
    : m_movie(std::move(movie)), m_file(std::move(file)) {}

EditableMovie::EditableMovie(EditableMovie &&other) noexcept
    : m_movie(std::move(other.m_movie)), m_file(std::move(other.m_file)),
      m_saveOnClose(other.m_saveOnClose), m_progress(std::move(other.m_progress)),
      m_lastError(std::move(other.m_lastError)) {
  other.m_movie.reset();
  other.m_saveOnClose = false;
}

// The movie already held here is closed first, and so may be saved, before the other's is taken;
// the result of that close is dropped.
EditableMovie &EditableMovie::operator=(EditableMovie &&other) noexcept {
  if (this != &other) {
    (void)close();
    m_movie = std::move(other.m_movie);
    m_file = std::move(other.m_file);
    m_saveOnClose = other.m_saveOnClose;
    m_progress = std::move(other.m_progress);
    m_lastError = std::move(other.m_lastError);
    other.m_movie.reset();
    other.m_saveOnClose = false;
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
  const std::uintmax_t size = std::filesystem::file_size(image, error);
  if (error || size > kLargestImage)
    return fail(ErrorKind::Unsupported,
                image.string() + " is not a still image this library reads");
  // The whole image is read into memory only after the size check has passed.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto movie = movieFromJpeg(bytes);
  if (!movie)
    return withContext(image.string() + ": ", movie.error());
  return EditableMovie(std::move(*movie), {});
}

// The new empty movie is written to file first, so the file exists before any edit and close() has
// somewhere to save.
Result<EditableMovie> EditableMovie::create(const std::filesystem::path &file) {
  Movie movie = Movie::create();
  if (auto saved = movie.save(file); !saved)
    return saved.error();
  return EditableMovie(std::move(movie), file);
}

double EditableMovie::duration() const {
  if (!m_movie)
    return 0;
  // Divides units by units per second; e.g. a duration of 1800 at a time scale of 600 gives 3.0
  // seconds.
  return double(m_movie->duration()) / m_movie->timeScale();
}

Status EditableMovie::appendMovieSegment(const EditableMovie &sourceMovie, double sourcePosition,
                                         double sourceDuration, bool showProgress) {
  if (!m_movie || !sourceMovie.m_movie)
    return fail(ErrorKind::BadRequest, "no movie to append to or from");
  // When progress is not wanted, an empty callback is passed, so appendSegment reports nothing.
  const ProgressCallback none;
  auto appended = m_movie->appendSegment(*sourceMovie.m_movie, sourcePosition, sourceDuration,
                                         showProgress ? m_progress : none);
  if (!appended)
    m_lastError = appended.error();
  return appended;
}

// The first call releases the movie, so any later call, including the destructor's, returns
// success at once.
Status EditableMovie::close() {
  if (!m_movie)
    return {};
  Status result;
  if (m_saveOnClose) {
    if (m_file.empty())
      result = fail(ErrorKind::BadRequest,
                    "a movie opened from a still image has no movie file to save to");
    else
      result = m_movie->save(m_file);
  }
  // When no save was asked for, result stays a default Status and no error is recorded.
  if (!result)
    m_lastError = result.error();
  m_movie.reset();
  return result;
}

} // namespace kelvory::quicktime
