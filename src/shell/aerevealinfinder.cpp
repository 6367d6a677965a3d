#include "shell/aerevealinfinder.h"

#include <QDBusMessage>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");
const QString kInterface = QStringLiteral("org.freedesktop.FileManager1");

// A file manager that hangs must not hold the application for long at the end of an export.
constexpr int kReplyTimeoutMs = 5000;

QString fileUri(const QString &path) {
  return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded());
}

} // namespace

AERevealInFinder::AERevealInFinder(const QString &file, const QDBusConnection &bus) {
  const QString folder = QFileInfo(QFileInfo(file).absoluteFilePath()).absolutePath();
  if (!Send(bus, QStringLiteral("ShowFolders"), fileUri(folder)))
    return;
  Sent = Send(bus, QStringLiteral("ShowItems"), fileUri(file));
  ShowFinder({});
}

void AERevealInFinder::ShowFinder(const QVariantList &parameters) { Q_UNUSED(parameters); }

bool AERevealInFinder::Send(const QDBusConnection &bus, const QString &method, const QString &uri) {
  if (!bus.isConnected())
    return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  // The second argument is the startup notification id, which a plain request leaves empty.
  call << QStringList{uri} << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}
