#include "about/makerhost.h"

#include "buildinfo.h"

namespace {

QString &hostOverride() {
  static QString host;
  return host;
}

} // namespace

QString makerHost() {
  if (!hostOverride().isEmpty())
    return hostOverride();
  return QString::fromLatin1(buildinfo::kMakerHost);
}

void setMakerHost(const QString &host) { hostOverride() = host; }

QString makerAddress(const QString &path) { return QStringLiteral("http://") + makerHost() + path; }
