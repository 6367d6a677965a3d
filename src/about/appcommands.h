#pragma once

// Hands the shell the application object's menu commands that this room defines (the map in
// shell/app.h); called once before the start-up.
void registerAboutHandlers();
