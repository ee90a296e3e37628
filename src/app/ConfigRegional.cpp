/*
 * Reconciles the number, date and time formats the program keeps in its INI file with one another
 * and with what the company database accepts. One table ties each setting number to its INI key
 * and default, and the reading and writing functions go through it. ControlConfigRegional drives
 * the work: it settles separators and digits first, then tries short-date patterns on the server,
 * then looks at the time format. A refusal by the operator ends the check at that point, with the
 * corrections already written left in place. The date trial needs gBaseDatos connected, since
 * without a connection the first pattern is accepted untested.
 */
#include "app/ConfigRegional.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "platform/inhouse/ArchivoIni.h"
#include <QDate>

namespace app {

namespace {

const QString kIni = QStringLiteral("KV000lm.INI");
const QString kSeccion = QStringLiteral("ConfiguracionRegional");
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;

struct Ajuste {
    int numero;
    const char* clave;
    const char* porDefecto;
};
// The defaults agree with one another: 2 digits in both places, "," for decimals, "." for
// thousands and a time pattern that passes the last test. Keep that when changing one, or an
// untouched INI file will raise questions at start.
constexpr Ajuste kAjustes[] = {
    {regional::DigitosMoneda, "iCurrDigits", "2"},      {regional::Digitos, "iDigits", "2"},
    {regional::SeparadorDecimal, "sDecimal", ","},      {regional::SeparadorMiles, "sThousand", "."},
    {regional::DecimalMoneda, "sMonDecimalSep", ","},   {regional::MilesMoneda, "sMonThousandSep", "."},
    {regional::FechaCorta, "sShortDate", "dd/MM/yyyy"}, {regional::FormatoHora, "sTimeFormat", "HH:mm:ss"},
};

// A number outside the table gives nullptr, which LeeRegional turns into "" and AplicaRegional
// into false.
const Ajuste* ajuste(int numero) {
    for (const Ajuste& a : kAjustes)
        if (a.numero == numero) return &a;
    return nullptr;
}

// Blanks around a value do not count, so a separator of one space compares equal to an empty one.
bool igual(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), CI) == 0; }

const QString Q = QStringLiteral("\r\r¿Desea que el sistema lo actualize automaticamente?");

} // namespace

QString& gFormatoFecha() {
    static QString s;
    return s;
}

QString LeeRegional(int setting) {
    const Ajuste* a = ajuste(setting);
    if (!a) return QString();
    return inhouse::gIni().LeeIni(kIni, kSeccion, QLatin1String(a->clave), QLatin1String(a->porDefecto));
}

bool AplicaRegional(int setting, const QString& valor) {
    const Ajuste* a = ajuste(setting);
    if (!a) return false;
    return inhouse::gIni().GrabaIni(kIni, kSeccion, QLatin1String(a->clave), valor);
}

// The defaults are written as explicit values rather than by removing the keys, and gFormatoFecha
// goes back to the empty state it has before the check.
void RestableceRegional() {
    for (const Ajuste& a : kAjustes) AplicaRegional(a.numero, QLatin1String(a.porDefecto));
    gFormatoFecha().clear();
}

