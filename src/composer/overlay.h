#pragma once

#include <QColor>
#include <QString>

namespace platform {
class Graphics;
}

// The one definition of how the frame rectangle and the message are drawn on a movie-sized
// target: the composer's movie frame and the export's movie cell both go through it, so the
// published page shows exactly what the user saw.
//
// `colour` is the target's colour plane, drawn in `textColor`; `mask`, when given, is its
// transparency plane, drawn at level 0 (opaque) at the same places. `width` and `height` are
// the target's size. `font` and `text` are the document's font name and message: when the
// message is drawn and either is empty, its default (storeDefaultFont, storeDefaultMessage in
// composer/mainwin.h) is stored back into it.
//
// Fitting the message yields to the event loop. `textColor`, `font` and `text` are touched only
// before the first yield, so the window that owns them may be closed during the call; the caller
// checks that it is still there before it reads anything of it again.
void drawOverlay(platform::Graphics &colour, platform::Graphics *mask, int width, int height,
                 bool frame, bool message, const QColor &textColor, QString &font, QString &text);
