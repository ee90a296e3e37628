#pragma once
// A procedure's error handler as one shared helper: its steps run in order; when one raises a
// VbError the handler decides: Retry repeats the failing step, Next goes on with the following one,
// Leave ends the procedure. Operator answers map with FromAnswer (4 Retry, 5 Ignore, else Leave).
#include "base/VbError.h"
#include <functional>
#include <exception>
#include <initializer_list>
#include <vector>

namespace base {

enum class OnError { Retry, Next, Leave };

inline OnError FromAnswer(int answer) { return answer == 4 ? OnError::Retry : answer == 5 ? OnError::Next : OnError::Leave; }

using Step = std::function<void()>;
using ErrorHandler = std::function<OnError(const VbError&, int stepIndex)>;

// Answers true when every step ran to its end (after retries or skips), false when the handler left.
// Errors that are not VbError are wrapped as VbError 440 with their text. maxRetries bounds the
// retries of one step (a handler that always says Retry cannot loop forever).
bool RunSteps(const std::vector<Step>& steps, const ErrorHandler& onError, int maxRetries = 100);

// One step under the same rules, as step `stepIndex` of its procedure, without wrapping it in a
// Step: a loop over many rows runs one per row.
template <typename F>
bool RunStep(F&& step, const ErrorHandler& onError, int stepIndex = 0, int maxRetries = 100) {
    int retries = 0;
    for (;;) {
        OnError action;
        try {
            step();
            return true;
        } catch (const VbError& e) {
            action = onError(e, stepIndex);
        } catch (const std::exception& e) {
            action = onError(VbError(440, QString::fromUtf8(e.what())), stepIndex);
        }
        if (action == OnError::Retry && ++retries <= maxRetries) continue;
        return action == OnError::Next;
    }
}

// A handler that passes every error over silently (the "skip a failing statement" rule).
inline OnError SkipSilently(const VbError&, int) { return OnError::Next; }

} // namespace base
