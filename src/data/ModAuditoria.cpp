#include "data/ModAuditoria.h"
#include "base/Unica.h"
#include "data/Registro.h"
#include "base/Clock.h"
#include "base/Runtime.h"
#include "data/DB_Dll.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QCoreApplication>
#include <QFileInfo>

namespace ModGlobal {

QString& gProcesoLote() { return base::Unica<QString, struct ProcesoLote>::Obtener(); }

QString NombrePrograma() {
    const QString nombre = QCoreApplication::applicationName();
    if (!nombre.isEmpty()) return nombre;
    const QString ruta = QCoreApplication::applicationFilePath();
    return ruta.isEmpty() ? QStringLiteral("agenda") : QFileInfo(ruta).completeBaseName();
}

namespace {

// Runs one audit statement with its values bound. A trace that cannot be written is logged and
// passed over: it never interrupts or fails the caller's work.
bool ejecuta(const QString& sql, const QVariantList& valores) {
    try {
        auto& db = data::gBaseDatos();
        if (!db.Conectada()) return false;
        const bool ok = db.EjecutaConsultaSQL(sql, valores) && db.Errores().Count() == 0;
        if (!ok && db.Errores().Count() > 0)
            qCWarning(data::lcData) << "registro de auditoría no grabado:" << db.Errores().Item(0).Description;
        // A lost trace must not make the caller's next statement look failed.
        db.Errores().Clear();
        return ok;
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "registro de auditoría no grabado:" << e.what();
        return false;
    }
}

// The complement is a number: a numeric text goes in bare, anything else as a quoted literal, which
// the column takes as the statement's text says (a bound text would be converted to a number and
// refused).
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
        const QString accion = Error          ? QStringLiteral("ER")
                               : Alta         ? QStringLiteral("A")
                               : Modificacion ? QStringLiteral("M")
                                              : QStringLiteral("B");
        const QDateTime ahora = FechaServidor();
        const QString proceso =
            util.AlineaIzquierda(NombrePrograma().trimmed() + QStringLiteral(" ") + s.gParametroAdicional, 255);

        // Its own statement: a statement the caller is building in the shared field list is kept.
        const QString sql =
            QStringLiteral(
                " INSERT INTO V_MV_CPTEACCIONES (TC,IdComprobante,IdComplemento,Tipo_accion,FECHAHORA,Usuario,PC,SYSTEMUSER,"
                "Proceso,ProcesoLote,Cuenta) VALUES (?,?,") +
            literalComplemento(IdComplemento) + QStringLiteral(",?,") + util.FechaSQL(ahora) +
            QStringLiteral(",?,?,?,?,?,?)");
        return ejecuta(sql, {util.CodigoFijo(TC.trimmed(), 4), IdComprobante, accion, s.gUsuarioSistema, equipo(),
                             util.AlineaIzquierda(Detalle, 255).trimmed(), proceso,
                             util.AlineaIzquierda(gProcesoLote().trimmed(), 25).trimmed(),
                             util.AlineaIzquierda(Cuenta.trimmed(), 15).trimmed()});
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "acción del comprobante no registrada:" << e.what();
        return false;
    }
}

bool GrabaErrorAux(const QString& Sentencia, long ErrorNativo, const QString& Mensaje) {
    try {
        const auto& util = inhouse::gUtil();
        const QString fecha = base::Format(base::Clock::workstationNow(), FmtFechaHora());
        const QString sql = QStringLiteral(
            "INSERT INTO AUX_ERR (Proceso, fecha, Error, Descripcion, Sql, PC, Usuario) VALUES (?, ?, ?, ?, ?, ?, ?)");
        return ejecuta(sql, {NombrePrograma(), fecha, qlonglong(ErrorNativo),
                             util.AlineaIzquierda(data::OcultaClaves(Mensaje), 250), data::OcultaClaves(Sentencia), equipo(),
                             data::sesion().gUsuarioSistema});
    } catch (const std::exception& e) {
        qCWarning(data::lcData) << "error no registrado en AUX_ERR:" << e.what();
        return false;
    }
}

} // namespace ModGlobal
