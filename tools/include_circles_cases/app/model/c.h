// A circle through three headers, one of them in another folder and named
// by its path.
#pragma once
#include "../view/d.h"
