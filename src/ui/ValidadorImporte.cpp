/*
 * Filters an amount character by character, then lets the shared amount reader decide between a
 * finished text and one still being typed.
 */
#include "ui/ValidadorImporte.h"

#include "platform/inhouse/UtilidadesComunes.h"

namespace ui {

ValidadorImporte::ValidadorImporte(bool negativo, QObject* parent) : QValidator(parent), m_negativo(negativo) {}

QValidator::State ValidadorImporte::validate(QString& texto, int&) const {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return Intermediate;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        const bool signo = i == 0 && (c == QLatin1Char('-') ? m_negativo : c == QLatin1Char('+'));
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.') && !signo) return Invalid;
        // isDigit() also accepts digits of other scripts; only ASCII ones may pass.
        if (c.isDigit() && c.unicode() > 127) return Invalid;
    }
    return inhouse::gUtil().EsImporte(t, m_negativo) ? Acceptable : Intermediate;
}

} // namespace ui
