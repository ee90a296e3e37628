#include "schema/Cuit.h"

namespace schema {

int CuitCheckDigit(const QString& firstTen)
{
    static const int weights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    if (firstTen.size() != 10)
        return -1;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        const QChar c = firstTen.at(i);
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
        sum += (c.unicode() - '0') * weights[i];
    }
    const int digit = 11 - sum % 11;
    if (digit == 11)
        return 0;
    if (digit == 10)
        return -1;
    return digit;
}

bool IsValidCuit(const QString& cuit)
{
    QString digits;
    for (const QChar c : cuit) {
        if (c == QLatin1Char('-') || c == QLatin1Char(' '))
            continue;
        if (!c.isDigit() || c.unicode() > '9')
            return false;
        digits += c;
    }
    if (digits.size() != 11)
        return false;
    const int check = CuitCheckDigit(digits.left(10));
    return check >= 0 && check == digits.at(10).unicode() - '0';
}

QString FormatCuit(const QString& d)
{
    if (d.size() != 11)
        return d;
    return d.left(2) + QLatin1Char('-') + d.mid(2, 8) + QLatin1Char('-') + d.right(1);
}

} // namespace schema
