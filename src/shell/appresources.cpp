#include "shell/appresources.h"

#include "platform/resources.h"

#include <future>

namespace {

using Loaded = std::optional<platform::Picture>;

// A picture of the application: read once and kept for the run. Its reading may have been
// started ahead, on a thread of its own.
struct Slot {
  int number;
  Loaded picture;
  std::future<Loaded> reading;

  const Loaded &get() {
    if (!picture)
      picture = reading.valid() ? reading.get() : platform::GetPicture(number);
    return picture;
  }
  void readAhead() {
    if (!picture && !reading.valid())
      reading = std::async(std::launch::async, platform::GetPicture, number);
  }
  void release() {
    reading = {};
    picture.reset();
  }
};

Slot backgroundMainSlot{168, {}, {}};
Slot kelvoryWinSlot{169, {}, {}};

} // namespace

std::optional<platform::Picture> backgroundMain() { return backgroundMainSlot.get(); }

std::optional<platform::Picture> KELVORY_win() { return kelvoryWinSlot.get(); }

std::optional<QCursor> openhand() { return platform::getCursor(168); }

std::optional<QCursor> closehand() { return platform::getCursor(169); }

std::optional<QCursor> curseur() { return platform::getCursor(170); }

void readApplicationPicturesAhead() {
  backgroundMainSlot.readAhead();
  kelvoryWinSlot.readAhead();
}

void releaseApplicationPictures() {
  backgroundMainSlot.release();
  kelvoryWinSlot.release();
}
