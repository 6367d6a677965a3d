/*
 * Opens a movie and wraps it for editing; a file Movie::open refuses gives nothing.
 */
#include "platform/media/editable_movie.h"

namespace platform {

std::unique_ptr<EditableMovie> EditableMovie::open(const QString &path) {
  std::unique_ptr<Movie> movie = Movie::open(path);
  if (!movie)
    return nullptr;
  return std::unique_ptr<EditableMovie>(new EditableMovie(std::move(movie)));
}

} // namespace platform
