#pragma once
// Once included "k.h":
// #include "k.h"
/* #include "k.h" */
inline constexpr int kThousand = 1'000;
