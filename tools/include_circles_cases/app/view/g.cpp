// A source including headers is no circle.
#include "f.h"
#include "g.h"
