#include "platform/picture.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace platform {

Graphics::Graphics(QPaintDevice *device) : device_(device) {}

int Graphics::Width() const { return device_->width(); }

int Graphics::Height() const { return device_->height(); }

QFont Graphics::font() const {
  QFont f(TextFont.isEmpty() ? QStringLiteral("Sans Serif") : TextFont);
  f.setPixelSize(std::max(1, static_cast<int>(TextSize)));
  f.setBold(Bold);
  return f;
}

void Graphics::FillRect(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || device_->width() <= 0 || device_->height() <= 0)
    return;
  QPainter painter(device_);
  painter.fillRect(x, y, width, height, ForeColor);
}

void Graphics::DrawRect(int x, int y, int width, int height) {
  if (width <= 0 || height <= 0 || device_->width() <= 0 || device_->height() <= 0)
    return;
  // Four filled edges rather than a stroked rectangle: a pen of width 1 on QRect covers
  // (w + 1) x (h + 1) pixels, the classic outline covers exactly w x h.
  QPainter painter(device_);
  painter.fillRect(x, y, width, 1, ForeColor);
  painter.fillRect(x, y + height - 1, width, 1, ForeColor);
  painter.fillRect(x, y, 1, height, ForeColor);
  painter.fillRect(x + width - 1, y, 1, height, ForeColor);
}

void Graphics::DrawPicture(const Picture &picture, int x, int y, int width, int height, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight) {
  if (picture.isNull() || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
      device_->width() <= 0 || device_->height() <= 0)
    return;
  QPainter painter(device_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        sourceWidth != width || sourceHeight != height);
  painter.drawImage(QRect(x, y, width, height),
                    picture.hasMask() ? picture.composited() : picture.image(),
                    QRect(sourceX, sourceY, sourceWidth, sourceHeight));
}

void Graphics::DrawPicture(const Picture &picture, int x, int y) {
  DrawPicture(picture, x, y, picture.Width(), picture.Height(), 0, 0, picture.Width(),
              picture.Height());
}

double Graphics::StringWidth(const QString &text) const {
  return QFontMetricsF(font(), device_).horizontalAdvance(text);
}

void Graphics::DrawString(const QString &text, int x, int y) {
  // A picture of no size has nothing to draw on (and Qt would complain of it).
  if (device_->width() <= 0 || device_->height() <= 0)
    return;
  QPainter painter(device_);
  painter.setFont(font());
  painter.setPen(ForeColor);
  painter.drawText(QPointF(x, y), text);
}

Picture::Picture(int width, int height, int /*depth*/)
    : image_(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

Picture Picture::fromImage(const QImage &image) {
  Picture picture;
  picture.image_ = image.convertToFormat(QImage::Format_RGB32);
  return picture;
}

Graphics Picture::maskGraphics() {
  if (!mask_) {
    mask_ = QImage(image_.size(), QImage::Format_Grayscale8);
    mask_->fill(0);
  }
  return Graphics(&*mask_);
}

QImage Picture::composited() const {
  if (!mask_)
    return image_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // Premultiplied here, with exact rounding, so that Qt's source-over puts a pixel of level m
  // over v as v + (c - v) * (255 - m) / 255 to the nearest integer: the veil's 200 over v gives
  // v + (255 - v) * 55 / 255.
  QImage result(image_.size(), QImage::Format_ARGB32_Premultiplied);
  const auto scale = [](int channel, int alpha) { return (channel * alpha + 127) / 255; };
  for (int y = 0; y < result.height(); ++y) {
    const auto *colours = reinterpret_cast<const QRgb *>(image_.constScanLine(y));
    const uchar *levels = mask_->constScanLine(y);
    auto *pixels = reinterpret_cast<QRgb *>(result.scanLine(y));
    for (int x = 0; x < result.width(); ++x) {
      const int alpha = 255 - levels[x];
      pixels[x] = qRgba(scale(qRed(colours[x]), alpha), scale(qGreen(colours[x]), alpha),
                        scale(qBlue(colours[x]), alpha), alpha);
    }
  }
  return result;
}

} // namespace platform
