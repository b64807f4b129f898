#include "records.h"
#include "akviewevents.h"
