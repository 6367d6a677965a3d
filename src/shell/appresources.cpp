#include "shell/appresources.h"

#include "platform/resources.h"

namespace {

std::optional<platform::Picture> backgroundMainSlot;
std::optional<platform::Picture> kelvoryWinSlot;

std::optional<platform::Picture> cached(std::optional<platform::Picture> &slot, int number) {
  if (!slot)
    slot = platform::GetPicture(number);
  return slot;
}

} // namespace

std::optional<platform::Picture> backgroundMain() { return cached(backgroundMainSlot, 168); }

std::optional<platform::Picture> KELVORY_win() { return cached(kelvoryWinSlot, 169); }

std::optional<QCursor> openhand() { return platform::getCursor(168); }

std::optional<QCursor> closehand() { return platform::getCursor(169); }

std::optional<QCursor> curseur() { return platform::getCursor(170); }

void releaseApplicationPictures() {
  backgroundMainSlot.reset();
  kelvoryWinSlot.reset();
}
