#pragma once
// Starts a sibling program of the suite with the login state as its start parameter string, so it
// connects to the same database as the same user without asking. The program is started directly
// (no shell) with the string as its single argument.
//
// Program text: a name in the program folder, optionally after "SHELL:" (any case), or a path; it
// may carry its own arguments after the name ("kv000cl @PARAMETROADICIONAL=1").
#include <QString>
#include <QStringList>
#include <functional>

namespace app {

// The start parameter string for the siblings. The password is never written in the clear: a user
// who logged in is handed over with the hand-off form (the database name as password).
QString CadenaParametrosHermano(const QString& parametroAdicional);

// The suite's fixed token that stands among the pairs (the siblings ignore it as a key).
QString TokenSuite();

struct ComandoHermano {
    QString programa; // the file to start
    QStringList argumentos;
};
// The command for a program text (before the string is added as the last argument).
ComandoHermano ComandoDe(const QString& textoPrograma);

// Starts the program; answers its process id, or 0 (after the message "Opcion no Implementada!")
// when it could not be started. ParametroAdicional loses everything up to and including its first
// blank (the caller's variable too).
qint64 MenuExes(const QString& Programa, QString& ParametroAdicional);
// The same with the program's own arguments given as a list, each handed over whole (a key with
// blanks or marks in it stays one argument and never splits or becomes a further option).
qint64 MenuExes(const QString& Programa, const QStringList& Argumentos, QString& ParametroAdicional);

// Tests replace the starter (program, arguments) -> process id (0 when not started).
void setIniciadorProcesos(std::function<qint64(const QString&, const QStringList&)> iniciador);

} // namespace app
