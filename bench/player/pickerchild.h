#pragma once

// The application, run in a child process of the benchmark, with the frame picker driven as a
// user drives it: "Get Image from Movie" ticked in the inspector, File > Import Movie answered
// with the movie, then the picker's own buttons. The benchmark sends one command a line on the
// child's input and reads one answer a line on its output:
//   open   imports the movie; the picker opens on it   -> "picture X Y WIDTH HEIGHT" (on screen)
//   play   clicks the play button                      -> "pressed SECONDS" (wall clock)
//   step   clicks the step forward button              -> "pressed SECONDS"
//   get    clicks "Get Picture", which closes the picker -> "done"
//   rss    -> "rss KIB", the process's resident memory
//   quit   ends the application                        -> nothing
// Anything that goes wrong is answered "error TEXT".

#include <QString>

namespace playerbench {

int runPickerChild(const QString &movie);

} // namespace playerbench
