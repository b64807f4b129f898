#include "register_dialogs.h"

#include "document.h"
#include "table_dialogs.h"

void RegisterWinGrovaDialogs() {
    RegisterTableDialogs();
}
