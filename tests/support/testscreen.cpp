#include "support/testscreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <qpa/qplatformnativeinterface.h>

namespace {

// The offscreen platform hands out its configuration (its screens and their geometry) and
// takes a new one through these two functions of its native interface.
using GetConfiguration = QJsonObject (*)(QPlatformNativeInterface *);
using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);

bool resizeScreen(QSize size) {
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    return false;
  QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
  const auto get =
      reinterpret_cast<GetConfiguration>(native->nativeResourceForIntegration("configuration"));
  const auto set =
      reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
  if (!get || !set)
    return false;
  QJsonObject configuration = get(native);
  QJsonArray screens = configuration.value(QLatin1String("screens")).toArray();
  if (screens.size() != 1)
    return false;
  // The same name keeps it the same screen, so the windows on it stay where they are.
  QJsonObject screen = screens.first().toObject();
  screen.insert(QLatin1String("width"), size.width());
  screen.insert(QLatin1String("height"), size.height());
  screens.replace(0, screen);
  configuration.insert(QLatin1String("screens"), screens);
  set(configuration, native);
  // The platform reports the change as a window-system event.
  QCoreApplication::processEvents();
  return QGuiApplication::primaryScreen()->size() == size;
}

} // namespace

ScreenSize::ScreenSize(QSize size) : former_(QGuiApplication::primaryScreen()->size()) {
  applied_ = resizeScreen(size);
}

ScreenSize::~ScreenSize() {
  if (applied_)
    resizeScreen(former_);
}
