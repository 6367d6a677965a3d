#pragma once

#include <QPixmap>
#include <QProxyStyle>

#include <optional>

namespace platform {

// The application's style: the system's own, drawn the same, except that it reads none of its
// pictures before they are drawn, and reads them as the PNG they are. Qt reads a picture whose
// format it is not told by asking every picture plugin of the system whether it knows it, which
// loads them all (TIFF, WebP, MNG and their libraries) into a start-up that shows none of them.
class ApplicationStyle final : public QProxyStyle {
public:
  // Over the style of that name (the one the user or the system chose).
  explicit ApplicationStyle(const QString &baseStyleName);

  QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                     const QWidget *widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

private:
  void drawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const;

  bool fusion_;
  mutable std::optional<QPixmap> groupBoxFrame_;
};

} // namespace platform
