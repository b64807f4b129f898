#include "a_core.h"
#include "../rec/rec.h"
#include "../link/link.h"
#  include "tests/helper.h"
