/*
 * Runs steps in order through RunStep, stopping at the first false; an empty list answers true.
 */
#include "base/ErrorProtocol.h"
#include <exception>

namespace base {

bool RunSteps(const std::vector<Step>& steps, const ErrorHandler& onError, int maxRetries) {
    for (int i = 0; i < static_cast<int>(steps.size()); ++i)
        if (!RunStep(steps[size_t(i)], onError, i, maxRetries)) return false;
    return true;
}

} // namespace base
