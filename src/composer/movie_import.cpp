// Movie import. Placeholder: the import work fills it in.
#include "shell/app.h"

bool App::_ImportMovie_Action() { return false; }
