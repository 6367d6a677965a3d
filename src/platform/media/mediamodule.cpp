// The media module's side of MediaSupport: what the application opens through it.

#include "platform/media/mediamodule.h"

#include "platform/media/framegrabber.h"
#include "platform/media/moviedecoder.h"
#include "platform/media/movieplayer.h"
#include "platform/media/pictpicture.h"

namespace {

// Each member only forwards to the module's own code, which the application reaches through this
// object alone.
class ModuleMediaSupport final : public platform::MediaSupport {
public:
  std::unique_ptr<platform::MovieDecoder> openMovie(const std::filesystem::path &path) override {
    return platform::MovieDecoder::open(path);
  }
  std::unique_ptr<platform::FrameGrabber>
  openFrameGrabber(const std::filesystem::path &path) override {
    return platform::FrameGrabber::open(path);
  }
  // The caller gets a raw pointer; the parent widget owns the player.
  platform::MoviePlayer *newMoviePlayer(QWidget *parent) override {
    return new platform::MoviePlayer(parent);
  }
  platform::PictureFile decodePict(const QByteArray &bytes) override {
    return platform::pict::decode(bytes);
  }
};

} // namespace

// C linkage and default visibility keep the name unmangled and exported, so it can be looked up by
// the kMediaSupportFactory string once the module is loaded.
extern "C" __attribute__((visibility("default"))) platform::MediaSupport *kelvoryMediaSupport() {
  // Every call returns the same object, made on the first call.
  static ModuleMediaSupport support;
  return &support;
}
