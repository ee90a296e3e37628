#pragma once
// Shared pieces of the runtime's .cpp files (not for use outside src/base).
#include <QDateTime>
#include <QString>
#include <string>
#include <string_view>

namespace base::detail {

// A double as its shortest decimal digits: value = 0.d1d2d3... x 10^point, with a sign.
// Rounding on these digits rounds what a person reads ("2.675"), not the binary expansion.
struct DecimalDigits {
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    int point = 0; // how many digits stand before the decimal point (may be <= 0 or > size)

    static DecimalDigits fromDouble(double v);
    enum class Mode { HalfEven, HalfAwayFromZero };
    void roundTo(int decimals, Mode mode);
    bool isZero() const { return digits.empty(); }
    double toDouble() const;
    // The integer part's digits ("" for zero) and the fraction's first `decimals` digits, padded.
    std::string integerPart() const;
    std::string fractionPart(int decimals) const;
};

// A number written with "." and an optional exponent ("-12.5", "0.999e4", "+3") to a double,
// whatever the C library's locale. A value too large reads as infinity, one too small as 0.
// False when the text is not wholly such a number.
bool ReadCNumber(std::string_view text, double& out);

// Regional numeric text to a double; false when the text is no number in that form.
bool ParseRegionalNumber(const QString& text, double& out);

// Text-to-date parse of the regional and ISO forms; false when not a date.
bool ParseDateText(const QString& text, QDateTime& out);
bool ParseDateText(const QString& text, QDate& date, QTime& time);

} // namespace base::detail
