// The movie frame's overlay: a light veil over the movie's area with the frame rectangle and
// the fitted message, which the export draws on its movie cell by the same rule.
#include "composer/overlay.h"

#include "composer/dalvocanvas.h"
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "platform/application.h"
#include "platform/base/textnumber.h"
#include "platform/picture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>

namespace {

const QColor kVeilColour(255, 255, 255);
// 55/255 of the veil's white covers the background.
constexpr int kVeilLevel = 200;
constexpr int kOpaqueLevel = 0;
constexpr int kFrameInset = 4;
constexpr double kStartTextSize = 48;
// Room the message leaves free in the frame, both sides together.
constexpr double kMessageRoom = 28;
// The fitting stops here even when the message still does not fit (a frame narrower than
// the room, or a very long message); the message is then drawn at this size, centred and
// cut by the frame's edges. One pixel keeps every message that fits at some size at the size
// the plain rule would choose.
constexpr double kSmallestTextSize = 1;

QColor level(int grey) { return QColor(grey, grey, grey); }

// Bumped by every overlay drawing, so that a drawing interrupted by another one (the text
// fitting yields to the event loop) leaves the newer overlay in place.
int overlayGeneration = 0;

} // namespace

void drawOverlay(platform::Graphics &colour, platform::Graphics *mask, int width, int height,
                 bool frame, bool message, const QColor &textColor, QString &font, QString &text) {
  colour.ForeColor = textColor;
  if (mask)
    mask->ForeColor = level(kOpaqueLevel);

  if (frame) {
    const int inset = kFrameInset;
    if (mask)
      mask->DrawRect(inset, inset, width - 2 * inset, height - 2 * inset);
    colour.DrawRect(inset, inset, width - 2 * inset, height - 2 * inset);
  }

  if (message) {
    storeDefaultFont(font);
    storeDefaultMessage(text);
    // The fitting yields to the event loop, where the window that owns `font` and `text` may be
    // closed and freed: from here on only these copies are read.
    const QString fontName = font;
    const QString shown = text;

    colour.TextFont = fontName;
    colour.Bold = true;
    if (mask) {
      mask->TextFont = fontName;
      mask->Bold = true;
    }
    colour.TextSize = kStartTextSize;
    while (width < colour.StringWidth(shown) + kMessageRoom &&
           colour.TextSize > kSmallestTextSize) {
      colour.TextSize -= 1;
      platform::YieldToNextThread();
    }
    const int sw = static_cast<int>(colour.StringWidth(shown));
    if (mask)
      mask->TextSize = colour.TextSize;
    const int x = static_cast<int>((width - sw) / 2.0);
    const int y = static_cast<int>(height / 2.0);
    colour.DrawString(shown, x, y);
    if (mask)
      mask->DrawString(shown, x, y);
  }
}

void MainWin::AfficheMovie(const QString &) {
  if (MovieSource.isNull())
    return;
  const int generation = ++overlayGeneration;
  WindowInfo &inspector = windowInfo();

  const int W = platform::Val(inspector.FieldmovieWidth->text());
  const int H = platform::Val(inspector.FieldmovieHeight->text());
  CanvasMovie->resize(W, CanvasMovie->height());
  CanvasMovie->resize(CanvasMovie->width(), H);

  platform::Picture overlay(W, H, 32);
  platform::Graphics colour = overlay.graphics();
  platform::Graphics mask = overlay.maskGraphics();
  colour.ForeColor = kVeilColour;
  colour.FillRect(0, 0, W, H);
  mask.ForeColor = level(kVeilLevel);
  mask.FillRect(0, 0, W, H);

  // The drawing yields to the event loop, which may close this window and free it.
  const QPointer<MainWin> self(this);
  drawOverlay(colour, &mask, W, H, inspector.CheckBoxFrame->isChecked(),
              inspector.CheckBoxAddTEXT->isChecked(), TextColor, WhichFont, QuelmMessage);
  if (!self || generation != overlayGeneration)
    return;
  CanvasMovie->setBackdrop(std::move(overlay));

  // Keeps the resized frame on the picture, the vertical edge first. The frame's corner is
  // taken in the window, as the imports keep it: the scroll offsets do not enter.
  const platform::Picture &pic = CanvasImg->pic;
  const QPoint origin = CanvasImg->pos();
  const QPoint corner = CanvasMovie->pos() + origin;
  if (pic.Height() < corner.y() + CanvasMovie->height())
    CanvasMovie->move(CanvasMovie->x(), pic.Height() - CanvasMovie->height() - origin.y());
  if (pic.Width() < corner.x() + CanvasMovie->width())
    CanvasMovie->move(pic.Width() - CanvasMovie->width() - origin.x(), CanvasMovie->y());
  // In a scrolled composer the window's edges are not the picture's.
  keepFrameOnPicture();
}
