#pragma once
// The one routine that hides passwords in a text before it reaches a person or a file: a log line,
// a message box, a window caption, the error table. It knows every form the program and its
// drivers produce:
//   - key and value pairs of connection strings and start parameters, with "=" or ":" after the
//     key: "Pwd=s;", "PWD={s;t}", "Password = 's'", "Pwd=\"s\"", "@Password=s;", "Contraseña: s";
//   - SQL that assigns or compares a password column: "SET Password = 's'", "Password=N'o''k'";
//   - SQL that inserts into a password column: "INSERT INTO TA_USUARIOS (NOMBRE, Password) VALUES
//     ('ANA', 's')" (every row of the VALUES list).
// Keys: Pwd, Password, Passwd, Contraseña (with or without the tilde) and Clave, without regard to
// case, alone or ending a longer key ("email_password", "UserPassword", "ESTADISTICAS_CLAVE").
// "Clave" alone is also the key column of the settings tables: it is masked in a message ("Clave:
// ...") and a key and value pair ("clave=..."), not where SQL compares or lists the column
// ("CLAVE = 'LOTE1'"). A quoted value keeps its quotes around the mask ("'****'") so a masked
// statement still reads as one; a quoted value is masked whole, whatever quotes it holds inside.
#include <QString>

namespace base {

QString OcultaClaves(const QString& texto, const QString& mascara = QStringLiteral("****"));

} // namespace base
