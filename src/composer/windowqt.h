#pragma once

#include "platform/window.h"

class QPushButton;

namespace platform {
class MovieDecoder;
class MoviePlayer;
} // namespace platform

// The frame picker: plays the imported movie and takes one of its frames as the background.
class WindowQT : public platform::Window {
public:
  WindowQT();

  platform::MoviePlayer *MoviePlayer1 = nullptr;
  QPushButton *BevelButton1 = nullptr;
  QPushButton *BevelButton2 = nullptr;

  void BevelButton1_Action();
  void BevelButton2_Action();
  void AddMenuHandlers() {}

  // Shows the picker and brings it to the front, unless opening it closed it again (no movie).
  // An open picker first takes the movie the composer now has, if that is another.
  void Show();
  // The composer has a new movie: the open picker shows it from its first frame, fitted as when
  // it opened, so that nothing can be taken from the movie it had.
  void followMovieSource();

protected:
  void Event_Open() override;

private:
  void Layout();
  void CreateControls();
  void _CreateControls0();
  // Gives the player the composer's movie and sizes the window to it; closes the window with a
  // message where there is nothing to show.
  void showMovieSource();
  // A movie larger than the screen is shown smaller, so that its controller and the button row
  // stay in view.
  void fitPlayerToScreen(const platform::MovieDecoder &movie);
};

WindowQT &windowQT();
// The open picker, or nothing; none is made.
WindowQT *openWindowQT();
