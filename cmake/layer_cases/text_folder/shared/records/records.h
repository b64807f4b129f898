#pragma once
#include "aktext.h"
