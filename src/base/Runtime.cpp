// Provisional: filled in completely by the runtime work.
#include "base/Runtime.h"
#include "base/VbError.h"

namespace base {

namespace { QLocale& reg() { static QLocale l(QLocale::Spanish, QLocale::Argentina); return l; } }
const QLocale& Regional() { return reg(); }
void SetRegional(const QLocale& l) { reg() = l; }
QChar DecimalSeparator() { return QLatin1Char(','); }
QChar ThousandsSeparator() { return QLatin1Char('.'); }

QString CStr(const QVariant& v) {
    if (IsNull(v)) throw VbError(94, QStringLiteral("Uso no válido de Null"));
    if (IsEmpty(v)) return QString();
    return v.toString();
}
QString Left(const QString& s, int n) { return s.left(std::max(0, n)); }
QString Right(const QString& s, int n) { return s.right(std::max(0, n)); }
QString Mid(const QString& s, int start, int length) { return s.mid(start - 1, length); }
int InStr(const QString& h, const QString& n, bool ci) { return h.indexOf(n, 0, ci ? Qt::CaseInsensitive : Qt::CaseSensitive) + 1; }
int InStr(int start, const QString& h, const QString& n, bool ci) { return h.indexOf(n, start - 1, ci ? Qt::CaseInsensitive : Qt::CaseSensitive) + 1; }
QString Trim(const QString& s) { return LTrim(RTrim(s)); }
QString LTrim(const QString& s) { int i = 0; while (i < s.size() && s[i] == QLatin1Char(' ')) ++i; return s.mid(i); }
QString RTrim(const QString& s) { int i = s.size(); while (i > 0 && s[i - 1] == QLatin1Char(' ')) --i; return s.left(i); }
QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }
QString Space(int n) { return QString(std::max(0, n), QLatin1Char(' ')); }

} // namespace base
