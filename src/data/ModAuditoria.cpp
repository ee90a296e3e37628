#include "data/ModAuditoria.h"
#include "data/Registro.h"
#include "base/Clock.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "data/ModGlobalSentencias.h"
#include "data/ModScript.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QCoreApplication>
#include <QFileInfo>

namespace ModGlobal {

QString& gProcesoLote() {
    static QString proceso;
    return proceso;
}

QString NombrePrograma() {
    const QString nombre = QCoreApplication::applicationName();
    if (!nombre.isEmpty()) return nombre;
    const QString ruta = QCoreApplication::applicationFilePath();
    return ruta.isEmpty() ? QStringLiteral("agenda") : QFileInfo(ruta).completeBaseName();
}

namespace {

bool ejecuta(const QString& sql) {
    try {
        auto& db = data::gBaseDatos();
        if (!db.gCnn || db.gCnn->State() != ado::adStateOpen) return false;
        const bool ok = EjecutaSentencia(db, sql);
        // A lost trace must not make the caller's next statement look failed.
        db.gCnn->Errors().Clear();
        return ok;
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "registro de auditoría no grabado:" << e.what();
        return false;
    }
}

// The complement is a number: a numeric text goes in bare, anything else only as a quoted literal.
QString literalComplemento(const QString& complemento) {
    const QString c = complemento.trimmed().isEmpty() ? QStringLiteral("0") : complemento.trimmed();
    bool ok = false;
    const qlonglong n = c.toLongLong(&ok);
    return ok ? QString::number(n) : data::LiteralTexto(c);
}

// The machine name as the 50-character columns keep it.
QString equipo() { return inhouse::gEstacion().NombreEquipo().left(50); }

} // namespace

bool GrabaAccionCpte(const QString& TC, const QString& IdComprobante, const QString& IdComplemento, bool Alta,
                     bool Modificacion, const QString& Detalle, const QString& Cuenta, bool Error) {
    try {
        const auto& util = inhouse::gUtil();
        const auto& s = data::sesion();
        const QString accion = Error ? QStringLiteral("ER")
                               : Alta ? QStringLiteral("A")
                               : Modificacion ? QStringLiteral("M")
                                              : QStringLiteral("B");
        const QDateTime ahora = FechaServidor();
        const QString proceso = util.AlineaIzquierda(NombrePrograma().trimmed() + QStringLiteral(" ") + s.gParametroAdicional, 255);

        // A field list of its own: a statement the caller is building in the shared one is kept.
        CamposSQL campos;
        campos.Asignada = true;
        campos.Items = {
            {QStringLiteral("TC"), data::LiteralTexto(util.CodigoFijo(TC.trimmed(), 4))},
            {QStringLiteral("IdComprobante"), data::LiteralTexto(IdComprobante)},
            {QStringLiteral("IdComplemento"), literalComplemento(IdComplemento)},
            {QStringLiteral("Tipo_accion"), data::LiteralTexto(accion)},
            {QStringLiteral("FECHAHORA"), util.FechaSQL(ahora)},
            {QStringLiteral("Usuario"), data::LiteralTexto(s.gUsuarioSistema)},
            {QStringLiteral("PC"), data::LiteralTexto(equipo())},
            {QStringLiteral("SYSTEMUSER"), data::LiteralTexto(util.AlineaIzquierda(Detalle, 255).trimmed())},
            {QStringLiteral("Proceso"), data::LiteralTexto(proceso)},
            {QStringLiteral("ProcesoLote"), data::LiteralTexto(util.AlineaIzquierda(gProcesoLote().trimmed(), 25).trimmed())},
            {QStringLiteral("Cuenta"), data::LiteralTexto(util.AlineaIzquierda(Cuenta.trimmed(), 15).trimmed())},
        };
        QString sql = QStringLiteral(" INSERT INTO V_MV_CPTEACCIONES ");
        GeneraSentenciaInsert(sql, campos, true);
        return ejecuta(sql);
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "acción del comprobante no registrada:" << e.what();
        return false;
    }
}

bool GrabaErrorAux(const QString& Sentencia, long ErrorNativo, const QString& Mensaje) {
    try {
        const auto& util = inhouse::gUtil();
        const QString fecha = base::Format(base::Clock::workstationNow(), FmtFechaHora());
        const QString sql =
            QStringLiteral("INSERT INTO AUX_ERR (Proceso, fecha, Error, Descripcion, Sql, PC, Usuario) VALUES (") +
            data::LiteralTexto(NombrePrograma()) + QStringLiteral(", ") + data::LiteralTexto(fecha) + QStringLiteral(", ") +
            QString::number(ErrorNativo) + QStringLiteral(", ") +
            data::LiteralTexto(util.AlineaIzquierda(data::OcultaClaves(Mensaje), 250)) + QStringLiteral(", ") +
            data::LiteralTexto(data::OcultaClaves(Sentencia)) + QStringLiteral(", ") +
            data::LiteralTexto(equipo()) + QStringLiteral(", ") +
            data::LiteralTexto(data::sesion().gUsuarioSistema) + QStringLiteral(")");
        return ejecuta(sql);
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "error no registrado en AUX_ERR:" << e.what();
        return false;
    }
}

} // namespace ModGlobal
