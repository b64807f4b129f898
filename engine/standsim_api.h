// standsim: the export mark of the engine library's interface, shared by
// standsim.h and standsim_adjust.h.
#pragma once

#if defined(_WIN32)
#define STANDSIM_API __declspec(dllexport)
#else
#define STANDSIM_API __attribute__((visibility("default")))
#endif
