#pragma once
// The login state of the running program: who is working, from which workstation, with which cash
// box and start parameters. Start-up fills it; every subsystem reads it. One instance per process,
// reached through sesion(); tests put it back to its start values with resetSesion().
#include <QString>

namespace data {

struct Sesion {
    QString gUsuarioSistema; // current application user
    QString gClaveUsuario; // the user's password as handed over, or the already-validated marker
    QString gSeccionEstacion; // workstation key "MACHINE|USER", at most 50 characters
    QString gCaja = QStringLiteral("1"); // cash box
    QString gParamMenu; // "@Menu" value
    QString gParametroAdicional; // "@ParametroAdicional" value
    QString gConexionOdbc; // ODBC connect text for report runs (holds a password: never log it)
    double gEstiloBarras = 1; // toolbar style from the workstation INI file
    qint16 gTimeOut = 90; // command time-out in seconds
    qint16 gEstilo = 0; // skin number

    // Business setting "SS_CONFIDENCIALIDAD" (loaded with the business settings at start-up): when
    // false, statements that touch MV_ASIENTOS are not restricted for non-administrators.
    bool gConfidencialidad = false;

    // Login rule of the suite: the database login and its password are both the database name.
    // Kept as a setting whose default is that rule; when off, the connection dialog's own login and
    // password are used instead.
    bool LoginEsNombreBase = true;
};

Sesion& sesion();
void resetSesion();

} // namespace data
