// A header of a library of the system, and one the tree does not hold,
// are no part of a circle.
#pragma once
#include <string>
#include "missing.h"
