// Two headers that include each other: one circle.
#pragma once
#include "b.h"
