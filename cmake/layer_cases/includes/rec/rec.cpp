#include "rec.h"
#include "../b/b.h"
