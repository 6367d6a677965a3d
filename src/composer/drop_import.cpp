// Dropped file import. Placeholder: the import work fills it in.
#include "composer/dalvocanvas.h"

void DalvoCanvas::Event_DropObject(const platform::FolderItem &) {}
QString DalvoCanvas::ReturnExtension(const QString &) { return {}; }
