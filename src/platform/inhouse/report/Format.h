#pragma once
// Number and date forms of printed reports, with the Argentine marks (decimal comma, thousands
// dot, dates day first) whatever the machine's locale.
#include <QString>
#include <QVariant>

namespace inhouse::report {

// Formats a value for a report element. Formats:
//   ""            the value's default text (numbers without thousands marks, dates dd/mm/yyyy)
//   "money"       #.##0,00          "money:N"  with N decimals
//   "number:N"    #.##0 with N decimals            "integer"  #.##0
//   "plain:N"     no thousands marks, N decimals (0,00 style)
//   "date"        dd/mm/yyyy        "date2"  dd/mm/yy      "datetime"  dd/mm/yy hh:mm
//   "time"        hh:mm             "upper" / "lower"  the text in capitals / small letters
//   a pattern     "#,##0.00", "0.00", "00000000" (numbers; "," groups, "." marks decimals as in the
//                 classic patterns, printed with the Argentine marks) or a date pattern
//                 ("dd/mm/yyyy", "dd/mm/yy hh:mm", "yyyymmdd", "hh:mm")
// Null prints as empty text; a text that is not a number under a number format prints as it is.
QString formatValue(const QVariant& value, const QString& format);

// #.##0,00 style with the given decimals (thousands marks optional).
QString formatNumber(double value, int decimals, bool thousands);

} // namespace inhouse::report
