#include "platform/mediasupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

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

MediaSupport *loadMediaSupport(const QString &file, QString *reason) {
  // Never unloaded once it gave its support: the objects it hands out live in it.
  void *module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (reason)
      *reason = QString::fromLocal8Bit(::dlerror());
    return nullptr;
  }
  void *factory = ::dlsym(module, kMediaSupportFactory);
  if (!factory) {
    if (reason)
      *reason = QString::fromLocal8Bit(::dlerror());
    ::dlclose(module);
    return nullptr;
  }
  return fromFactory(factory, reason);
}

MediaSupport *mediaSupport(QString *reason) {
  // Tried once: a module that could not be loaded stays so until the next start, and every
  // window that wants it tells the same reason.
  static QString failure;
  static MediaSupport *const loaded = [] {
    // A program that links the module (the tests) has it already.
    if (void *linked = ::dlsym(RTLD_DEFAULT, kMediaSupportFactory))
      return fromFactory(linked, &failure);
    return loadMediaSupport(QDir(QCoreApplication::applicationDirPath())
                                .filePath(QString::fromLatin1(kMediaModuleFileName)),
                            &failure);
  }();
  if (!loaded && reason)
    *reason = failure;
  return loaded;
}

} // namespace platform
