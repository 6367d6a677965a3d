#pragma once

namespace platform {

// The movie controller bar's height. The player draws its bar this high, and wherever a movie
// is sized or tested against the background, the bar counts this much in the movie's height
// while it is on.
inline constexpr int kControllerBarHeight = 16;

} // namespace platform
