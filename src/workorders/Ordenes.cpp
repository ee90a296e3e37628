/*
 * Runs the work-order statements through the shared database object and turns a refused one into a
 * thrown FalloSql built from the connection's error list; selects pass the synonym rewrite first,
 * while writes go out as given.
 */
#include "workorders/Ordenes.h"

#include "base/Paths.h"
#include "data/DB_Dll.h"
#include "data/ModGlobalErrores.h"

#include <QDateTime>

namespace ordenes {

namespace {
FalloSql falloDe(data::DB_Dll& db) {
    // Only the first error of the list is kept, its text passed through OcultaClaves. An empty
    // list still gives a general message, so whoever catches the failure has something to show.
    FalloSql f;
    const auto errores = db.ErroresConexion();
    if (errores.isEmpty()) {
        f.descripcion = QStringLiteral("No se pudo ejecutar la sentencia.");
    } else {
        f.numero = errores.first().Number;
        f.nativo = errores.first().NativeError;
        f.descripcion = data::OcultaClaves(errores.first().Description);
    }
    return f;
}
} // namespace

std::shared_ptr<ado::Recordset> Lee(const QString& sql, const QVariantList& parametros) {
    auto& db = data::gBaseDatos();
    // Reads pass the row-security rewrite, as every recordset the program opens does.
    QString s = db.SS_TSinonimos(sql);
    long n = 0;
    std::shared_ptr<ado::Recordset> rs;
    if (!db.EjecutaConsultaSQL(s, parametros, n, &rs)) throw falloDe(db);
    return rs;
}

long Ejecuta(const QString& sql, const QVariantList& parametros) {
    auto& db = data::gBaseDatos();
    QString s = sql;
    long n = 0;
    if (!db.EjecutaConsultaSQL(s, parametros, n)) throw falloDe(db);
    return n;
}

void AnotaEnLog(const QString& rutina, const QString& mensaje) {
    const QString ruta = base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG"));
    data::errlog::AnexaLinea(ruta, data::errlog::LineaLog(QDateTime::currentDateTime(), rutina, mensaje, 0));
}

} // namespace ordenes
