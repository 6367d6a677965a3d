#include "platform/applicationstyle.h"

#include "platform/resources.h"

#include <QGroupBox>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace platform {
namespace {

// One of the style's standard icons, made by the style only when it is first drawn or measured.
// Every menu bar asks for the icon of its overflow button as it is made, and the style reads
// that icon's pictures then, though the button shows only when the menus do not fit.
class DeferredStandardIcon final : public QIconEngine {
public:
  DeferredStandardIcon(QStyle *style, QStyle::StandardPixmap which)
      : style_(style), which_(which) {}

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                       qreal scale) override {
    return icon().pixmap(size, scale, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  bool isNull() override { return icon().isNull(); }
  QIconEngine *clone() const override { return new DeferredStandardIcon(*this); }

private:
  // Nothing is drawn for a style that is gone.
  const QIcon &icon() {
    if (!icon_)
      icon_ = style_ ? style_->standardIcon(which_) : QIcon();
    return *icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap which_;
  std::optional<QIcon> icon_;
};

// Fusion's group box frame: a picture drawn as nine pieces, its corners 6 pixels square, from
// a little below the top of the box when it has a title or a check box, where they sit.
const QString kFusionGroupBoxFrame =
    QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
constexpr int kFrameCorner = 6;
constexpr int kFrameTopMargin = 3;

} // namespace

ApplicationStyle::ApplicationStyle(const QString &baseStyleName)
    : QProxyStyle(baseStyleName),
      fusion_(baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0) {}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption *option,
                                     const QWidget *widget) const {
  if (!option &&
      (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton))
    return QIcon(new DeferredStandardIcon(baseStyle(), which));
  return QProxyStyle::standardIcon(which, option, widget);
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                     QPainter *painter, const QWidget *widget) const {
  if (element == PE_FrameGroupBox && fusion_)
    drawGroupBoxFrame(option, painter, widget);
  else
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ApplicationStyle::drawGroupBoxFrame(const QStyleOption *option, QPainter *painter,
                                         const QWidget *widget) const {
  if (!groupBoxFrame_)
    groupBoxFrame_ = QPixmap::fromImage(readPng(kFusionGroupBoxFrame));
  const auto *box = qobject_cast<const QGroupBox *>(widget);
  const bool headless = box && !box->isCheckable() && box->title().isEmpty();
  const int top = headless ? kFrameTopMargin
                           : std::max(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight),
                                      option->fontMetrics.height()) +
                                 kFrameTopMargin;
  qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0),
                    QMargins(kFrameCorner, kFrameCorner, kFrameCorner, kFrameCorner),
                    *groupBoxFrame_);
}

} // namespace platform
