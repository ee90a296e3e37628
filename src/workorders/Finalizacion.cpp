// Finishing of work orders and their task lines, in one transaction.
#include "workorders/ABM_Varios.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "workorders/Ordenes.h"

#include "base/Dialogs.h"
#include "base/Operacion.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "calendar/Rt_Agenda.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModGlobalErrores.h"
#include "data/Sesion.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QSet>
#include <algorithm>
#include <optional>

namespace ABM_Varios {

// Defined with the movements.
namespace detalle {
void escribeMovimiento(double& NroMov, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
                       const QString& Cuenta, const QString& Observaciones, const QString& TC, float Secuencia,
                       const QDateTime& momento, const QString& idTecnico);
QString descripcionEstado(const QString& codigo);
QString tecnicoDelUsuario();
LecturaMantenimiento lecturaMantenimiento();
QString estadoDeLinea(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia);
} // namespace detalle

namespace {

using ordenes::FalloSql;
inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }

QString texto(ado::Recordset& rs, const char* columna) {
    return u().ValorCampo(rs.Fields().Item(QString::fromLatin1(columna)).Value());
}
QVariant valor(ado::Recordset& rs, const char* columna) { return rs.Fields().Item(QString::fromLatin1(columna)).Value(); }
bool verdadero(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return false;
    const QString t = u().ValorCampo(v).trimmed();
    return !t.isEmpty() && ModGlobal::ValorLogico(t, false);
}
double numero(const QVariant& v) { return base::IsNullOrEmpty(v) ? 0 : u().ValorDoble(v); }

// What the task catalogue demands of the row and is missing: one CR LF line per demand.
QString requisitosFaltantes(ado::Recordset& tarea) {
    const QString idTarea = texto(tarea, "IDTAREA");
    auto cat = ordenes::Lee(QStringLiteral("SELECT * FROM V_TA_TAREAS  with(nolock)  WHERE IDTAREA=?"),
                            {u().CodigoFijo(idTarea, 4)});
    if (!cat || cat->Eof()) return QString();
    struct Demanda {
        const char* bandera;
        const char* campo;
        bool esFecha;
        const char* texto;
    };
    static const Demanda demandas[] = {
        {"pidefhpresentacion", "FHPRESENTACION", true, "Debe completar la fecha de presentación de la tarea "},
        {"pidefhemision", "FhEmision", true, "Debe completar la fecha de emisión de la tarea "},
        {"pidenroexp", "NroExp", false, "Debe completar el número de expediente de la tarea "},
        {"pidefhentrega", "FhEntrega", true, "Debe completar la fecha de entrega de la tarea "},
    };
    QString mensaje;
    for (const Demanda& d : demandas) {
        if (!verdadero(valor(*cat, d.bandera))) continue;
        const QVariant v = valor(tarea, d.campo);
        const bool falta = d.esFecha ? (base::IsNullOrEmpty(v) || !base::IsDate(v)) : u().ValorCampo(v).trimmed().isEmpty();
        if (falta)
            mensaje += QStringLiteral("\r\n") + QString::fromUtf8(d.texto) + texto(*cat, "IDTAREA") + QLatin1Char(' ') +
                       texto(*cat, "Descripcion");
    }
    return mensaje;
}

struct Resultado {
    bool hecho = false;
    QString mensaje;
    QStringList avisos; // already finished tasks, told after the transaction
    int finalizadas = 0; // lines finished by this run
    std::optional<QVariantList> lectura; // the maintenance reading to pass on
};

} // namespace

