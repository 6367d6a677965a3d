#pragma once

// How the page hands the visitor from the poster movie to the movie itself: the items of the
// inspector's embed pop-up, in order.
namespace exporter {

// The type holds every index of the pop-up, so that one outside the three modes (no selection)
// passes through as it is: such a mode has no script in the page and no sprite template.
enum EmbedMode : int { InternalList = 0, ExternalList = 1, ChainedMovies = 2 };

inline EmbedMode embedModeOf(int popupIndex) { return static_cast<EmbedMode>(popupIndex); }

} // namespace exporter
