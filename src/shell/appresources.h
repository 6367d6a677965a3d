#pragma once

#include "platform/picture.h"

#include <QCursor>

#include <optional>

// The application's pictures (loaded once, kept for the run) and cursors (loaded afresh at
// every call).
std::optional<platform::Picture> backgroundMain();
std::optional<platform::Picture> KELVORY_win();
std::optional<QCursor> openhand();
std::optional<QCursor> closehand();
std::optional<QCursor> curseur();

// Starts reading the pictures on threads of their own, so that the windows that show them
// can be made meanwhile.
void readApplicationPicturesAhead();
void releaseApplicationPictures();
