// The table formatter bound to the engine, the same way for both yield
// programs: the formatter's computed columns reach the engine's display
// flags and calls through `CustomEngineLink` (custom.h), since the formatter
// sits above the engine and cannot call it itself.
//
// A program binds once at start-up, before its first table is written, and
// gives what only it knows: the names of its site curves and, for wingrova,
// the well-spaced height of its own tables. The link holds plain function
// pointers and the addresses of the engine's flags; nothing is owned.
#pragma once

#include "custom.h"

// Binds the formatter to the engine (SetCustomEngineLink): the flags
// `Metric`, `Display_CT` and `Table_Precision`, the factor look-ups
// (GetOAFFactor, GetVRAF, GetDWB), the first species' breast-height age at a
// stand age and a species' top height at breast-height age 50, and the
// program's `curveName` (a null answer: the column has no value) and
// `wellSpacedHeight` (null: the formatter takes 2.0 m).
void LinkFormatterToEngine(const char* (*curveName)(int curve),
                           float (*wellSpacedHeight)(Document_Output_Tables*) = nullptr);
