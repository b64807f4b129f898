// Tests are not scanned.
#pragma once
#include "t.h"
#include "a.h"
