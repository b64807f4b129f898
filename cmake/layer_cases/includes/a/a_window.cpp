#include "a_window.h"
#include "../win/win.h"
