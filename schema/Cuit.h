#pragma once
// CUIT numbers (the Argentine tax identification): 11 digits, the last a check digit computed
// with the weights 5,4,3,2,7,6,5,4,3,2 over the first ten: 11 - (sum mod 11), where 11 gives 0
// and 10 means the ten digits have no valid check digit.
#include <QString>

namespace schema {

// Check digit of the first ten digits, or -1 when they admit none (or are not ten digits).
int CuitCheckDigit(const QString& firstTen);
// True for eleven digits (blanks and dashes ignored) whose last is the right check digit.
bool IsValidCuit(const QString& cuit);
// "30712345678" -> "30-71234567-8".
QString FormatCuit(const QString& elevenDigits);

} // namespace schema
