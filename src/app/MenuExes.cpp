/*
 * Turns a program text and the current login state into a detached process of the same suite.
 * MenuExes trims the caller's parameter, lets ComandoDe split the text into a file and its
 * arguments, appends the string built from the session and the open database, and hands the result
 * to iniciaProceso. The session and database globals are read at each call, so they must already
 * be filled in by the login.
 */
#include "app/MenuExes.h"
#include "base/Dialogs.h"
#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace app {

namespace {

// Holds the replacement starter in a function-local static, returned by reference so that
// setIniciadorProcesos can assign to it. While it is empty, iniciaProceso starts real processes.
std::function<qint64(const QString&, const QStringList&)>& iniciador() {
    static std::function<qint64(const QString&, const QStringList&)> f;
    return f;
}

qint64 iniciaProceso(const QString& programa, const QStringList& argumentos) {
    if (iniciador()) return iniciador()(programa, argumentos);
    const QFileInfo fi(programa);
    if (!fi.exists() || !fi.isExecutable()) return 0;
    qint64 pid = 0;
    // The child runs detached, with its own folder as working directory, and can outlive this
    // program.
    if (!QProcess::startDetached(programa, argumentos, fi.absolutePath(), &pid)) return 0;
    return pid;
}

} // namespace

void setIniciadorProcesos(std::function<qint64(const QString&, const QStringList&)> f) { iniciador() = std::move(f); }

QString TokenSuite() { return QStringLiteral("QZKV5"); }

QString CadenaParametrosHermano(const QString& parametroAdicional) {
    const data::DB_Dll& db = data::gBaseDatos();
    const auto& s = data::sesion();
    // A validated user travels as the hand-off: the database name in the password's place.
    const QString clave = s.gUsuarioSistema.trimmed().isEmpty() ? QString() : db.gDBName;
    return QStringLiteral(" ; @server=") + db.gServidor + QStringLiteral("; @dbname=") + db.gDBName +
           QStringLiteral("; @usuario=") + s.gUsuarioSistema + QStringLiteral("; @Password=") + clave +
           QStringLiteral("; @ParametroAdicional=") + parametroAdicional + QStringLiteral("; ") + TokenSuite() +
           QStringLiteral(" ; @UsuarioLogeado = ") + s.gUsuarioSistema + QStringLiteral("; @Caja=") + s.gCaja +
           QStringLiteral(";");
}

ComandoHermano ComandoDe(const QString& textoPrograma) {
    QString texto = textoPrograma.trimmed();
    // Only the "SHELL:" prefix is dropped; a path keeps all its characters.
    if (texto.startsWith(QLatin1String("SHELL:"), Qt::CaseInsensitive)) texto = texto.mid(6).trimmed();
    QString nombre = texto;
    QStringList argumentos;
    const int blanco = texto.indexOf(QLatin1Char(' '));
    const bool esRuta = texto.contains(QLatin1Char('\\')) || texto.contains(QLatin1Char('/'));
    // A path that exists as a whole keeps its blanks. Otherwise the first blank ends the name:
    // "kv000cl @PARAMETROADICIONAL=1" has it at index 7, giving "kv000cl" and one argument.
    if (blanco > 0 && !(esRuta && QFileInfo::exists(base::localPath(texto)))) {
        nombre = texto.left(blanco);
        argumentos = texto.mid(blanco + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    QString programa;
    if (nombre.contains(QLatin1Char('\\')) || nombre.contains(QLatin1Char('/')))
        programa = base::localPath(nombre, base::programDir());
    else programa = base::findFileNoCase(base::programDir(), nombre);
    // Programs named with the Windows extension run here without it.
    if (!QFileInfo::exists(programa) && programa.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QFileInfo fi(programa);
        // completeBaseName drops only the last suffix, so "kv000cl.exe" is looked up as "kv000cl"
        // in the same folder.
        programa = base::findFileNoCase(fi.absolutePath(), fi.completeBaseName());
    }
    return {programa, argumentos};
}

qint64 MenuExes(const QString& Programa, QString& ParametroAdicional) {
    return MenuExes(Programa, QStringList(), ParametroAdicional);
}

qint64 MenuExes(const QString& Programa, const QStringList& Argumentos, QString& ParametroAdicional) {
    // "A 12 3" becomes "12 3", while a text without blanks stays whole. Calling again with the
    // same variable strips another word.
    const int blanco = ParametroAdicional.indexOf(QLatin1Char(' '));
    if (blanco >= 0) ParametroAdicional = ParametroAdicional.mid(blanco + 1);
    ComandoHermano c = ComandoDe(Programa);
    c.argumentos.append(Argumentos);
    // The parameter string must stay last, after the arguments from the text and those from the
    // list.
    c.argumentos.append(CadenaParametrosHermano(ParametroAdicional));
    const qint64 pid = iniciaProceso(c.programa, c.argumentos);
    if (pid == 0) {
        base::MsgBox(QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"), base::vb::Critical,
                     QStringLiteral("Atención"));
    }
    return pid;
}

} // namespace app
