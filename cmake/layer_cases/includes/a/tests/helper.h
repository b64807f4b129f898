#pragma once
#include <rec.h>
#include "../../win/win.h"
