// Test support, free of Qt: what another process does at a step of a
// streaming open, where the library lets a test act
// (fileio::SetStreamingStepHook).
#pragma once

#include <functional>

#include "fileio.h"

namespace fileio::testing {

// The actions for the next visit of each step: before the name is opened,
// and after the open, before what was opened is checked. Each runs once,
// then is cleared, so a test can tell that the open reached its step.
extern std::function<void()> gBeforeOpen, gAfterOpen;

// The hook to give fileio::SetStreamingStepHook: runs the step's action.
void AtStreamingStep(StreamingStep step);

}  // namespace fileio::testing
