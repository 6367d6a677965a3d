// The inspector's option handlers. Placeholders: the inspector options work fills them in.
#include "composer/windowinfo.h"

// Empty bodies for the inspector window's option handlers: each Open, Close and Action handler
// returns at once without touching the controls, the preferences or the composer, the two Paint
// handlers draw nothing, and the two MouseDown handlers return false.
void WindowInfo::BevelButton1_Action() {}
void WindowInfo::CheckBoxImgFromMovie_Close() {}
void WindowInfo::CheckBoxImgFromMovie_Open() {}
void WindowInfo::CheckBoxImgFromMovie_Action() {}
void WindowInfo::PopupMenuPageEncodage_Open() {}
void WindowInfo::PopupMenuPageEncodage_Close() {}
void WindowInfo::PopupMenuEmbedChoice_Open() {}
void WindowInfo::PopupMenuEmbedChoice_Close() {}
void WindowInfo::Rectangle1_Open() {}
void WindowInfo::Rectangle2_Open() {}
// No colour picker opens from either swatch here, so BackgroundColor and TextColor keep whatever
// values they were given elsewhere, and nothing redraws the swatches or the overlay.
bool WindowInfo::CanvasBackColor_MouseDown(int, int) { return false; }
void WindowInfo::CanvasBackColor_Paint(platform::Graphics &) {}
bool WindowInfo::CanvasTextColor_MouseDown(int, int) { return false; }
void WindowInfo::CanvasTextColor_Paint(platform::Graphics &) {}
void WindowInfo::CheckBoxFrame_Action() {}
void WindowInfo::CheckBoxFrame_Open() {}
void WindowInfo::CheckBoxFrame_Close() {}
void WindowInfo::CheckBoxAddTEXT_Action() {}
void WindowInfo::CheckBoxAddTEXT_Open() {}
void WindowInfo::CheckBoxAddTEXT_Close() {}
void WindowInfo::BevelButtonEditMessage_Action() {}
void WindowInfo::BevelButtonEditMessage_Open() {}
void WindowInfo::CheckBoxfade_Open() {}
void WindowInfo::CheckBoxfade_Close() {}
void WindowInfo::CheckBoxProtect_Open() {}
void WindowInfo::CheckBoxProtect_Close() {}
void WindowInfo::CheckBoxController_Action() {}
void WindowInfo::CheckBoxController_Open() {}
void WindowInfo::CheckBoxController_Close() {}
void WindowInfo::BevelButtonExport_Action() {}
