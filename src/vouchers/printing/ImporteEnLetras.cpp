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

// The largest amount spelled: eighteen digits, up to 999.999 billones (the long scale Spanish
// uses: a billón is a million millions).
constexpr int kCifrasMaximas = 18;

[[noreturn]] void demasiadoGrande() {
    throw base::VbError(6, QStringLiteral("El importe es demasiado grande para escribirlo en letras (más de %1 cifras).")
                               .arg(kCifrasMaximas),
                        QStringLiteral("NumeroEnLetras"));
}

// A number text read exactly, digit by digit, in the workstation's marks: blanks and thousands
// marks ignored, an optional sign, decimals and an exponent ("1,5E+15"). Answers false for any
// other text. The integer part comes back without leading zeros ("" for 0).
bool leeExacto(const QString& texto, QString& entero, QString& decimales, bool& negativo) {
    const QChar coma = base::DecimalSeparator();
    const QChar miles = base::Regional().groupSeparator().isEmpty() ? QChar() : base::Regional().groupSeparator().at(0);
    QString t;
    for (QChar c : texto)
        if (c != QLatin1Char(' ') && c != miles) t += c;
    qsizetype i = 0;
    negativo = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negativo = t[i++] == QLatin1Char('-');
    QString mantisa;
    qsizetype punto = -1;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128) mantisa += t[i];
        else if (t[i] == coma && punto < 0) punto = mantisa.size();
        else break;
    }
    if (mantisa.isEmpty()) return false;
    if (punto < 0) punto = mantisa.size();
    if (i < t.size() && (t[i] == QLatin1Char('E') || t[i] == QLatin1Char('e'))) {
        ++i;
        bool menos = false;
        if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) menos = t[i++] == QLatin1Char('-');
        const qsizetype inicio = i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) ++i;
        if (i == inicio || i - inicio > 4) {
            if (i == inicio) return false;
            if (!menos) demasiadoGrande();
            punto = 0; // a tiny number: 0
        } else {
            const int e = t.mid(inicio, i - inicio).toInt();
            punto += menos ? -e : e;
        }
    }
    if (i != t.size()) return false;
    if (punto > mantisa.size() + kCifrasMaximas + 1) demasiadoGrande();
    if (punto > mantisa.size()) mantisa += QString(punto - mantisa.size(), QLatin1Char('0'));
    if (punto < 0) {
        mantisa.prepend(QString(-punto, QLatin1Char('0')));
        punto = 0;
    }
    entero = mantisa.left(punto);
    decimales = mantisa.mid(punto);
    while (entero.startsWith(QLatin1Char('0'))) entero.remove(0, 1);
    return true;
}

// The words of a count below a million, as a number of millions or billones is said ("mil",
// "veintiun mil", "ciento veintitres mil cuatrocientos cincuenta y seis").
QString hastaUnMillon(int n) {
    const int miles = n / 1000, resto = n % 1000;
    QString r;
    if (miles == 1) r = QStringLiteral("mil ");
    else if (miles > 1) r = palabrasGrupo(QStringLiteral("%1").arg(miles, 3, 10, QLatin1Char('0'))) + QStringLiteral(" mil ");
    if (resto > 0) r += palabrasGrupo(QStringLiteral("%1").arg(resto, 3, 10, QLatin1Char('0')));
    return r;
}

} // namespace

QString NumeroEnLetras(const QString& numero) {
    QString digitos, decimales;
    bool negativo = false;
    if (!leeExacto(numero, digitos, decimales, negativo)) {
        // Any other form the workstation reads as a number ("&H1F"...).
        double leido = 0;
        if (!numero.trimmed().isEmpty() && base::IsNumeric(numero)) {
            try {
                leido = base::CDbl(numero);
            } catch (const base::VbError&) {
                leido = 0; // a text that cannot be read is spelled "cero"
            }
        }
        if (!std::isfinite(leido) || std::fabs(leido) >= 1e15) demasiadoGrande();
        negativo = leido < 0;
        digitos = QString::number(std::trunc(std::fabs(leido)), 'f', 0);
        while (digitos.startsWith(QLatin1Char('0'))) digitos.remove(0, 1);
    }
    if (digitos.isEmpty()) return QStringLiteral("cero");
    if (digitos.size() > kCifrasMaximas) demasiadoGrande();
    digitos = digitos.rightJustified(kCifrasMaximas, QLatin1Char('0'));
    // Units below a million, then the millions and the billones, each a count below a million.
    const int unidades = digitos.right(6).toInt();
    const int millones = digitos.mid(6, 6).toInt();
    const int billones = digitos.left(6).toInt();
    QString r;
    if (billones == 1) r += QStringLiteral("un billón ");
    else if (billones > 1) r += hastaUnMillon(billones) + QStringLiteral(" billones ");
    if (millones == 1) r += QStringLiteral("un millón ");
    else if (millones > 1) r += hastaUnMillon(millones) + QStringLiteral(" millones ");
    r += hastaUnMillon(unidades);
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
    // An amount written with an exponent ("1,5E+15") is spelled as the plain number it stands for.
    if (texto.contains(QLatin1Char('E'), Qt::CaseInsensitive)) {
        QString entero, decimales;
        bool negativo = false;
        if (leeExacto(texto, entero, decimales, negativo)) {
            texto = (negativo ? QStringLiteral("-") : QString()) + (entero.isEmpty() ? QStringLiteral("0") : entero);
            if (!decimales.isEmpty()) texto += separador + decimales;
        }
    }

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