bool OtFinalizaTareas(QString& TC, QString& IdComprobante, QString& IdComplemento, QString& Mensaje, QString& IdTarea,
                      QString& ID, QString& FechaFin, bool SinAviso, int* Finalizadas, const QString& EstadoCierre,
                      bool* Fallo, QStringList* Avisos) {
    if (Finalizadas) *Finalizadas = 0;
    if (Avisos) Avisos->clear();
    if (Fallo) *Fallo = false;
    // Part of the caller's transaction (a state with the finishing it causes): a failure undoes
    // the caller's work too, so it is the caller's to tell, once, and nothing is tried again here.
    const bool anidada = data::gBaseDatos().EnTransaccion();
    const bool cancelacion = !EstadoCierre.trimmed().isEmpty();
    // 1. The finishing date-time.
    if (FechaFin.isEmpty()) {
        FechaFin = base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFechaHora());
    } else if (FechaFin.size() < 11) {
        const QString conHora = FechaFin + QLatin1Char(' ') + base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtHora());
        if (!base::IsDate(conHora)) {
            Mensaje = QStringLiteral("La fecha de finalización informada no es válida!");
            return false;
        }
        FechaFin = base::Format(base::CDate(conHora), ModGlobal::FmtFechaHora());
    }
    if (!base::IsDate(FechaFin)) {
        Mensaje = QStringLiteral("La fecha de finalización informada no es válida!");
        return false;
    }
    const QDateTime fin = base::CDate(FechaFin);

    bool okComplemento = false;
    const qint64 complemento = IdComplemento.trimmed().toLongLong(&okComplemento);
    const QString ot = IdComprobante.trimmed();
    const QString tcFijo = u().CodigoFijo(TC.trimmed(), 4);
    const bool porOrden = IdTarea.isEmpty();
    const bool conId = !ID.trimmed().isEmpty();
    bool okId = false;
    const qint64 idFila = ID.trimmed().toLongLong(&okId);
    if (!okComplemento) {
        Mensaje = QStringLiteral("La Orden de Trabajo informada es inexistente!");
        return false;
    }

    // Read before the transaction: these may ask the operator on a failure.
    const QString estadoFinal = ModGlobal::EstadoFinalizado();
    QString aux;
    const bool noFinalizarConTarea = ModGlobal::Cfg(QStringLiteral("OTNoFinalizarConTarea"), aux)
                                         .trimmed()
                                         .compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    const QString obsFinal = detalle::descripcionEstado(estadoFinal);
    const QString obsCierre = cancelacion ? detalle::descripcionEstado(EstadoCierre.trimmed()) : QString();
    // "OTAgendar": an order that closes leaves the calendar (its visit, not the operator's own
    // appointments of it), as a task saved in a final state takes it off.
    const bool agendar =
        ModGlobal::Cfg(QStringLiteral("OTAgendar"), aux).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
    auto quitaVisita = [&] {
        if (agendar)
            Rt_Agenda::ReemplazarEntradaOrden(QString(), QString(), QString(), QString(), QStringLiteral("OT"), ot,
                                              QString(), QString());
    };
    const QString tecnicoUsuario = detalle::tecnicoDelUsuario();

    const QString condicion = QStringLiteral(" IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ? AND TC IN (?, ?)");
    const QVariantList pCondicion = QVariantList{ot, complemento} + inhouse::FormasCodigo(tcFijo);

    auto corrida = [&]() -> Resultado {
        Resultado r;
        ado::Transaction tx(data::gBaseDatos().Conexion());
        // 3. The order, held until the end of the transaction.
        auto orden =
            ordenes::Lee(QStringLiteral("SELECT * FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE") + condicion, pCondicion);
        if (!orden || orden->Eof()) {
            r.mensaje = QStringLiteral("La Orden de Trabajo informada es inexistente!");
            return r;
        }
        const bool anulada = verdadero(valor(*orden, "anulada"));
        const bool finalizada = verdadero(valor(*orden, "finalizada"));
        // 4. Refusal, only without a row ID.
        if (!conId && (anulada || finalizada)) {
            r.mensaje = finalizada
                            ? QStringLiteral("La Orden de Trabajo informada fue finalizada, no se pueden cargar datos")
                            : QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!");
            return r;
        }
        // An order already closed (reached with a row ID) keeps its closing: its flag and date are
        // the record of when it was closed.
        const bool cierraOrden = !anulada && !finalizada;

        // 5. The task rows of the mode.
        std::shared_ptr<ado::Recordset> tareas;
        if (porOrden) {
            tareas = ordenes::Lee(
                QStringLiteral("SELECT * FROM V_MV_CPTETAREAS with(nolock)  WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE =? "
                               "AND IdComplemento = ? ORDER BY IDTAREA "),
                {IdComprobante, complemento});
        } else if (!conId) {
            tareas = ordenes::Lee(
                QStringLiteral("SELECT * FROM V_MV_CPTETAREAS with(nolock)  WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE =? "
                               "AND IdComplemento = ? AND  IDTAREA = ?"),
                {IdComprobante, complemento, u().CodigoFijo(IdTarea, 4)});
        } else {
            tareas = ordenes::Lee(QStringLiteral("SELECT * FROM V_MV_CPTETAREAS with(nolock)  WHERE id = ?"),
                                  {okId ? QVariant(idFila) : QVariant()});
        }

        // 6. Each row.
        const QString cuenta = texto(*orden, "Cuenta");
        const QString matricula = texto(*orden, "Matricula");
        const QString tecnico = texto(*orden, "IdTecnico");
        for (; tareas && !tareas->Eof(); tareas->MoveNext()) {
            const QVariant finReal = valor(*tareas, "FechaREALFin");
            if (!base::IsNullOrEmpty(finReal)) {
                if (!SinAviso)
                    r.avisos << QStringLiteral("La tarea ya se encuentra finalizada, fecha de finalizacion:") +
                                    u().ValorCampo(finReal);
                continue;
            }
            ++r.finalizadas;
            if (cancelacion) {
                // Closed, not worked: no worked hours and nothing the catalogue demands of work done.
                ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FechaRealFin = ? where id = ?"),
                                 {fin, valor(*tareas, "ID")});
                continue;
            }
            r.mensaje = requisitosFaltantes(*tareas);
            if (!r.mensaje.isEmpty()) return r; // nothing of the run is kept
            auto max =
                ordenes::Lee(QString::fromLatin1(ordenes::kMayorDiario));
            const qint64 idDiario = qint64(numero(max && !max->Eof() ? max->Fields().Item(0).Value() : QVariant())) + 1;
            // The task's time is worked up to the finishing: the row starts that many minutes before
            // it ends, so its start, end and minutes tell one story.
            const qint64 minutos = qint64(numero(valor(*tareas, "Horas")));
            const QDateTime inicio = fin.addSecs(-60 * std::max<qint64>(minutos, 0));
            ordenes::Ejecuta(
                QStringLiteral(
                    "INSERT INTO V_MV_DIARIOS (idDiario,TC,IdComprobante,IdComplemento,fecha,Cuenta,Matricula,IdTecnico,"
                    "idTecnico2,IDTAREA,Descripcion,Observaciones,FechaInicio,FechaFin,Minutos,Usuario) "
                    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {idDiario, QStringLiteral("OT"), ot, complemento, fin, cuenta, matricula, tecnico,
                 texto(*tareas, "idTecnico2"), texto(*tareas, "IDTAREA"), texto(*tareas, "Descripcion"),
                 texto(*tareas, "descripcionadicional"), inicio, fin, minutos,
                 texto(*tareas, "Usuario")});
            ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FechaRealFin = ? where id = ?"),
                             {fin, valor(*tareas, "ID")});
        }

        double nroMov = 0;
        // The state the lines end in and the movement that records it: a cancellation has recorded
        // its own movement already.
        const QString estadoLineas = cancelacion ? u().CodigoFijo(EstadoCierre.trimmed(), 4) : estadoFinal;
        const bool conMovimiento = !cancelacion && !estadoFinal.trimmed().isEmpty();
        if (porOrden) {
            // 7. The whole order. An order closed before (reached with a row ID) of which this run
            // finished nothing was done by somebody else: nothing is written.
            if (!cierraOrden && r.finalizadas == 0) {
                tx.commit();
                r.hecho = true;
                return r;
            }
            if (cierraOrden) {
                ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET FINALIZADA = 1 , FechaFinalizacion =? WHERE") +
                                     condicion,
                                 QVariantList{fin} + pCondicion);
                quitaVisita();
            }
            ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CPTETAREAS SET IDESTADO = ? WHERE") + condicion,
                             QVariantList{estadoLineas} + pCondicion);
            // Each line closed with its order holds that state as its own movement too, so that the
            // line shows it wherever its state is read (its own movements come before the order's).
            // A line whose own state closes it already (finished, cancelled) keeps it.
            if (!estadoLineas.trimmed().isEmpty()) {
                QSet<QString> cierran;
                auto estados = ordenes::Lee(QStringLiteral("SELECT CODIGOESTADO FROM V_TA_STATUS WHERE Tipo IN ('F', 'T')"));
                for (; estados && !estados->Eof(); estados->MoveNext())
                    cierran.insert(texto(*estados, "CODIGOESTADO").trimmed().toUpper());
                auto lineas = ordenes::Lee(QStringLiteral("SELECT IDTAREA, SECUENCIA FROM V_MV_CPTETAREAS WHERE") +
                                               condicion + QStringLiteral(" ORDER BY IDTAREA, SECUENCIA, ID"),
                                           pCondicion);
                QList<QPair<QString, float>> sinEstado;
                for (; lineas && !lineas->Eof(); lineas->MoveNext()) {
                    const QString idTarea = texto(*lineas, "IDTAREA");
                    const float secuencia = float(numero(valor(*lineas, "SECUENCIA")));
                    if (idTarea.trimmed().isEmpty()) continue;
                    const QString propio =
                        detalle::estadoDeLinea(QStringLiteral("OT"), IdComprobante, idTarea, secuencia).trimmed().toUpper();
                    if (!cierran.contains(propio)) sinEstado.append({idTarea, secuencia});
                }
                const QString obsLineas = cancelacion ? obsCierre : obsFinal;
                for (const auto& [idTarea, secuencia] : sinEstado) {
                    double nro = 0;
                    detalle::escribeMovimiento(nro, IdComprobante, idTarea, estadoLineas, QString(), obsLineas,
                                               QStringLiteral("OT"), secuencia, fin, tecnicoUsuario);
                }
            }
            if (conMovimiento)
                detalle::escribeMovimiento(nroMov, IdComprobante, QString(), estadoFinal, QString(), obsFinal,
                                           QStringLiteral("OT"), 1, fin, tecnicoUsuario);
            auto otra = ordenes::Lee(QStringLiteral("select * from V_MV_CPTE  WHERE") + condicion, pCondicion);
            if (otra && !otra->Eof() && !cancelacion) {
                const QString codigo = texto(*otra, "CodigoMant");
                const double km = numero(valor(*otra, "km"));
                const double hs = numero(valor(*otra, "Hs"));
                if (km > 0 || (hs > 0 && !codigo.isEmpty()))
                    r.lectura = QVariantList{codigo, FechaFin, qint64(base::Round(hs))};
            }
        } else {
            // 8. Task modes: the order closes with its last open task.
            std::shared_ptr<ado::Recordset> abiertas = ordenes::Lee(
                QStringLiteral("SELECT TOP 1 * FROM V_MV_CPTETAREAS with(nolock) WHERE TC IN (?, ?) AND IDCOMPROBANTE=? "
                               "AND FechaRealFin IS NULL"),
                inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
            // Only the run that finished the last open line closes the order.
            if (r.finalizadas > 0 && (!abiertas || abiertas->Eof())) {
                if (!noFinalizarConTarea && cierraOrden) {
                    ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET FINALIZADA = 1 , FechaFinalizacion =? WHERE") +
                                         condicion,
                                     QVariantList{fin} + pCondicion);
                    quitaVisita();
                }
                if (conMovimiento)
                    detalle::escribeMovimiento(nroMov, IdComprobante, QString(), estadoFinal, QString(), obsFinal,
                                               QStringLiteral("OT"), 1, fin, tecnicoUsuario);
            }
        }
        tx.commit();
        r.hecho = true;
        return r;
    };

    for (;;) {
        Resultado r;
        base::VbError error(0, QString());
        // Another workstation's lock held past the time-out ends the whole operation: trying again
        // would give up at once, so it is not offered; the caller tells it.
        bool ocupada = false;
        try {
            r = corrida();
        } catch (const FalloSql& e) {
            error = base::VbError(e.numero ? e.numero : 440, e.descripcion, QStringLiteral("OtFinalizaTareas"));
            ocupada = e.nativo == ado::kLockTimeoutNative;
        } catch (const base::VbError& e) {
            error = e;
            const auto errores = data::gBaseDatos().ErroresConexion();
            ocupada = !errores.isEmpty() && errores.first().NativeError == ado::kLockTimeoutNative;
        } catch (const std::exception& e) {
            error = base::VbError(440, QString::fromLocal8Bit(e.what()), QStringLiteral("OtFinalizaTareas"));
        }
        if (error.Number() != 0) {
            // The transaction has been undone by now: the operator is asked with nothing held open.
            qCWarning(lcOrdenes) << "finalización deshecha:" << IdComprobante << error.Description();
            if (Fallo) *Fallo = true;
            if (!anidada && !ocupada) {
                const int respuesta = ModGlobal::AvisoError(error, {}, QStringLiteral("OtFinalizaTareas"));
                if (respuesta == base::vb::Retry) continue;
            }
            Mensaje = error.Description();
            return false;
        }
        // Lines finished before are told once, in one box; inside the caller's transaction, not
        // while it holds its locks but once its operation is over.
        if (!r.avisos.isEmpty()) {
            const QString aviso = r.avisos.join(QStringLiteral("\r\n"));
            if (Avisos) {
                *Avisos = r.avisos;
            } else if (anidada) {
                base::Operacion::AlTerminar([aviso] { base::MsgBox(aviso); });
            } else {
                base::MsgBox(aviso);
            }
        }
        if (Finalizadas) *Finalizadas = r.hecho ? r.finalizadas : 0;
        if (!r.hecho) {
            Mensaje = r.mensaje;
            return false;
        }
        base::Avisos::Publica(data::cambio::Orden, IdComprobante.trimmed());
        base::Avisos::Publica(data::cambio::Estado, IdComprobante.trimmed());
        if (r.lectura) {
            if (auto lectura = detalle::lecturaMantenimiento())
                lectura(r.lectura->at(0).toString(), r.lectura->at(1).toString(), r.lectura->at(2).toLongLong(), false,
                        QString());
        }
        return true;
    }
}

} // namespace ABM_Varios
