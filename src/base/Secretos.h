#pragma once
// The one routine that hides passwords in a text before it reaches a person or a file: a log line,
// a message box, a window caption, the error table. It knows every form the program and its
// drivers produce:
//   - key and value pairs of connection strings and start parameters, with "=" or ":" after the
//     key: "Pwd=s;", "PWD={s;t}", "Password = 's'", "Pwd=\"s\"", "@Password=s;", "Contraseña: s";
//   - SQL that assigns or compares a password column: "SET Password = 's'", "Password=N'o''k'";
//   - SQL that inserts into a password column: "INSERT INTO TA_USUARIOS (NOMBRE, Password) VALUES
//     ('ANA', 's')" (every row of the VALUES list).
// Keys: Pwd, Password, Passwd, Contraseña (with or without the tilde), whole words without regard
// to case; Clave too before ":" (a message's "Clave: ..."), not in SQL, where it is the key column
// of the settings tables. A quoted value keeps its quotes around the mask ("'****'") so a masked statement
// still reads as one; a quoted value is masked whole, whatever quotes it holds inside.
#include <QString>

namespace base {

QString OcultaClaves(const QString& texto, const QString& mascara = QStringLiteral("****"));

} // namespace base
