/*
 * Runs a test's one-shot action when a streaming open reaches a step.
 */
#include "streaming_steps.h"

#include <utility>

namespace fileio::testing {

std::function<void()> gBeforeOpen, gAfterOpen;

void AtStreamingStep(StreamingStep step) {
    std::function<void()>& act = step == StreamingStep::BeforeOpen ? gBeforeOpen : gAfterOpen;
    if (!act) return;
    // The action is cleared before it runs, so an action may set a fresh one for the same step.
    const std::function<void()> now = std::move(act);
    act = nullptr;
    now();
}

}  // namespace fileio::testing
