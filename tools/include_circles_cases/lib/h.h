// The same name in two folders: the one beside the including file.
#pragma once
#include "i.h"
