#pragma once
#include "../rec/rec.h"
