/*
 * Registers the table dialog family, then the stand dialog family, in one call.
 */
#include "register_dialogs.h"

#include "document.h"
#include "stand_dialogs.h"
#include "table_dialogs.h"

void RegisterWinGrovaDialogs() {
    RegisterTableDialogs();
    RegisterStandDialogs();
}
