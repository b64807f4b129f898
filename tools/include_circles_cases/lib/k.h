#pragma once
#include "j.h"
