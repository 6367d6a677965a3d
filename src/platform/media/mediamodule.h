#pragma once

#include <filesystem>
#include <memory>

class QByteArray;
class QWidget;

namespace platform {

class FrameGrabber;
class MovieDecoder;
class MoviePlayer;
struct PictureFile;

// What the application asks of the media module: movies on FFmpeg, the player on Qt Multimedia
// and the PICT pictures FFmpeg decodes. Those libraries are more than half of what the
// application would load, and most sessions open no movie, so the module is loaded when the
// first movie (or PICT) is opened rather than at start-up (platform/mediasupport.h). The
// application reaches the module only through this class and the virtual functions of the
// objects it hands out; it does not link the module, so a direct call into it would not link.
class MediaSupport {
public:
  virtual ~MediaSupport() = default;

  // Nothing when the file cannot be opened as a movie (see MovieDecoder::open).
  virtual std::unique_ptr<MovieDecoder> openMovie(const std::filesystem::path &path) = 0;
  virtual std::unique_ptr<FrameGrabber> openFrameGrabber(const std::filesystem::path &path) = 0;
  // A player without a movie, owned by `parent`.
  virtual MoviePlayer *newMoviePlayer(QWidget *parent) = 0;
  // The picture of a file whose bytes look like a QuickDraw picture.
  virtual PictureFile decodePict(const QByteArray &bytes) = 0;
};

// The module's file name, and the function it hands its MediaSupport out by.
inline constexpr char kMediaModuleFileName[] = "libkelvorymedia.so";
inline constexpr char kMediaSupportFactory[] = "kelvoryMediaSupport";

} // namespace platform
