#pragma once
#include "e.h"
