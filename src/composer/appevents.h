#pragma once

// Hands the shell the application object's handlers that this room defines (the map in
// shell/app.h) and the making of the default window; called once before the start-up.
void registerComposerHandlers();

// The File menu's commands, defined with the imports (composer/imageimport.cpp,
// composer/movieimport.cpp).
bool _FileImportImage_Action();
bool _ImportMovie_Action();
