/*
 * Converts flags, amounts and hours between text and numbers, and answers questions about the
 * server's date and working days. Amounts and hours follow the regional settings and the
 * configuration. Working days come from MA_CALENDARIO in two ways: EsDiaHabil asks the database on
 * each call, while CalendarioHabil keeps the days it has read. In that class a walk goes from
 * SumaHorasHabiles to HabilDesde, which has cubre widen the held range and lee fetch the rows. The
 * held days stay sorted and the range has no gaps, and the searches rely on both.
 */
#include "data/ModFechas.h"
#include "data/Registro.h"
#include "base/Clock.h"
#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/ModGlobalErrores.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ModGlobal {

// PorDefecto picks the list to test against, so an unlisted text gives the default: "X" is true
// with PorDefecto and false without. An empty text is changed to "0" in the caller's variable and
// is false either way. The text is compared untrimmed.
bool ValorLogico(QString& Texto, bool PorDefecto) {
    if (Texto.isEmpty()) Texto = QStringLiteral("0");
    const QString u = Texto.toUpper();
    if (PorDefecto) {
        static const QStringList falsos = {QStringLiteral("FALSE"), QStringLiteral("FALSO"), QStringLiteral("0"),
                                           QStringLiteral("NO"), QStringLiteral("N")};
        return !falsos.contains(u);
    }
    static const QStringList verdaderos = {QStringLiteral("TRUE"), QStringLiteral("VERDADERO"), QStringLiteral("-1"),
                                           QStringLiteral("1"),    QStringLiteral("SI"),        QStringLiteral("S")};
    return verdaderos.contains(u);
}

} // namespace ModGlobal

// ---------------------------------------------------------------------------------------------
// Money, hours, server date and working days.

