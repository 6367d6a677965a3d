#pragma once

#include "platform/base/folderitem.h"

// How a movie's size is held against the background: the File menu wants the movie strictly
// smaller, a drop lets it fill the background exactly.
enum class MovieSizeTest { Strict, Inclusive };

// The steps the File menu's Import Movie and a dropped movie share once the file is known:
// record it as the document's movie, then hand it to the frame picker ("Get image from movie"
// mode) or test its size against the background and show its facts.
void importMovieFile(const platform::FolderItem &file, int controllerAllowance, MovieSizeTest test);
