// A stand-in for the desktop's file manager on a private session bus: it answers the
// org.freedesktop.FileManager1 calls and writes each one to a log, one line per call.
// Usage: kelvory_fake_filemanager <log file> [--fail ShowFolders|ShowItems]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <QStringList>

#include <cstdio>

// Exports its public slots as the FileManager1 interface. QDBusContext gives each slot access to
// the current call, so a slot can send an error reply.
class FakeFileManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
  FakeFileManager(const QString &logPath, const QString &failing)
      : log_(logPath), failing_(failing) {
    // Opened for appending, so successive runs add their lines to the same log.
    log_.open(QIODevice::WriteOnly | QIODevice::Append);
  }

public Q_SLOTS:
  void ShowFolders(const QStringList &uris, const QString &startupId) {
    answer("ShowFolders", uris, startupId);
  }
  void ShowItems(const QStringList &uris, const QString &startupId) {
    answer("ShowItems", uris, startupId);
  }
  void ShowItemProperties(const QStringList &uris, const QString &startupId) {
    answer("ShowItemProperties", uris, startupId);
  }

private:
  // Logs the method name, the URIs separated by blanks and the startup id. The flush makes each
  // line readable while the process keeps running. For the method named after --fail, the caller
  // gets a D-Bus Failed error reply instead of an empty success.
  void answer(const QString &method, const QStringList &uris, const QString &startupId) {
    log_.write((method + ' ' + uris.join(' ') + " startup=" + startupId + '\n').toUtf8());
    log_.flush();
    if (method == failing_)
      sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test"));
  }

  QFile log_;
  QString failing_;
};

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2)
    return 2;
  // The failing method is taken only when both --fail and its value follow the log path. Otherwise
  // the name stays empty and every call succeeds.
  const QString failing = args.size() >= 4 && args[2] == "--fail" ? args[3] : QString();

  FakeFileManager manager(args[1], failing);
  // Both the object path and the service name must register, or the process exits with 1. A
  // missing log path exits earlier, with 2.
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                          QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
    std::fprintf(stderr, "fake file manager: cannot register on the bus\n");
    return 1;
  }
  // Serves calls in the event loop; nothing in this program ends the loop.
  return app.exec();
}

#include "fakefilemanager.moc"
