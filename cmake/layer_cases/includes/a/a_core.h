#pragma once
#include "../win/win.h"
