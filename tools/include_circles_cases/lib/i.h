#pragma once
#include "h.h"
