/*
 * Turns numbers into fixed-width digit texts and looks up numeric codes for vouchers and identity
 * documents. Both forms of FormatearNumeroFijo split the number at its decimal mark, pad the
 * integer part with zeros on the left and the decimals on the right, and join them without a mark.
 * The width is a minimum: a longer integer part is not cut, and a minus sign comes in addition to
 * it. The two lookups answer 0 for what they do not know.
 */
#include "ui/FmtNroAS400.h"

#include "base/Runtime.h"

#include <QRegularExpression>
#include <cmath>

namespace ui {

namespace {

// The integer part of a text: optional sign, digits; reading stops at the first other character.
// Answers the sign and the digits without leading zeros ("" for zero).
void parteEntera(const QString& s, bool& negativo, QString& digitos) {
    negativo = false;
    digitos.clear();
    int i = 0;
    const QString t = s.trimmed();
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negativo = t[i] == u'-';
        ++i;
    }
    for (; i < t.size() && t[i].isDigit(); ++i) digitos += t[i];
    while (digitos.startsWith(u'0')) digitos.remove(0, 1);
}

// The sign goes before the padding: "45", negative, 5 wide gives "-00045". Zero arrives as an
// empty text and gets no sign.
QString rellena(const QString& digitos, bool negativo, int enteros) {
    QString d = digitos;
    if (d.size() < enteros) d = QString(enteros - d.size(), u'0') + d;
    if (d.isEmpty() && enteros <= 0) d = QStringLiteral("0");
    return (negativo && !digitos.isEmpty() ? QStringLiteral("-") : QString()) + d;
}

// Extra decimals are cut, not rounded: for n = 2, "567" gives "56" and "5" gives "50".
QString decimales(const QString& parte, int n) {
    QString d;
    for (QChar c : parte.trimmed()) {
        if (!c.isDigit()) break;
        d += c;
    }
    if (d.size() < n) d += QString(n - d.size(), u'0');
    // left() with a negative count would return the whole text, hence the lower limit of 0.
    return d.left(qMax(0, n));
}

} // namespace

// "-1234.5" with 8 and 2, where the point is the mark, gives "-0000123450".
QString FormatearNumeroFijo(const QString& Numero, int Enteros, int Decimales) {
    const QString sep = QString(base::DecimalSeparator());
    qsizetype p = Numero.indexOf(sep);
    // A value written with a point while the regional mark is the comma: the point is its mark.
    if (p < 0 && sep != u"." && Numero.count(u'.') == 1) p = Numero.indexOf(u'.');
    bool negativo = false;
    QString digitos;
    if (p >= 0) {
        parteEntera(Numero.left(p), negativo, digitos);
        if (Numero.left(p).trimmed().startsWith(u'-')) negativo = true;
        const QString dec = decimales(Numero.mid(p + 1), Decimales);
        // The sign is kept only if a digit other than zero remains after the cut: with 2 decimals
        // "-0.50" keeps it and "-0.001" loses it. rellena sees only the integer part, so the sign
        // is added here.
        const bool hayValor = !digitos.isEmpty() || dec.contains(QRegularExpression(QStringLiteral("[1-9]")));
        return rellena(digitos, false, Enteros).prepend(negativo && hayValor ? QStringLiteral("-") : QString()) + dec;
    }
    parteEntera(Numero, negativo, digitos);
    return rellena(digitos, negativo, Enteros) + (Decimales > 0 ? QString(Decimales, u'0') : QString());
}

QString FormatearNumeroFijo(double Numero, int Enteros, int Decimales) {
    if (!std::isfinite(Numero)) Numero = 0;
    // Written with a point in any locale. Rounding to 10 places first removes binary noise: 0.29
    // is stored slightly below its value, and cutting that directly to 2 decimals would give 28.
    const QString texto = QString::number(Numero, 'f', 10); // "1234.5600000000"
    const qsizetype p = texto.indexOf(u'.');
    bool negativo = false;
    QString digitos;
    parteEntera(texto.left(p), negativo, digitos);
    // Taken from the number, not from its text, so that -0.0 gets no sign.
    negativo = Numero < 0;
    const QString dec = decimales(texto.mid(p + 1), Decimales);
    return (negativo ? QStringLiteral("-") : QString()) + rellena(digitos, false, Enteros) + dec;
}

qint16 CodigoComprobanteAfip(const QString& TC, const QString& Letra, bool& Flag) {
    QString tc = TC.trimmed().toUpper();
    const QString l = Letra.trimmed().toUpper();
    // The electronic credit invoice (FCE MiPyME) and its notes: their own codes by letter.
    bool credito = Flag;
    if (tc == u"FCE" || tc == u"NCE" || tc == u"NDE") {
        // Two letters are enough to find the row: "NCE" becomes "NC", and with letter A the credit
        // column gives 203.
        tc = tc.left(2);
        credito = true;
    }
    static const struct {
        const char* tc;
        qint16 a, b, c, m, e;
        qint16 creditoA, creditoB, creditoC;
    } tabla[] = {{"FC", 1, 6, 11, 51, 19, 201, 206, 211},
                 {"ND", 2, 7, 12, 52, 20, 202, 207, 212},
                 {"NC", 3, 8, 13, 53, 21, 203, 208, 213}};
    for (const auto& f : tabla) {
        if (tc != QLatin1String(f.tc)) continue;
        // Letters without a credit column go on to the ordinary ones below.
        if (credito) {
            if (l == u"A") return f.creditoA;
            if (l == u"B") return f.creditoB;
            if (l == u"C") return f.creditoC;
        }
        if (l == u"A") return f.a;
        if (l == u"B") return f.b;
        if (l == u"C") return f.c;
        if (l == u"M") return f.m;
        if (l == u"E") return f.e;
    }
    return 0;
}

qint16 CodigoDocumentoAfip(const QString& TipoDocumento) {
    // Names are compared without their dots and blanks: "C.U.I.T." and "D. N. I." name CUIT and DNI.
    QString t = TipoDocumento.trimmed().toUpper();
    // Blanks are removed only when there is a dot, so "SIN IDENTIFICAR" keeps the blank it needs
    // to match the table.
    if (t.contains(u'.')) t = t.remove(u'.').remove(u' ');
    bool numero = false;
    const int n = t.toInt(&numero);
    if (numero) {
        // A number is accepted only if it is one of the codes in the table below, so a new code
        // must be added in both places.
        for (int c : {80, 86, 87, 89, 90, 94, 96, 99})
            if (n == c) return qint16(n);
        return 0;
    }
    static const struct {
        const char* nombre;
        qint16 codigo;
    } tabla[] = {{"CUIT", 80},
                 {"CUIL", 86},
                 {"CDI", 87},
                 {"LE", 89},
                 {"LC", 90},
                 {"PASAPORTE", 94},
                 {"DNI", 96},
                 {"SIN IDENTIFICAR", 99},
                 {"CONSUMIDOR FINAL", 99}};
    for (const auto& f : tabla)
        if (t == QLatin1String(f.nombre)) return f.codigo;
    return 0;
}

} // namespace ui
