// libFuzzer harness over the QuickTime reader (and the other readers of outside bytes: QT atom
// containers, JPEG frame headers): whatever the bytes, reading either fails cleanly or gives a
// movie that every read-only call, a write, a second read and a track copy all survive.
#include "quicktime/atommovie.h"
#include "quicktime/jpegmovie.h"
#include "quicktime/qtatomcontainer.h"

#include <cstddef>
#include <cstdint>

namespace qt = kelvory::quicktime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  qt::Bytes bytes(data, data + size);
  (void)qt::parseAtomContainer(bytes);
  (void)qt::readJpegSize(bytes);
  auto movie = qt::AtomMovie::fromBytes(bytes);
  if (!movie)
    return 0;
  for (int i = 0; i < movie->trackCount(); ++i) {
    (void)movie->trackBounds(i);
    (void)movie->trackName(i);
    (void)movie->trackSamples(i);
  }
  auto written = movie->toBytes();
  if (!written)
    return 0;
  // What we write we must read back, and writing that again changes nothing.
  auto again = qt::AtomMovie::fromBytes(*written);
  if (!again)
    __builtin_trap();
  auto rewritten = again->toBytes();
  if (!rewritten || *rewritten != *written)
    __builtin_trap();
  if (movie->trackCount() > 0) {
    qt::AtomMovie copy = qt::AtomMovie::create();
    if (auto inserted = copy.insertTrackCopy(*movie, 0); inserted) {
      (void)copy.mapTrack(*inserted, copy.trackBounds(*inserted), qt::Rect{0, 0, 320, 240});
      auto copied = copy.toBytes();
      if (!copied || !qt::AtomMovie::fromBytes(*copied))
        __builtin_trap();
    }
  }
  return 0;
}
