#pragma once
// What the parts of the formula language share: the parser (ExpressionParser.cpp), the evaluator
// (ExpressionEval.cpp) and the compiler to SQL with the public helpers (Expression.cpp).

#include "platform/inhouse/report/Expression.h"
#include <QDateTime>

namespace inhouse::report::detail {

// Raises the formula error with the message.
[[noreturn]] void fail(const QString& message);

QDateTime parseDayFirst(const QString& s, bool* ok);

} // namespace inhouse::report::detail
