// Below the circles: includes them, but nothing includes it back.
#pragma once
#include "a.h"
#include "d.h"
// #include "f.h" in a comment is no include
