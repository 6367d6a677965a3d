#include "about/networksupport.h"

#include "platform/moduleloader.h"

QString networkSupportFailure(const QString &reason) {
  return QStringLiteral("The network support cannot be loaded: %1.").arg(reason);
}

NetworkSupport *networkSupport(QString *reason) {
  // Tried once, like the movie support: every check until the next start tells the same reason.
  static QString failure;
  static NetworkSupport *const loaded = [] {
    void *factory =
        platform::moduleFactory(kNetworkModuleFileName, kNetworkSupportFactory, &failure);
    if (!factory)
      return static_cast<NetworkSupport *>(nullptr);
    NetworkSupport *support = reinterpret_cast<NetworkSupport *(*)()>(factory)();
    if (!support)
      failure = QStringLiteral("the module gives no network support");
    return support;
  }();
  if (!loaded && reason)
    *reason = failure;
  return loaded;
}
