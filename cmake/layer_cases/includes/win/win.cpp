#include "win.h"
#include "../link/link.h"
