#pragma once
// The start parameter string the suite's programs hand to each other on the command line:
// "@server=SRV; @dbname=DB1; @usuario=ANA; @Password=...; @Caja=3;". Pairs end with ";"; each pair
// is a key, "=" and a value; blanks around keys and values carry no meaning; keys are matched
// whole and without regard to case, so "@Usuario" never matches "@UsuarioLogeado". Anything that
// is not one of the eight keys (the suite's fixed token among the pairs, for example) is ignored.
#include <QString>

namespace app {

struct ParametrosInicio {
    QString ParametroAdicional; // "@ParametroAdicional"
    QString Menu; // "@Menu"
    QString Server; // "@Server"
    QString DbName; // "@DbName"
    QString Usuario; // "@Usuario"
    QString UsuarioLogeado; // "@UsuarioLogeado" (the "@Usuario" value when missing or blank)
    QString Password; // "@Password"
    bool HayPassword = false; // "@Password" was given (an absent key keeps the previous password)
    QString Caja; // "@Caja", "1" when missing or blank
};

// Reads the string. A value keeps every character after the first "=" of its pair (only the blanks
// around it are dropped); the first pair of a key wins.
ParametrosInicio LeeParametrosInicio(const QString& linea);

// The server name without a leading part up to the first "/" and without a trailing ":" and port.
QString NombreServidor(const QString& servidor);
// The port after that ":" ("" when there is none or it is not a port number): what NombreServidor
// leaves out, so the connection still reaches it.
QString PuertoServidor(const QString& servidor);

} // namespace app
