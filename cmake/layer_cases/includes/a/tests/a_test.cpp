#include "helper.h"
#include "../a_core.h"
