#pragma once

// An export as a user sets it up: the application on a private session bus (for the reveal), a
// background picture and a one-second movie in a folder of the test's own, both imported through
// the File menu, and the page chosen in the save dialog.
#include "composer/mainwin.h"
#include "composer/windowinfo.h"
#include "export/core/templatefolder.h"
#include "shell/app.h"
#include "support/privatebus.h"
#include "support/testmovies.h"
#include "support/testpictures.h"
#include "support/testqtfiles.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace exporttest {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kMovieWidth = 320;
constexpr int kMovieHeight = 240;

// The export takes its templates from this folder for as long as it is held, and from the
// application's own again afterwards.
class TemplateFolderSetting {
public:
  explicit TemplateFolderSetting(const QString &folder) { exporter::setTemplateFolder(folder); }
  ~TemplateFolderSetting() { exporter::setTemplateFolder(QString()); }
  TemplateFolderSetting(const TemplateFolderSetting &) = delete;
  TemplateFolderSetting &operator=(const TemplateFolderSetting &) = delete;
};

// The template folder the build made.
inline QString builtTemplates() { return QStringLiteral(KELVORY_BINARY_DIR) + "/Wired"; }

class ExportFixture : public testing::Test {
protected:
  explicit ExportFixture(int backgroundBlue) : backgroundBlue_(backgroundBlue) {}

  // The bus comes first: the application reaches the session bus by this address.
  PrivateSessionBus bus;
  const bool busAddressSet = qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  ScriptedDialogs dialogs;
  RunningApp running;
  QTemporaryDir dir;
  // The build's template folder: the application's own rule looks beside the test's executable,
  // where there is none.
  TemplateFolderSetting templates{builtTemplates()};

  static MainWin &composer() { return mainWin(); }
  static WindowInfo &inspector() { return windowInfo(); }

  // A gradient, so that a slice taken from the wrong place shows; its blue tells the fixtures'
  // pictures apart.
  QImage background() const {
    return testpictures::gradient(kPictureWidth, kPictureHeight, backgroundBlue_);
  }
  QString moviePath() const { return dir.filePath("clip.mov"); }
  QString exportFolder() const { return dir.filePath("site"); }
  QString media() const { return exportFolder() + "/media"; }
  int controllerHeight() const { return inspector().CheckBoxController->isChecked() ? 16 : 0; }

  void SetUp() override {
    // What the start-up said belongs to no export.
    dialogs.messages.clear();
    ASSERT_TRUE(bus.isUp());
    ASSERT_TRUE(background().save(dir.filePath("background.png")));
    ASSERT_FALSE(testmovies::makeMovie(moviePath(), kMovieWidth, kMovieHeight, 1.0, 25).isEmpty());
    QDir().mkpath(exportFolder());
  }

  // Imports both files through the File menu.
  void importFiles() {
    dialogs.answerOpen(dir.filePath("background.png"));
    app()._FileImportImage_Action();
    dialogs.answerOpen(moviePath());
    app()._ImportMovie_Action();
    settle();
    ASSERT_EQ(composer().CanvasMovie->size(),
              QSize(kMovieWidth, kMovieHeight + controllerHeight()));
  }

  void exportPage(const QString &chosen, int layout, int embedMode) {
    inspector().PopupMenuPageEncodage->setCurrentIndex(layout);
    inspector().PopupMenuEmbedChoice->setCurrentIndex(embedMode);
    dialogs.answerSave(chosen);
    app()._Export_Action();
    settle();
  }

  void exportPage(int layout, int embedMode) {
    exportPage(exportFolder() + "/index.html", layout, embedMode);
  }

private:
  int backgroundBlue_;
};

} // namespace exporttest
