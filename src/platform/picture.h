#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

class QPaintDevice;

namespace platform {

class Picture;

// Drawing on a picture plane or inside a canvas's paint event, with the classic semantics:
// DrawRect outlines exactly w x h pixels with a one-pixel pen, DrawString puts the baseline
// at y, StringWidth is a real number, and text sizes are in pixels.
class Graphics {
public:
  explicit Graphics(QPaintDevice *device);

  QColor ForeColor = Qt::black;
  QString TextFont;
  double TextSize = 12;
  bool Bold = false;

  int Width() const;
  int Height() const;

  void FillRect(int x, int y, int width, int height);
  void DrawRect(int x, int y, int width, int height);
  // Draws the source rectangle of a picture scaled into the destination rectangle; where
  // the picture has a mask, its transparency is honoured.
  void DrawPicture(const Picture &picture, int x, int y, int width, int height, int sourceX,
                   int sourceY, int sourceWidth, int sourceHeight);
  // Draws the whole picture at its own size.
  void DrawPicture(const Picture &picture, int x, int y);
  double StringWidth(const QString &text) const;
  void DrawString(const QString &text, int x, int y);

  QFont font() const;

private:
  QPaintDevice *device_;
};

// A picture: a 32-bit colour plane and, once asked for, a mask of the same size whose grey
// level gives each pixel's transparency (0 opaque, 255 fully transparent).
class Picture {
public:
  Picture() = default;
  // A new picture of that size, white and without a mask. Only 32 bits per pixel exist here.
  Picture(int width, int height, int depth = 32);
  static Picture fromImage(const QImage &image);

  bool isNull() const { return image_.isNull(); }
  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }

  Graphics graphics() { return Graphics(&image_); }
  // The mask's own graphics; the mask is made (fully opaque) on first use. Draw grey levels
  // in it with ForeColor = QColor(level, level, level).
  Graphics maskGraphics();
  bool hasMask() const { return mask_.has_value(); }

  const QImage &image() const { return image_; }
  QImage &image() { return image_; }
  const std::optional<QImage> &mask() const { return mask_; }
  // The colour plane with the mask turned into alpha (premultiplied), ready to be composed
  // over what lies beneath.
  QImage composited() const;

private:
  QImage image_;
  std::optional<QImage> mask_;
};

} // namespace platform
