#include "about/makerhost.h"

#include "buildinfo.h"
#include "platform/base/runsetting.h"

namespace {

platform::RunSetting<QString> hostSetting;

} // namespace

QString makerHost() {
  return hostSetting.valueOr([] { return QString::fromLatin1(buildinfo::kMakerHost); });
}

void setMakerHost(const QString &host) { hostSetting.set(host); }

// No slash is added between the host and the path, so the path must begin with one.
QString makerAddress(const QString &path) { return QStringLiteral("http://") + makerHost() + path; }
