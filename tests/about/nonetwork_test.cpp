// Without its network module beside the executable (this test is built where there is none), the
// update check says why it cannot run and closes, instead of waiting for an answer that cannot
// come.
#include "about/makerhost.h"
#include "about/updatewindow.h"
#include "shell/app.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MissingNetworkModule, TheUpdateCheckSaysTheNetworkSupportCannotBeLoadedAndCloses) {
  ScriptedDialogs dialogs;
  RunningApp running;
  // Nothing listens there: were a request sent, it would end in a communication error.
  setMakerHost(QStringLiteral("127.0.0.1:1"));
  dialogs.messages.clear(); // the first start's "Preferences updated"

  for (int check = 0; check < 2; ++check) {
    dialogs.messages.clear();
    app()._updates_Action();
    QPointer<UpdateWindow> window = &updateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 10000))
        << "the update window stayed open";
    // The same reason every time: the module is tried once.
    EXPECT_EQ(dialogs.messages,
              QStringList{"The network support cannot be loaded: " +
                          QDir(QCoreApplication::applicationDirPath())
                              .filePath(QStringLiteral("libkelvorynetwork.so")) +
                          ": cannot open shared object file: No such file or directory."});
  }
  setMakerHost(QString());
}

} // namespace
