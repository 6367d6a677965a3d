#include "platform/mediasupport.h"

#include "platform/moduleloader.h"

namespace platform {

namespace {

using Factory = MediaSupport *(*)();

MediaSupport *fromFactory(void *symbol, QString *reason) {
  MediaSupport *support = reinterpret_cast<Factory>(symbol)();
  if (!support && reason)
    *reason = QStringLiteral("the module gives no movie support");
  return support;
}

} // namespace

QString mediaSupportFailure(const QString &reason) {
  return QStringLiteral("The movie support cannot be loaded: %1.").arg(reason);
}

MediaSupport *mediaSupport(QString *reason) {
  // Tried once: a module that could not be loaded stays so until the next start, and every
  // window that wants it tells the same reason.
  static QString failure;
  static MediaSupport *const loaded = [] {
    void *factory = moduleFactory(kMediaModuleFileName, kMediaSupportFactory, &failure);
    return factory ? fromFactory(factory, &failure) : nullptr;
  }();
  if (!loaded && reason)
    *reason = failure;
  return loaded;
}

} // namespace platform
