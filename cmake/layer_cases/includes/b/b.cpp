#include "b.h"
#include "../a/a_core.h"
#include <rec.h>
#include "missing.h"
#include "common.h"
