#include "link.h"
#include "../b/b.h"
