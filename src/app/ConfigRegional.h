#pragma once
// The regional-settings check. The program formats numbers and dates with its own regional settings
// (the Argentine forms unless the operator changes them here); they are kept in the workstation INI
// file, section "ConfiguracionRegional". The operating system's settings are never read or changed.
// The check compares the settings with what the system needs, tells the operator what differs and,
// with consent, corrects the program's own settings; it leaves the short-date pattern in
// gFormatoFecha.
#include <QDate>
#include <QString>
#include <QStringList>

namespace app {

// The setting numbers of the classic locale functions.
namespace regional {
constexpr int DigitosMoneda = 25, Digitos = 17, SeparadorDecimal = 14, SeparadorMiles = 15, DecimalMoneda = 22,
              MilesMoneda = 23, FechaCorta = 31, FormatoHora = 4099;
}

// The short-date pattern last read by the check ("" before it runs).
QString& gFormatoFecha();

// The program's value of a setting (its default when never changed); "" for an unknown number.
QString LeeRegional(int setting);
// Writes a setting; false when it could not be stored (the caller shows the refusal message).
bool AplicaRegional(int setting, const QString& valor);
// Back to the defaults (tests).
void RestableceRegional();

// The candidate short-date patterns, in the order they are tried.
QStringList PatronesFechaCandidatos();
// A date written in a short-date pattern of the settings ("dd/MM/aa" writes a two-digit year).
QString FechaEnPatron(const QDate& fecha, const QString& patron);

void ControlConfigRegional();
// False when the company database refuses the text as a date (native 241 or 242).
bool FechaAceptadaServidor(const QString& fecha);

} // namespace app
