#include "about/appcommands.h"
#include "composer/appevents.h"
#include "export/run/exportrun.h"
#include "platform/application.h"
#include "shell/startup.h"

int main(int argc, char **argv) {
  // Qt's default media backend here crashes without its plugins and seeks wrongly with them.
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
  platform::Application application(argc, argv);
  registerComposerHandlers();
  registerAboutHandlers();
  registerExportRun();
  const int status = _Main();
  finalizeApplication();
  return status;
}
