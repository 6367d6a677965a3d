/*
 * Finds a module's extern "C" factory, first among symbols already in the process, otherwise by
 * loading the shared library from the executable's directory with dlopen.
 */
#include "platform/moduleloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace platform {

void *loadModuleFactory(const QString &file, const char *factory, QString *reason) {
  void *module = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (reason)
      *reason = QString::fromLocal8Bit(::dlerror());
    return nullptr;
  }
  void *symbol = ::dlsym(module, factory);
  // Without the factory the module is closed again, and `reason` holds dlsym's message.
  if (!symbol) {
    if (reason)
      *reason = QString::fromLocal8Bit(::dlerror());
    ::dlclose(module);
  }
  return symbol;
}

void *moduleFactory(const char *fileName, const char *factory, QString *reason) {
  // RTLD_DEFAULT searches the process's global symbols, so a module linked into the program wins
  // over its file.
  if (void *linked = ::dlsym(RTLD_DEFAULT, factory))
    return linked;
  return loadModuleFactory(
      QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(fileName)), factory,
      reason);
}

} // namespace platform
