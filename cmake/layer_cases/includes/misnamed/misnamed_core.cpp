#include "../link/link.h"
