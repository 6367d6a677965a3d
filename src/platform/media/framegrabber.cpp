/*
 * Opens a movie file through its own MovieDecoder for a FrameGrabber; both path forms end in the
 * same opening.
 */
#include "platform/media/framegrabber.h"

#include <QFile>

namespace platform {

std::unique_ptr<FrameGrabber> FrameGrabber::open(const QString &path) {
  // QFile::encodeName turns the name into the local file-system encoding.
  return open(std::filesystem::path(QFile::encodeName(path).toStdString()));
}

std::unique_ptr<FrameGrabber> FrameGrabber::open(const std::filesystem::path &path) {
  std::unique_ptr<MovieDecoder> movie = MovieDecoder::open(path);
  if (!movie)
    return nullptr;
  return std::unique_ptr<FrameGrabber>(new FrameGrabber(std::move(movie)));
}

} // namespace platform
