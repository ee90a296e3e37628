/*
 * Turns reminder lead times into text and back, and sizes or reports on the widgets that show
 * them. One constant table feeds the combo box, the exact lookup from text to minutes and the
 * display text. Free text goes through a separate parser, which takes the leading number,
 * multiplies it by a factor chosen from the unit's first letter and rounds to whole minutes. The
 * list routine measures its text with the width helper, which reports a missing control through
 * the error-message routine.
 */
#include "calendar/Utils.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QAbstractItemView>
#include <QScrollBar>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

namespace Utils {

namespace {

// `lista` is the text offered in the combo and matched on the way back; `muestra` is the text
// displayed for the same minutes.
struct Duracion {
    const char* lista;
    int minutos;
    const char* muestra;
};

// The order here is the order of the combo's items.
const Duracion kDuraciones[] = {
    {"0 Minutos", 0, "0 Minutos"},    {"1 Minuto", 1, "1 Minuto"},       {"5 minutos", 5, "5 Minutos"},
    {"10 minutos", 10, "10 Minutos"}, {"15 minutos", 15, "15 Minutos"},  {"30 minutos", 30, "30 Minutos"},
    {"1 Hora", 60, "1 Hora"},         {"2 Horas", 120, "2 Horas"},       {"4 Horas", 240, "4 Horas"},
    {"8 Horas", 480, "8 Horas"},      {"0.5 Dia", 720, "0.5 Dia"},       {"1 Dia", 1440, "1 Dia"},
    {"2 Dias", 2880, "2 Dias"},       {"3 Dias", 4320, "3 Dias"},        {"4 Dias", 5760, "4 Dias"},
    {"1 Semana", 10080, "1 Semana"},  {"2 Semanas", 20160, "2 Semanas"},
};

int redondea(double x) {
    const double r = base::RoundHalfEven(x, 0);
    // Beyond 32 bits the duration is cut to the largest one that fits.
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return int(r);
}

// The plural "s" is added only above 1, so zero and negative counts keep the singular word.
QString unidad(qint64 n, const char* palabra) {
    return QString::number(n) + u' ' + QLatin1String(palabra) + (n > 1 ? QStringLiteral("s") : QString());
}

} // namespace

void FillReminderCombo(QComboBox* combo, bool sinCortos) {
    if (!combo) return;
    for (const Duracion& d : kDuraciones) {
        if (sinCortos && d.minutos < 5) continue;
        combo->addItem(QString::fromUtf8(d.lista));
    }
}

// The whole text must match an entry, so "20 Minutos" gives 0 here while ParseDuration gives 20. A
// result of 0 can mean either "0 Minutos" or an unknown text.
int DurationToMinutes(const QString& texto) {
    for (const Duracion& d : kDuraciones)
        if (texto.compare(QString::fromUtf8(d.lista), Qt::CaseInsensitive) == 0) return d.minutos;
    return 0;
}

QString MinutesToDurationText(int minutos) {
    for (const Duracion& d : kDuraciones)
        if (d.minutos == minutos) return QString::fromUtf8(d.muestra);
    // Any other lead time in the largest whole unit, in the words ParseDuration reads back.
    auto palabra = [](qint64 n, const char* singular, const char* plural) {
        return QString::number(n) + u' ' + QLatin1String(n == 1 || n == -1 ? singular : plural);
    };
    // Units are tried from the largest down: 30240 becomes "3 Semanas", and testing days first
    // would give "21 Dias". 90 divides by none of them and stays "90 Minutos".
    if (minutos != 0 && minutos % 10080 == 0) return palabra(minutos / 10080, "Semana", "Semanas");
    if (minutos != 0 && minutos % 1440 == 0) return palabra(minutos / 1440, "Dia", "Dias");
    if (minutos != 0 && minutos % 60 == 0) return palabra(minutos / 60, "Hora", "Horas");
    return palabra(minutos, "Minuto", "Minutos");
}

double NumeroInicial(const QString& texto) {
    const QString t = texto.trimmed();
    int i = 0;
    QString leido;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) leido += t.at(i++);
    bool punto = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.isDigit()) leido += c;
        else if (c == u'.' && !punto) {
            punto = true;
            leido += c;
        } else break;
    }
    bool ok = false;
    const double v = leido.toDouble(&ok);
    return ok ? v : 0.0;
}

