// The application starts without Qt Network and loads it, with the network module, when the user
// first asks for the update check. This test is built beside the application and its module and
// links neither, so it finds the module the way the application does.
#include "about/makerhost.h"
#include "about/updatewindow.h"
#include "shell/app.h"
#include "support/loadedlibraries.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What the update check needs, and the module that brings it.
const QStringList kNetworkLibraries = {QStringLiteral("libQt6Network.so"),
                                       QStringLiteral("libkelvorynetwork.so")};

// The paths of those among `libraries`, one per line.
std::string networkLibrariesIn(const QStringList &libraries) {
  return loadedlibraries::lines(loadedlibraries::named(libraries, kNetworkLibraries));
}

// A port on 127.0.0.1 that refuses connections: bound (so no one else takes it) but not
// listening, made without Qt Network so that the test itself does not load it.
class RefusingPort {
public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&address), size), 0);
    EXPECT_EQ(::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size), 0);
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }

  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
  int fd_;
  quint16 port_ = 0;
};

TEST(NetworkLoading, TheUpdateCheckLoadsTheModuleFromBesideTheExecutable) {
  ScriptedDialogs dialogs;
  RunningApp running;
  RefusingPort port;
  setMakerHost(port.host());
  dialogs.messages.clear(); // the first start's "Preferences updated"
  settle();
  EXPECT_EQ(networkLibrariesIn(loadedlibraries::mapped()), "");

  app()._updates_Action();
  QPointer<UpdateWindow> window = &updateWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000))
      << "the update window stayed open";
  setMakerHost(QString());

  // The request went out through the module and came back refused.
  EXPECT_EQ(dialogs.messages, QStringList{"There was a communication error with the website. "
                                          "Please try again later. (Code: 102)"});
  const QStringList mapped = loadedlibraries::mapped();
  EXPECT_NE(networkLibrariesIn(mapped).find("libQt6Network.so"), std::string::npos)
      << networkLibrariesIn(mapped);
  EXPECT_TRUE(mapped.contains(QCoreApplication::applicationDirPath() + "/libkelvorynetwork.so"))
      << networkLibrariesIn(mapped);
}

// What the dynamic loader maps before the application's first line runs.
TEST(NetworkLoadingApplication, TheExecutableNeedsNoNetworkLibraryToStart) {
  const QString needed = loadedlibraries::neededBy(QStringLiteral(KELVORY_EXECUTABLE));
  ASSERT_TRUE(needed.contains(QStringLiteral("libQt6Widgets.so"))) << needed.toStdString();
  for (const QString &name : kNetworkLibraries)
    EXPECT_FALSE(needed.contains(name)) << name.toStdString();
}

} // namespace
