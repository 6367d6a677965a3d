#include "shell/startup.h"

#include "platform/application.h"
#include "platform/filetypes.h"
#include "platform/menus.h"
#include "platform/window.h"
#include "shell/app.h"
#include "shell/appresources.h"
#include "shell/filetypes.h"
#include "shell/menu.h"
#include "shell/norveasyprefs.h"

#include <QApplication>

#include <memory>

namespace {

QStringList steps;
std::unique_ptr<App> theApp;

} // namespace

const QStringList &startupSteps() { return steps; }

void _InitFileTypes() {
  steps << QStringLiteral("_InitFileTypes");
  FileTypes::_Initialize();
}

void _NewAppInstance() {
  steps << QStringLiteral("_NewAppInstance");
  theApp = std::make_unique<App>();
  platform::setApplicationMenuBar(&menu());
  setApp(theApp.get());
  platform::setEnableMenuItemsHandler([] { app().Event_EnableMenuItems(); });
  platform::setApplicationCloseHandler([] { app().Event_Close(); });
}

void _ApplicationAddMenuHandlers() {
  steps << QStringLiteral("_ApplicationAddMenuHandlers");
  platform::addMenuHandler(QStringLiteral("aboutbox"), [] { return app()._aboutbox_Action(); });
  platform::addMenuHandler(QStringLiteral("FileImportImage"),
                           [] { return app()._FileImportImage_Action(); });
  platform::addMenuHandler(QStringLiteral("ImportMovie"),
                           [] { return app()._ImportMovie_Action(); });
  platform::addMenuHandler(QStringLiteral("Export"), [] { return app()._Export_Action(); });
  platform::addMenuHandler(QStringLiteral("updates"), [] { return app()._updates_Action(); });
}

void _MakeDefaultView() {
  // The inspector's controls read the preferences as they open, so the application's Open
  // event, which loads them, is raised before the inspector is made. Its last step writes
  // the version into the inspector, which makes the window; a failure inside it is
  // reported and leaves the inspector to be made below.
  steps << QStringLiteral("Event_Open");
  platform::raiseApplicationOpen([] { app().Event_Open(); });
  steps << QStringLiteral("_MakeDefaultView");
  openDefaultWindow();
}

void runStartupRoutines() {
  steps.clear();
  readApplicationPicturesAhead();
  _InitFileTypes();
  _NewAppInstance();
  _ApplicationAddMenuHandlers();
  _MakeDefaultView();
}

int _Main() {
  int status = 0;
  try {
    runStartupRoutines();
    steps << QStringLiteral("EventLoop");
    status = QApplication::exec();
  } catch (...) {
    platform::reportUnhandledException(std::current_exception());
  }
  return status;
}

void finalizeApplication() {
  platform::destroyAllWindows();
  releaseApplicationPictures();
  platform::FileTypeRegistry::clear();
  platform::clearMenuHandlers();
  releaseMenu();
  NorvEasyPrefs::reset();
  setApp(nullptr);
  theApp.reset();
}
