#include "../win/win.h"
#include "../a/tests/helper.h"
#include "../a/a_core.h"
