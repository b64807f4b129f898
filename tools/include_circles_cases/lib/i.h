#pragma once
// The include that closes the circle is named by its own line, not the
// first include of the file.
#include "j.h"
#include "h.h"
