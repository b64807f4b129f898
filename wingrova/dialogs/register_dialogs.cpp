#include "register_dialogs.h"

#include "document.h"
#include "table_dialogs.h"
#if __has_include("stand_dialogs.h")
#include "stand_dialogs.h"
#define WINGROVA_HAS_STAND_DIALOGS 1
#endif

void RegisterWinGrovaDialogs() {
    RegisterTableDialogs();
#ifdef WINGROVA_HAS_STAND_DIALOGS
    RegisterStandDialogs();
#endif
}