namespace ModGlobal {

namespace {

// The currency digits of the regional settings in force.
int digitosMonedaRegional() {
    // Formats 1 as currency and counts the digits after the last decimal point: "$1.00" gives 2.
    // Counting stops at the first character that is not a digit, so a currency sign after the
    // number does no harm.
    const QLocale& l = base::Regional();
    const QString s = l.toCurrencyString(1.0);
    const QString punto = l.decimalPoint();
    const qsizetype p = s.lastIndexOf(punto);
    if (p < 0) return 0;
    int n = 0;
    for (qsizetype i = p + punto.size(); i < s.size() && s.at(i).isDigit(); ++i) ++n;
    return n;
}

// The amount (fixed point, four decimals) rounded to `decimales` with halves to the even neighbour,
// in whole ten-thousandths so no binary fraction decides a half.
double redondeaMoneda(double importe, int decimales) {
    // With 2 decimals the factor is 100. 2.345 becomes 23450, so q is 234 and the rest 50, exactly
    // half; q is even and stays, giving 2.34. 2.355 gives q 235, which is odd and moves to 236, or
    // 2.36. Division truncates toward zero, so for negative amounts the step is -1. decimales must
    // not be negative.
    const qint64 v = std::llround(importe * 10000.0);
    if (decimales >= 4) return double(v) / 10000.0;
    qint64 factor = 1;
    for (int i = decimales; i < 4; ++i) factor *= 10;
    qint64 q = v / factor;
    const qint64 r = v % factor;
    const qint64 dos = 2 * (r < 0 ? -r : r);
    if (dos > factor || (dos == factor && (q % 2 != 0))) q += (v < 0 ? -1 : 1);
    return double(q * factor) / 10000.0;
}

// The result is in minutes: "1:30" gives 60 + 30 = 90, and a text without a colon is taken as
// hours, so "2" gives 120.
double duracion(const QString& texto) {
    const qsizetype p = texto.indexOf(QLatin1Char(':'));
    if (p >= 0) return base::Val(texto.left(p)) * 60.0 + base::Val(texto.mid(p + 1));
    return base::Val(texto) * 60.0;
}

} // namespace

QString FmtMoneda(const QString& Importe, const QVariant& Decimales, bool Separadores, int Ancho) {
    QString resultado;
    bool sinCambio = false;
    int decimales = 0;
    const std::vector<base::Step> pasos = {
        [&] {
            // The code -3 hands the text back untouched, without even the padding to Ancho. The
            // code -1 takes the configured number of decimals, and a missing value counts as 0.
            const int codigo = base::CLng(Decimales.isValid() ? Decimales : QVariant(0));
            if (codigo == -3) {
                sinCambio = true;
                resultado = Importe;
                return;
            }
            decimales = codigo == -1 ? int(base::Val(data::configuracion().gCantidadDecimales)) : codigo;
        },
        [&] {
            if (sinCambio) return;
            // Zero is tested before negatives are raised to zero. In the other order -2 would pick
            // up the regional digits instead of meaning no decimals. A configured count of 0 also
            // ends up with the regional digits.
            if (decimales == 0) decimales = digitosMonedaRegional();
            if (decimales < 0) decimales = 0; // -2: no decimals
        },
        [&] {
            if (sinCambio) return;
            // The pattern always ends in a point plus one zero per decimal. With no decimals that
            // point can leave a bare separator at the end of the result, which is cut off below.
            const QString patron = (Separadores ? QStringLiteral("###,###,###,###0.") : QStringLiteral("############0.")) +
                                   QString(decimales, QLatin1Char('0'));
            const double importe = redondeaMoneda(inhouse::gUtil().ValorMoneda(Importe), decimales);
            resultado = base::Format(importe, patron);
            if (decimales == 0 && (resultado.endsWith(QLatin1Char('.')) || resultado.endsWith(QLatin1Char(','))))
                resultado.chop(1);
        },
        [&] {
            if (sinCambio || Ancho <= 0) return;
            // Padding comes last so that it counts the finished text; widths above 25 are treated
            // as 25.
            resultado = inhouse::gUtil().AlineaDerecha(resultado, std::min(Ancho, 25));
        },
    };
    const bool completo = base::RunSteps(
        pasos, [](const base::VbError& e, int) { return base::FromAnswer(AvisoError(e, {}, QStringLiteral("FmtMoneda"))); });
    return completo ? resultado : QString();
}

// Answers minutes, taking the first source that applies. A text that reads as a date or time gives
// its time of day, at most 1439 with seconds dropped; other text is read as a duration. The
// separate hours and minutes count only when the text is blank.
double HorasANumero(const QString& Texto, const QString& HorasTexto, const QString& MinutosTexto, bool EsDuracion) {
    if (EsDuracion) return duracion(Texto);
    if (!Texto.trimmed().isEmpty() && base::IsDate(Texto)) {
        const QTime t = base::CDate(Texto).time();
        return t.hour() * 60.0 + t.minute();
    }
    if (!Texto.trimmed().isEmpty()) return duracion(Texto);
    const double h = base::Val(HorasTexto), m = base::Val(MinutosTexto);
    if (h > 0 || m > 0) return h * 60.0 + m;
    return 0;
}

QString FmtHoras(double Minutos, qint32* Horas, qint32* MinutosParte, bool ForzarDosPuntos) {
    QString separador = ForzarDosPuntos ? QStringLiteral(":") : Cfg(QStringLiteral("SeparadorHora"));
    if (separador.trimmed().isEmpty()) separador = QStringLiteral(":");
    // A separator of "." selects decimal hours: 90 minutes give "1.50", where another separator
    // such as ":" gives "01:30". In the decimal form Horas and MinutosParte are not written.
    if (separador != QLatin1String(".")) {
        const qint32 total = base::CLng(Minutos);
        const qint32 h = total / 60, m = total % 60;
        if (Horas) *Horas = h;
        if (MinutosParte) *MinutosParte = m;
        return base::Format(h, QStringLiteral("#####00")) + separador + base::Format(m, QStringLiteral("#####00"));
    }
    return inhouse::gUtil().ReemplazaTexto(base::Format(Minutos / 60.0, QStringLiteral("#####.00")), QStringLiteral(","),
                                           QStringLiteral("."));
}

QString HorasMinutos(qint64 Minutos) {
    // The sign is taken off first, since dividing a negative number would put a minus on both
    // parts: -90 gives "-1:30" and -5 gives "-0:05".
    const qint64 m = Minutos < 0 ? -Minutos : Minutos;
    return (Minutos < 0 ? QStringLiteral("-") : QString()) + QString::number(m / 60) + QLatin1Char(':') +
           QString::number(m % 60).rightJustified(2, QLatin1Char('0'));
}

QString SeparadorDecimal() {
    // Ten thirds always has a fraction, so its text is bound to show the separator in use.
    return base::CStr(10.0 / 3.0).contains(QLatin1Char(',')) ? QStringLiteral(",") : QStringLiteral(".");
}

QDateTime FechaServidor() {
    try {
        auto& db = data::gBaseDatos();
        if (db.gCnn && db.gCnn->State() == ado::adStateOpen) {
            auto rs = db.gCnn->Execute(QStringLiteral("select  getDate() as fecha"));
            if (data::HayFila(rs)) {
                const QVariant v = rs->Fields()(QStringLiteral("fecha")).Value();
                QDateTime d = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : base::CDate(v);
                rs->Close();
                if (d.isValid()) {
                    // Milliseconds are dropped, so the server's time is whole seconds.
                    d.setTime(QTime(d.time().hour(), d.time().minute(), d.time().second()));
                    return d;
                }
            }
        }
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "fecha del servidor no leída; se usa la del equipo:" << e.what();
    }
    // Reached when the server gave no valid date, whether through an error, no row or no open
    // connection. A missing FECHAOPERHASTA reads as a blank, fails the date test and leaves the
    // workstation's clock as the last resort.
    try {
        // The operative date is read only from a working connection: with the link gone the
        // configuration cannot be read either, and this function shows nothing.
        auto& db = data::gBaseDatos();
        if (data::configuracion().gUtilizarFechaDia && db.gCnn && db.gCnn->State() == ado::adStateOpen) {
            const QString operativa = Cfg(QStringLiteral("FECHAOPERHASTA"));
            if (base::IsDate(operativa)) return base::CDate(operativa);
        }
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "fecha operativa no leída; se usa la del equipo:" << e.what();
    }
    return base::Clock::workstationNow();
}

// A date absent from the calendar, one marked NOLABORABLE and a query that could not be opened all
// answer false.
bool EsDiaHabil(const QDateTime& Fecha) {
    auto& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    QString sql = QStringLiteral("SELECT FECHA FROM MA_CALENDARIO WHERE FECHA=") + inhouse::gUtil().FechaSQL(Fecha) +
                  QStringLiteral(" AND NOLABORABLE=0");
    if (!db.AbrirRecordset(sql, rs)) return false;
    const bool habil = !(rs->Eof() && rs->Bof());
    db.CierraRecordset(rs);
    return habil;
}

QDateTime SumaHorasHabiles(const QDateTime& Fecha, double Horas) {
    // The calendar lives for this call alone, so its reads are not reused; a caller with many
    // dates can keep one CalendarioHabil instead.
    CalendarioHabil calendario;
    return calendario.SumaHorasHabiles(Fecha, Horas);
}

namespace {
// The days read around the first date a walk asks about, and the least a later read adds: a list
// of cheques spans some months, and a year of the calendar is a few hundred rows.
constexpr qint64 kTramo = 366;
const QTime kMedianoche(0, 0);
} // namespace

QDateTime CalendarioHabil::SumaHorasHabiles(const QDateTime& Fecha, double Horas) {
    // Each working day uses up 24 hours and a remainder takes a whole day, so 25 hours need two.
    // With Monday to Friday working, Friday 00:00 plus 48 tries Saturday, jumps to Monday (24
    // left) and ends on Tuesday. A start with a time of day looks from the day after next: Monday
    // 10:00 plus 24 gives Wednesday 00:00. Zero or less returns Fecha unchanged.
    qint32 horas = base::CInt(base::RoundHalfEven(Horas, 0));
    if (horas <= 0) return Fecha;
    QDateTime fecha = Fecha.addDays(1);
    while (horas > 0) {
        // A calendar day is its midnight: a date with a time of day is never one of them.
        if (fecha.time() == kMedianoche && EsHabil(fecha.date())) {
            horas -= 24;
            // The date moves on only while hours remain, so the result is the last day counted.
            if (horas > 0) fecha = fecha.addDays(1);
            continue;
        }
        const QDate siguiente = HabilDesde(fecha.date().addDays(1));
        if (siguiente.isValid()) fecha = QDateTime(siguiente, kMedianoche);
        else horas = 0; // no working day left in the calendar: the day reached
    }
    return fecha;
}

bool CalendarioHabil::EsHabil(const QDate& dia) { return HabilDesde(dia) == dia; }

// Answers the first working day on or after dia, or an invalid date when the calendar has none.
// The limit in m_sinHabilesDesde remembers a search that found nothing, so later dates do not
// query again.
QDate CalendarioHabil::HabilDesde(const QDate& dia) {
    if (m_sinHabilesDesde.isValid() && dia >= m_sinHabilesDesde) return {};
    if (!m_desde.isValid()) cubre(dia, dia.addDays(kTramo));
    else if (dia < m_desde) cubre(dia, m_hasta);
    QDate desde = dia;
    for (;;) {
        if (desde <= m_hasta) {
            // The held days are sorted, so a binary search finds the next one. When there is none,
            // the rest of the range has no working day and the search resumes just past it.
            const auto it = std::lower_bound(m_habiles.begin(), m_habiles.end(), desde.toJulianDay());
            if (it != m_habiles.end()) return QDate::fromJulianDay(*it);
            desde = m_hasta.addDays(1);
        }
        if (m_sinHabilesDesde.isValid() && desde >= m_sinHabilesDesde) return {};
        // Past what was read: the calendar's next working day says how far to read next.
        auto& db = data::gBaseDatos();
        std::shared_ptr<ado::Recordset> rs;
        db.AbreRecordset(QStringLiteral("SELECT TOP 1 FECHA FROM MA_CALENDARIO WHERE NOLABORABLE=0 AND FECHA>=? ORDER BY FECHA"),
                         {QDateTime(desde, kMedianoche)}, rs);
        ++m_lecturas;
        QDate proximo;
        if (data::HayFila(rs)) proximo = comoDia(rs->Fields().Item(0).Value());
        db.CierraRecordset(rs);
        if (!proximo.isValid()) {
            m_sinHabilesDesde = desde;
            return {};
        }
        // Reading as far as the day just found means the next pass finds it among the held days,
        // however long the gap before it.
        cubre(m_desde, std::max(proximo, desde));
    }
}

QDate CalendarioHabil::comoDia(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return base::CDate(v).date();
}

// Keeps the rule that the working days read between m_desde and m_hasta are all in m_habiles. Each
// bound moves only after its read has succeeded, so a read that throws never leaves days marked as
// covered.
void CalendarioHabil::cubre(const QDate& desde, const QDate& hasta) {
    if (!m_desde.isValid()) {
        lee(desde, hasta);
        m_desde = desde;
        m_hasta = hasta;
        return;
    }
    // Each further read takes at least as many days as are held, so a walk reads a few times at most.
    const qint64 tramo = std::max<qint64>(kTramo, m_desde.daysTo(m_hasta) + 1);
    if (desde < m_desde) {
        const QDate a = std::min(desde, m_desde.addDays(-tramo));
        // Only the missing days are read, up to the eve of the old start, which keeps the range
        // free of gaps.
        lee(a, m_desde.addDays(-1));
        m_desde = a;
    }
    if (hasta > m_hasta) {
        const QDate b = std::max(hasta, m_hasta.addDays(tramo));
        lee(m_hasta.addDays(1), b);
        m_hasta = b;
    }
}

void CalendarioHabil::lee(const QDate& desde, const QDate& hasta) {
    // The calendar's rows are midnights; the range is bound as the data layer binds dates.
    auto& db = data::gBaseDatos();
    std::shared_ptr<ado::Recordset> rs;
    // The upper bound is the midnight after hasta and is excluded, so the whole of hasta is
    // covered.
    db.AbreRecordset(QStringLiteral("SELECT FECHA FROM MA_CALENDARIO WHERE NOLABORABLE=0 AND FECHA>=? AND FECHA<?"),
                     {QDateTime(desde, kMedianoche), QDateTime(hasta.addDays(1), kMedianoche)}, rs);
    ++m_lecturas;
    // Rows are gathered apart and merged after the last one, so an error halfway leaves the held
    // days unchanged.
    std::vector<qint64> leidos;
    while (data::HayFila(rs)) {
        const QDate d = comoDia(rs->Fields().Item(0).Value());
        if (d.isValid()) leidos.push_back(d.toJulianDay());
        rs->MoveNext();
    }
    db.CierraRecordset(rs);
    m_habiles.insert(m_habiles.end(), leidos.begin(), leidos.end());
    // A read toward earlier dates appends them after later ones, so the list is sorted again for
    // the binary search. Removing repeats then keeps one entry per day even if the calendar has
    // several rows for it.
    std::sort(m_habiles.begin(), m_habiles.end());
    m_habiles.erase(std::unique(m_habiles.begin(), m_habiles.end()), m_habiles.end());
}

} // namespace ModGlobal
