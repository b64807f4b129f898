#pragma once
// Found through the include folders, checked before as part of win.
#include "frame.h"
#include "../rec/rec.h"
