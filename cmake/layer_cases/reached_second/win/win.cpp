#include "win.h"
#include "frame.h"
