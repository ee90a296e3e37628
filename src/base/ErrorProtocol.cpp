#include "base/ErrorProtocol.h"
#include <exception>

namespace base {

bool RunSteps(const std::vector<Step>& steps, const ErrorHandler& onError, int maxRetries) {
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        int retries = 0;
        for (;;) {
            OnError action;
            try {
                steps[i]();
                break;
            } catch (const VbError& e) {
                action = onError(e, i);
            } catch (const std::exception& e) {
                action = onError(VbError(440, QString::fromUtf8(e.what())), i);
            }
            if (action == OnError::Retry && ++retries <= maxRetries) continue;
            if (action == OnError::Next) break;
            return false;
        }
    }
    return true;
}

} // namespace base