// Order matters because the first accepted pattern is kept: day-first with slashes, day-first with
// dashes, and month-first at the end. The "aa" forms use the Spanish letter for the year and yield
// the same text as their "yy" twins.
QStringList PatronesFechaCandidatos() {
    return {
        QStringLiteral("dd/MM/yy"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/MM/yy"),  QStringLiteral("d/MM/yyyy"),
        QStringLiteral("d/M/yy"),   QStringLiteral("d/M/yyyy"),   QStringLiteral("dd/MM/aa"), QStringLiteral("dd/MM/aaaa"),
        QStringLiteral("d/MM/aa"),  QStringLiteral("d/MM/aaaa"),  QStringLiteral("d/M/aa"),   QStringLiteral("d/M/aaaa"),
        QStringLiteral("dd-MM-yy"), QStringLiteral("dd-MM-yyyy"), QStringLiteral("d-MM-yy"),  QStringLiteral("d-MM-yyyy"),
        QStringLiteral("d-M-yy"),   QStringLiteral("d-M-yyyy"),   QStringLiteral("dd-MM-aa"), QStringLiteral("dd-MM-aaaa"),
        QStringLiteral("d-MM-aa"),  QStringLiteral("d-MM-aaaa"),  QStringLiteral("d-M-aa"),   QStringLiteral("d-M-aaaa"),
        QStringLiteral("MM/dd/yy"), QStringLiteral("MM/dd/yyyy")};
}

// Qt knows only "y" for the year, so "a" is translated first; left alone it would be copied into
// the text as a letter. With 5 March 2024, "d/MM/aa" becomes "d/MM/yy" and gives "5/03/24".
QString FechaEnPatron(const QDate& fecha, const QString& patron) {
    QString p = patron;
    p.replace(QLatin1Char('a'), QLatin1Char('y'));
    p.replace(QLatin1Char('A'), QLatin1Char('y'));
    return fecha.toString(p);
}

// Only a conversion error counts as a refusal. No connection, or an error of another kind, answers
// true, so that an unrelated failure does not discard a good pattern.
bool FechaAceptadaServidor(const QString& fecha) {
    data::DB_Dll& db = data::gBaseDatos();
    if (!db.Conectada()) return true;
    db.EjecutaConsultaSQL(QStringLiteral("SELECT TOP 1 * FROM MV_EJERCICIOS  with(nolock)  WHERE [FECHA DESDE] <= ") +
                          data::LiteralTexto(fecha) + QLatin1Char(' '));
    // The date stays a quoted literal: the check is how the server itself converts that text.
    const QList<ado::Error> errores = db.ErroresConexion();
    if (!errores.isEmpty()) {
        const long nativo = errores.first().NativeError;
        // SQL Server gives 241 for text it cannot convert to a date and 242 for a value out of
        // range: "25/12/2024" read month-first asks for month 25. The errors are cleared because a
        // refused trial is an expected answer.
        if (nativo == 242 || nativo == 241) {
            db.LimpiaErroresConexion();
            return false;
        }
    }
    return true;
}

void ControlConfigRegional() {
    auto apply = [](int setting, const QString& valor) {
        if (!AplicaRegional(setting, valor))
            base::MsgBox(
                QStringLiteral("No se pudo cambiar la configuración solicitada, por favor Comuniquese con Sistemas"),
                base::vb::OKOnly + base::vb::Critical, QStringLiteral("Comuniquese con Sistemas!!!"));
    };
    auto leeFecha = [] {
        const QString p = LeeRegional(regional::FechaCorta);
        gFormatoFecha() = p;
        return p;
    };
    auto noPodra = [] {
        base::MsgBox(QStringLiteral("No podrá ingresar al sistema hasta no corregir la configuración"),
                     base::vb::OKOnly + base::vb::Critical, QStringLiteral("Aviso al operador !!! - 1"));
    };

    QString digMoneda = LeeRegional(regional::DigitosMoneda);
    QString digitos = LeeRegional(regional::Digitos);
    QString decimal = LeeRegional(regional::SeparadorDecimal);

    const QString simbolo = ModGlobal::Cfg(QStringLiteral("SimboloDecimal")).trimmed();
    // Only "." or "," in SimboloDecimal overrides the settings, and then without asking; another
    // value leaves them as they are.
    if ((simbolo == QLatin1String(".") || simbolo == QLatin1String(",")) && !igual(simbolo, decimal)) {
        base::MsgBox(
            QStringLiteral("La puntuacion decimal configurada en Windows es distinta a la configurada en el sistema, "
                           "se actualizará la configuracion de Windows"),
            base::vb::OKOnly + base::vb::Information, QStringLiteral("Aviso al Operador"));
        apply(regional::DecimalMoneda, simbolo);
        apply(regional::SeparadorDecimal, simbolo);
        // Thousands take the opposite symbol so the pair stays distinct: a decimal "." brings ","
        // for thousands.
        const QString otro = simbolo == QLatin1String(".") ? QStringLiteral(",") : QStringLiteral(".");
        apply(regional::SeparadorMiles, otro);
        apply(regional::MilesMoneda, otro);
        // Read again because the currency comparison below must use the symbol just written.
        decimal = LeeRegional(regional::SeparadorDecimal);
    }

    const QString decMoneda = LeeRegional(regional::DecimalMoneda);
    const QString milesMoneda = LeeRegional(regional::MilesMoneda);
    const QString miles = LeeRegional(regional::SeparadorMiles);
    const QString hora = LeeRegional(regional::FormatoHora);
    // Fills gFormatoFecha now, so it holds a pattern even when a refusal returns before the date
    // trial.
    leeFecha();

    const int pregunta = base::vb::YesNo + base::vb::Question;
    if (!igual(milesMoneda, miles)) {
        if (base::MsgBox(QStringLiteral("El separador de miles para números y para monedas es diferente ") + Q, pregunta,
                         QStringLiteral("Aviso al Operador")) != base::vb::Yes)
            return noPodra();
        apply(regional::MilesMoneda, miles);
    }
    if (!igual(decMoneda, decimal)) {
        if (base::MsgBox(QStringLiteral("El Separador decimal establecido para números y para monedas es diferente") + Q,
                         pregunta, QStringLiteral("Aviso al operador")) != base::vb::Yes)
            return noPodra();
        apply(regional::DecimalMoneda, decimal);
    }
    if (!igual(digMoneda, digitos)) {
        if (base::MsgBox(
                QStringLiteral("La cantidad de Dígitos decimales establecida para números y para monedas es diferente") + Q,
                pregunta, QStringLiteral("Aviso al operador")) != base::vb::Yes)
            return noPodra();
        // The larger count wins, so no decimals are lost: 2 for currency and 4 for numbers makes
        // both 4.
        if (digMoneda.trimmed().toDouble() < digitos.trimmed().toDouble()) apply(regional::DigitosMoneda, digitos);
        else apply(regional::Digitos, digMoneda);
    }
    if (igual(decMoneda, milesMoneda)) {
        base::MsgBox(
            QStringLiteral("El simbolo decimal debe ser diferente al separador de miles verifique la configuración"),
            base::vb::OKOnly + base::vb::Question, QStringLiteral("Aviso al operador"));
        return noPodra();
    }

    // Short date: the pattern in use first, then each candidate; a pattern is kept only once the
    // server has accepted a date written in it. When none is accepted the original pattern stays.
    const QStringList candidatos = PatronesFechaCandidatos();
    const QString original = LeeRegional(regional::FechaCorta);
    const QDate hoy = base::Clock::workstationNow().date();
    bool aceptado = false;
    // One pass more than there are candidates: pass 0 tests the pattern in use and pass i tests
    // candidate i-1. The last pass leaves before candidatos.at(i) would run past the end.
    for (int i = 0; i <= candidatos.size(); ++i) {
        const QString patron = leeFecha();
        if (FechaAceptadaServidor(FechaEnPatron(hoy, patron))) {
            aceptado = true;
            break;
        }
        if (i == candidatos.size()) break;
        apply(regional::FechaCorta, candidatos.at(i));
    }
    // The trials have overwritten the stored pattern, so the original is written back and read
    // again to bring gFormatoFecha into line with it.
    if (!aceptado) {
        apply(regional::FechaCorta, original);
        leeFecha();
    }
    if (gFormatoFecha().compare(QLatin1String("MM/dd/yy"), CI) == 0 || gFormatoFecha().isEmpty()) {
        base::MsgBox(QStringLiteral("Atención, se ha detectado que su configuración de Fecha es ") + gFormatoFecha() +
                         QStringLiteral(" la mismo no es totalmente compatible con el sistema, se recomienda que corrija el "
                                        "problema, utilizando un formato de fecha español, o sea dd/MM/aa o dd/MM/aaaa "),
                     base::vb::OKOnly, QString());
    }

    // Only the order and width of the parts matter: "HH:mm:ss" and "hh.mm.ss" both reduce to
    // HHMMSS and pass, while "h:mm:ss" reduces to "hmmss" and is questioned.
    QString resto = hora;
    resto.remove(QLatin1Char('.'));
    resto.remove(QLatin1Char(':'));
    if (resto.compare(QLatin1String("HHMMSS"), CI) != 0) {
        if (base::MsgBox(QStringLiteral("El formato de Fecha no es compatible con el Sistema") + Q, pregunta,
                         QStringLiteral("Aviso al operador")) != base::vb::Yes)
            return noPodra();
        apply(regional::FormatoHora, QStringLiteral("HH:mm:ss"));
    }
}

} // namespace app
