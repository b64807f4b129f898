#include "rec.h"
