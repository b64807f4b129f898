#include "../win/win.h"
#include "../a/a_core.h"
