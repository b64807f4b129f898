#include "register_views.h"

#include "document.h"

void RegisterWinGrovaViews() {}
