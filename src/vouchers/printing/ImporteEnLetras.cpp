#include "vouchers/printing/ImporteEnLetras.h"

#include "base/Runtime.h"
#include "base/VbError.h"

#include <QRegularExpression>
#include <cmath>

namespace impresion {

namespace {

const char* const kUnidades[] = {"", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
const char* const kDecenas[] = {"",          "diez",    "veinte",  "treinta", "cuarenta",
                                "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
const char* const kDecenasY[] = {"",           "dieci",      "veinti",     "treinta y ", "cuarenta y ", "cincuenta y ",
                                 "sesenta y ", "setenta y ", "ochenta y ", "noventa y "};
const char* const kCentenas[] = {"",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
                                 "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
const char* const kOnceAQuince[] = {"once", "doce", "trece", "catorce", "quince"};

// The words of one group of three digits, followed by a blank.
QString palabrasGrupo(const QString& grupo) {
    const int h = grupo[0].digitValue(), t = grupo[1].digitValue(), u = grupo[2].digitValue();
    const int n = t * 10 + u;
    QString decenas;
    if (u == 0) decenas = QString::fromLatin1(kDecenas[t]);
    else if (n >= 11 && n <= 15) decenas = QString::fromLatin1(kOnceAQuince[n - 11]);
    else decenas = QString::fromLatin1(kDecenasY[t]) + QString::fromLatin1(kUnidades[u]);
    const QString centenas = grupo == QLatin1String("100") ? QStringLiteral("cien") : QString::fromLatin1(kCentenas[h]);
    return centenas + QLatin1Char(' ') + decenas + QLatin1Char(' ');
}

QString sinBlancosFinales(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

} // namespace

QString NumeroEnLetras(const QString& numero) {
    double leido = 0;
    if (!numero.trimmed().isEmpty() && base::IsNumeric(numero)) {
        try {
            leido = base::CDbl(numero);
        } catch (const base::VbError&) {
            leido = 0; // a text that cannot be read is spelled "cero"
        }
    }
    const double valor = std::fabs(leido);
    const bool negativo = leido != valor;
    if (valor < 1) return QStringLiteral("cero");

    QString digitos = QString::number(std::trunc(valor), 'f', 0);
    if (digitos.size() > 12) digitos = digitos.right(12);
    digitos = digitos.rightJustified(12, QLatin1Char('0'));
    // grupos[1] units, [2] thousands, [3] millions, [4] thousands of millions
    QString grupos[5];
    for (int g = 1; g <= 4; ++g) grupos[g] = digitos.mid(12 - 3 * g, 3);
    int mayor = 1;
    for (int g = 4; g >= 1; --g)
        if (grupos[g] != QLatin1String("000")) {
            mayor = g;
            break;
        }

    QString r;
    for (int g = 1; g <= mayor; ++g) {
        QString texto = palabrasGrupo(grupos[g]);
        // Spanish says "mil", not "un mil", and the million carries its own "un".
        if ((g == 2 || g == 4) && grupos[g] == QLatin1String("001")) texto = QStringLiteral(" ");
        if (g == 3 && grupos[g] == QLatin1String("001") && grupos[4] == QLatin1String("000")) texto = QStringLiteral(" ");
        r = texto + r;
        if ((g == 1 && grupos[2] != QLatin1String("000")) || (g == 3 && grupos[4] != QLatin1String("000")))
            r = QStringLiteral(" mil ") + r;
        if (g == 2 && valor > 999999)
            r = (valor > 1999999 ? QStringLiteral(" millones ") : QStringLiteral("un millón ")) + r;
    }
    static const QRegularExpression blancos(QStringLiteral(" +"));
    r = r.trimmed();
    r.replace(blancos, QStringLiteral(" "));
    if (negativo) r = (QStringLiteral("menos ") + r).trimmed();
    return r;
}

QString ImporteEnLetras(const QString& importe, int largo, const QString& moneda) {
    const QString parteMoneda =
        moneda.trimmed().isEmpty() ? QStringLiteral(" ") : QLatin1Char(' ') + moneda.trimmed() + QLatin1Char(' ');
    const QChar separador = base::DecimalSeparator();
    auto ajusta = [largo](const QString& s) {
        if (largo <= 0) return s;
        return s.size() >= largo ? s.left(largo) : s + QString(largo - s.size(), QLatin1Char(' '));
    };
    QString texto = importe;
    texto.remove(QLatin1Char(' '));

    const qsizetype p = texto.indexOf(separador);
    if (p >= 0) {
        const QString entero = texto.left(p);
        const QString centavos = (texto.mid(p + 1) + QStringLiteral("000")).left(2);
        QString palabras = NumeroEnLetras(entero) + parteMoneda;
        if (centavos.toInt() >= 1) palabras += QStringLiteral("con ") + centavos + QStringLiteral("/100");
        return ajusta(sinBlancosFinales(palabras));
    }
    return ajusta(sinBlancosFinales(NumeroEnLetras(texto) + parteMoneda)) + QStringLiteral(" con 00/100");
}

} // namespace impresion
