#include "register_dialogs.h"

#include "document.h"

void RegisterWinGrovaDialogs() {}
