#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

// Shows the user a file in the desktop's file manager: the file manager is asked to open the
// folder that holds the file ("mvis") and then to select the file ("slct"), through the
// org.freedesktop.FileManager1 service on the session bus.
class AERevealInFinder {
public:
  // Does all the work. When the file manager does not take the first request, nothing else is
  // asked of it. The bus is the session bus except where a test brings its own.
  explicit AERevealInFinder(const QString &file,
                            const QDBusConnection &bus = QDBusConnection::sessionBus());

  // Whether the file manager took the request to select the file; false when the first
  // request already failed.
  bool Sent = false;

  // Would bring the file manager to the front. The file manager raises its own window for each
  // request it takes, and a further request would open yet another window in some of them, so
  // on this platform there is nothing left to do.
  static void ShowFinder(const QVariantList &parameters);

private:
  static bool Send(const QDBusConnection &bus, const QString &method, const QString &uri);
};
