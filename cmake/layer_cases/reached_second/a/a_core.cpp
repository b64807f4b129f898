#include "a_core.h"
