#pragma once
// Dates, hours and money of the shared module: display patterns and the reading of yes/no words.
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace ModGlobal {

// Display patterns in the format language of base::Format.
inline QString FmtFechaHora() { return QStringLiteral("dd/mm/yy hh:mm"); }
inline QString FmtFecha() { return QStringLiteral("dd/mm/yy"); }
inline QString FmtHora() { return QStringLiteral("hh:mm"); }

// Reads a yes/no word. An empty text is first turned into "0" (in the caller's variable) and so
// reads as false whatever the default. With default true only FALSE, FALSO, 0, NO and N are false;
// with default false only TRUE, VERDADERO, -1, 1, SI and S are true (case is ignored).
bool ValorLogico(QString& Texto, bool PorDefecto);
inline bool ValorLogico(const QString& Texto, bool PorDefecto) {
    QString t = Texto;
    return ValorLogico(t, PorDefecto);
}

// The money text of an amount (read with the utility object's ValorMoneda), rounded half to even.
// Decimals code: -3 the text unchanged; -1 the setting "CantidadDecimales" (its leading number; 0
// means the regional currency digits); 0 the regional currency digits; -2 none; n > 0 n decimals.
// Separadores puts the regional thousands marks. Ancho > 0 right-aligns in that many characters
// (at most 25). A failure goes to AvisoError ("FmtMoneda"); leaving answers "".
QString FmtMoneda(const QString& Importe, const QVariant& Decimales = 0, bool Separadores = false, int Ancho = 0);

// Minutes of an hours text. Duration form: "h:mm" or a number of hours ("1.5" is 90 minutes, the
// point being the decimal mark of the leading-number reading). Time form: a valid time gives its
// hour and minute; other non-blank text is read as a duration; a blank text takes the hours and
// minutes texts.
double HorasANumero(const QString& Texto, const QString& HorasTexto = QString(), const QString& MinutosTexto = QString(),
                    bool EsDuracion = false);

// Minutes as an hours text: "hh<sep>mm" with the separator of the setting "SeparadorHora" (":" when
// blank or when ForzarDosPuntos), at least two digits each (90 -> "01:30", 6000 -> "100:00"), the
// whole hours and remaining minutes also given back. With the separator "." the hours as a decimal
// number with two decimals and a point (90 -> "1.50", 30 -> ".50"); the outputs are not touched.
QString FmtHoras(double Minutos, qint32* Horas = nullptr, qint32* MinutosParte = nullptr, bool ForzarDosPuntos = false);

// Minutes as every time the program shows them: whole hours, ":" and the minutes in two digits
// ("1:05" for 65 minutes, "0:00" for none, "-0:30"), so that 3 hours and 5 minutes never read as
// 3:50. Hours go on past 24.
QString HorasMinutos(qint64 Minutos);

// The regional decimal separator, "," or ".".
QString SeparadorDecimal();

// The database server's date and time, to the whole second. When the server cannot be asked: the
// operative date "FECHAOPERHASTA" when "UTILIZARFECHADIA" is on and it holds a date, else the
// workstation clock. Never raises and never shows a dialog.
QDateTime FechaServidor();

// True when MA_CALENDARIO marks the date as a working day (a date without a row is not one).
bool EsDiaHabil(const QDateTime& Fecha);

// Each started block of 24 hours moves the date to the next working day (a cheque's clearing).
// Hours are rounded half to even; 0 or less answers the date unchanged; hours beyond 16 bits raise
// the overflow error 6. A calendar that cannot be read raises.
QDateTime SumaHorasHabiles(const QDateTime& Fecha, double Horas);

// The working days of MA_CALENDARIO held in memory for a load that walks many dates (a cheque
// list's accreditation dates): the working days are read by date range, the first time a walk
// needs a span and again only when a walk leaves what was read, instead of one statement per day
// walked. Answers what EsDiaHabil and the calendar's own "next working day" statement answer.
class CalendarioHabil {
public:
    // The walk of SumaHorasHabiles over the days held here.
    QDateTime SumaHorasHabiles(const QDateTime& Fecha, double Horas);
    // True when the calendar marks the day as a working day.
    bool EsHabil(const QDate& dia);
    // The first working day on or after `dia`; an invalid date when the calendar has none.
    QDate HabilDesde(const QDate& dia);
    // The range statements run so far (for the load's tests and benchmarks).
    int Lecturas() const { return m_lecturas; }

private:
    // Reads the working days of [desde, hasta] not read yet.
    void cubre(const QDate& desde, const QDate& hasta);
    void lee(const QDate& desde, const QDate& hasta);
    static QDate comoDia(const QVariant& v);
    QDate m_desde, m_hasta; // what has been read (invalid: nothing yet)
    QDate m_sinHabilesDesde; // the calendar has no working day on or after this day
    std::vector<qint64> m_habiles; // Julian days, ascending
    int m_lecturas = 0;
};

} // namespace ModGlobal
