// Background image import. Placeholder: the import work fills it in.
#include "composer/mainwin.h"
#include "shell/app.h"

bool App::_FileImportImage_Action() { return false; }
void MainWin::AfficheImage(const platform::FolderItem &) {}