bool ParseDuration(const QString& texto, int& minutos) {
    minutos = 0;
    const QString t = texto.trimmed();
    if (t.isEmpty()) return false;
    // The comma belongs to the numeric run so that it is not taken for the unit: "1,5h" splits
    // into "1,5" and "h", and yields 1 * 60 = 60.
    const QString caracteres = QStringLiteral("-+.,0123456789");
    int n = 0;
    while (n < t.size() && caracteres.contains(t.at(n))) ++n;
    if (n == 0) return false;
    const QString numero = t.left(n);
    const QString resto = t.mid(n).trimmed();
    int factor = 1;
    if (!resto.isEmpty()) {
        // Only the first letter counts, which lets Spanish and English words share the cases: "s"
        // is Semana, "w" is week. Minutes, a missing unit and unknown words keep factor 1. "0.5
        // Dia" gives 0.5 * 1440 = 720.
        switch (resto.at(0).toLower().unicode()) {
        case 'h': factor = 60; break;
        case 'd': factor = 1440; break;
        case 'w':
        case 's': factor = 10080; break;
        default: factor = 1; break;
        }
    }
    // The leading number: a sign, digits and at most one point; a comma ends it.
    minutos = redondea(NumeroInicial(numero) * factor);
    return true;
}

// With `redondear`, the largest unit whose rounded count is above zero wins: 90 gives "2 hours"
// and 5760 gives "1 week". Without it the unit must divide exactly, so they give "90 minutes" and
// "4 days".
QString FormatDuration(int minutos, bool redondear) {
    const qint64 semanas = redondea(minutos / 10080.0), dias = redondea(minutos / 1440.0), horas = redondea(minutos / 60.0);
    if (semanas > 0 && (minutos % 10080 == 0 || redondear)) return unidad(semanas, "week");
    if (dias > 0 && (minutos % 1440 == 0 || redondear)) return unidad(dias, "day");
    if (horas > 0 && (minutos % 60 == 0 || redondear)) return unidad(horas, "hour");
    return unidad(minutos, "minute");
}

int BoolToCheckValue(bool valor) { return valor ? 1 : 0; }
// Any nonzero value counts as checked, including a third state such as 2.
bool CheckValueToBool(int valor) { return valor != 0; }

int mlStringLenInControl(QWidget* control, const QString& texto) {
    if (!control) {
        WinAPIErrorText(QStringLiteral("mlStringLenInControl"), EINVAL);
        return 0;
    }
    return QFontMetrics(control->font()).horizontalAdvance(texto);
}

void mListBoxAdjustHScroll(QWidget* control) {
    auto* lista = qobject_cast<QListWidget*>(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!lista && !combo) {
        base::MsgBox(QStringLiteral("mListBoxAdjustHScroll: Invalid argument value for ctlControl."), base::vb::OKOnly);
        return;
    }
    const int cuantos = lista ? lista->count() : combo->count();
    QString mayor;
    for (int i = 0; i < cuantos; ++i) {
        const QString t = lista ? lista->item(i)->text() : combo->itemText(i);
        // Length here is the number of characters; only the one item chosen is then measured in
        // pixels.
        if (t.size() > mayor.size()) mayor = t; // the first of equal lengths wins
    }
    const int ancho = mlStringLenInControl(control, mayor);
    // An empty list or blank items measure 0, and the control is left as it was.
    if (ancho == 0) return;
    // The width over which the list scrolls sideways.
    if (lista) {
        lista->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        lista->setProperty("horizontalExtent", ancho + 4);
        // The range is the part that does not fit: an extent of 304 in a viewport of 200 scrolls
        // from 0 to 104. qMax keeps it at 0 when everything fits.
        lista->horizontalScrollBar()->setRange(0, qMax(0, ancho + 4 - lista->viewport()->width()));
    } else {
        combo->setProperty("horizontalExtent", ancho + 4);
        combo->view()->setMinimumWidth(ancho + 4);
    }
}

void WinAPIErrorText(const QString& rutina, int numero) {
    // errno is copied before any other call can change it.
    const int n = numero != 0 ? numero : errno;
    const char* texto = n != 0 ? std::strerror(n) : nullptr;
    QString mensaje = QStringLiteral("WinAPI (") + rutina + QStringLiteral("): ");
    if (texto && *texto) mensaje += QString::fromLocal8Bit(texto);
    else mensaje += QString::number(n) + QStringLiteral(" - No description exists for this error number.");
    base::MsgBox(mensaje, base::vb::OKOnly);
}

} // namespace Utils
