#pragma once
// A record header reached after the window header it includes was checked.
#include "../win/win.h"
