#include "workorders/ABM_Varios.h"
#include "base/Avisos.h"
#include "data/Cambios.h"

#include "platform/ado/BusyWait.h"
#include "platform/ado/DateText.h"
#include "workorders/Ordenes.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Emisor.h"
#include "data/GrabacionMovimientos.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/ModGlobalErrores.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/TransaccionExterior.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

Q_LOGGING_CATEGORY(lcOrdenes, "agenda.workorders")

namespace ABM_Varios {

using ordenes::FalloSql;

namespace {

inhouse::UtilidadesComunes& u() { return inhouse::gUtil(); }
data::DB_Dll& db() { return data::gBaseDatos(); }
QString fijo(const QString& codigo) { return u().CodigoFijo(codigo, 4); }
// A task code in the fixed form the order's task lines hold ("1" and "   1" are one task); a blank
// code (the whole order) stays blank.
QString codigoTarea(const QString& idTarea) { return idTarea.trimmed().isEmpty() ? QString() : fijo(idTarea); }

LecturaMantenimiento& lecturaInstalada() {
    static LecturaMantenimiento l;
    return l;
}

// The first row's column as text ("" when there is no row or the read failed).
QString primerValor(const QString& sql, const QVariantList& p, const QString& columna) {
    try {
        auto rs = ordenes::Lee(sql, p);
        if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) return u().ValorCampo(rs->Fields().Item(columna).Value());
    } catch (const FalloSql& e) {
        qCWarning(lcOrdenes) << "lectura pasada por alto:" << e.descripcion;
    } catch (const base::VbError& e) {
        qCWarning(lcOrdenes) << "lectura pasada por alto:" << e.Description();
    }
    return QString();
}

} // namespace

namespace detalle {

LecturaMantenimiento lecturaMantenimiento() { return lecturaInstalada(); }

// What is gone of the record a movement is for, read under an update lock inside the caller's
// transaction (held until it ends, so nobody deletes it before the movement is written): "" when the
// order and the row are there.
QString faltaDelMovimiento(const QString& TC, const QString& IdComprobante, const LineaMovimiento& Linea) {
    const QVariantList orden = inhouse::FormasCodigo(TC) + QVariantList{IdComprobante};
    const auto hay = [](const QString& sql, const QVariantList& valores) {
        auto rs = ordenes::Lee(sql, valores);
        return rs && !rs->Eof() && rs->Fields().Item(QStringLiteral("N")).Value().toLongLong() > 0;
    };
    if (!hay(QStringLiteral("SELECT COUNT(*) AS N FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) AND "
                            "IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0"),
             orden))
        return QStringLiteral("La Orden de Trabajo ya no existe: otro puesto la eliminó. No se grabó el estado.");
    if (Linea.IdLinea == 0) return QString();
    const QString tabla = Linea.Diario ? QStringLiteral("V_MV_DIARIOS") : QStringLiteral("V_MV_CPTETAREAS");
    if (!hay(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabla +
                 QStringLiteral(" WITH (UPDLOCK, HOLDLOCK) WHERE ID = ? AND TC IN (?, ?) AND IDCOMPROBANTE = ?"),
             QVariantList{Linea.IdLinea} + orden))
        return Linea.Diario ? QStringLiteral("Las horas de la tarea ya no existen: otro puesto las eliminó. No se grabó el "
                                             "estado.")
                            : QStringLiteral("La tarea ya no existe en la Orden de Trabajo: otro puesto la eliminó. No se "
                                             "grabó el estado.");
    return QString();
}

QString descripcionEstado(const QString& codigo) {
    return u().ValorCampo(db().DatosTabla(QStringLiteral("v_ta_status"), fijo(codigo), QStringLiteral("Descripcion"),
                                          QStringLiteral("CodigoEstado"), 8, QString(), true, false));
}

// When the movements of the transaction open on the shared connection are recorded: the server's
// clock, read once at its own precision by the first movement the transaction writes, and shared
// by every other one (one operation, one time; its movements are then told apart by their
// numbers). Cutting it to the second, or pushing it past an earlier stamp, would put it before a
// movement another program recorded later in the same second, or ahead of the server's clock.
QDateTime estampaDeLaTransaccion() {
    struct Estampa {
        quint64 transaccion = 0;
        const ado::Connection* conexion = nullptr;
        QDateTime momento;
    };
    static Estampa e;
    const auto cn = db().Conexion();
    const quint64 transaccion = cn ? ado::OutermostTransaction(*cn) : 0;
    if (transaccion != 0 && e.transaccion == transaccion && e.conexion == cn.get() && e.momento.isValid())
        return e.momento;
    auto rs = ordenes::Lee(QStringLiteral("SELECT GETDATE() AS AHORA"));
    const QVariant v = (rs && !rs->Eof()) ? rs->Fields().Item(QStringLiteral("AHORA")).Value() : QVariant();
    QDateTime momento;
    if (v.typeId() == QMetaType::QDateTime) {
        momento = v.toDateTime();
    } else {
        // The embedded engine answers ISO text, with its milliseconds.
        ado::datetext::Parts p;
        const QString t = v.toString().trimmed();
        if (ado::datetext::parseIso(QStringView(t), p)) momento = ado::datetext::toDateTime(p);
        else if (base::IsDate(v)) momento = base::CDate(v);
    }
    if (!momento.isValid()) momento = ModGlobal::FechaServidor();
    e = Estampa{transaccion, cn.get(), momento};
    return momento;
}

// Holds the order's movements for the transaction open on the shared connection, through `lee` (the
// read under an update lock), unless that transaction holds them already. The lock lasts until the
// transaction ends: a finish writes a movement for each line of its order, and reading the order's
// movements again for each one counted them once a line, a cost that grew with the square of the
// lines. An order is the same one only as the server compares it too (its code with trailing blanks
// left out); outside a transaction every call reads.
void retieneOrden(const QString& TC, const QString& IdComprobante, const std::function<void()>& lee) {
    struct Retenidas {
        quint64 transaccion = 0;
        const ado::Connection* conexion = nullptr;
        QSet<QString> ordenes;
    };
    static Retenidas r;
    const auto cn = db().Conexion();
    const quint64 transaccion = cn ? ado::OutermostTransaction(*cn) : 0;
    if (transaccion == 0) return lee();
    if (r.transaccion != transaccion || r.conexion != cn.get()) r = Retenidas{transaccion, cn.get(), {}};
    QString numero = IdComprobante;
    while (numero.endsWith(QLatin1Char(' '))) numero.chop(1);
    QStringList clave;
    for (const QVariant& f : inhouse::FormasCodigo(TC)) clave << f.toString();
    clave << numero;
    const QString k = clave.join(QChar(0));
    if (r.ordenes.contains(k)) return;
    lee();
    r.ordenes.insert(k);
}

// One movement written on the transaction that is open on the shared connection. The number is
// claimed here: the read holds the business unit's range until the transaction ends (update lock
// on SQL Server; the embedded engine holds the write lock from the start).
void escribeMovimiento(double& NroMov, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
                       const QString& Cuenta, const QString& Observaciones, const QString& TC, float Secuencia,
                       const QDateTime& momento, const QString& idTecnico) {
    const QString unegocio = fijo(data::configuracion().gUNegocio);
    // Writers of one order queue here: the read holds that order's movements, and only them, until
    // the transaction ends, so the order's movements are recorded in the order of their stamps.
    retieneOrden(TC, IdComprobante, [&] {
        ordenes::Lee(QStringLiteral("SELECT COUNT(*) AS N FROM V_MV_STATUS WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) "
                                    "AND IDCOMPROBANTE=?"),
                     inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
    });
    const bool conGrabacion = data::MovimientosConGrabacion();
    const QDateTime grabacion = conGrabacion ? estampaDeLaTransaccion() : QDateTime();
    if (NroMov == 0) {
        auto rs = ordenes::Lee(QStringLiteral("SELECT MAX(NROMOV) AS NROMOV FROM V_MV_STATUS WITH (UPDLOCK, HOLDLOCK) "
                                              "WHERE UNEGOCIO=?"),
                               {unegocio});
        const QVariant max = (rs && !rs->Eof()) ? rs->Fields().Item(QStringLiteral("NROMOV")).Value() : QVariant();
        NroMov = base::IsNullOrEmpty(max) ? 1 : max.toDouble() + 1;
    }
    // The word NULL typed as the observation stores no observation, as the statement builder does.
    const QVariant obs = Observaciones.trimmed().compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0
                             ? QVariant()
                             : QVariant(Observaciones);
    QVariantList valores{qint64(NroMov), unegocio, TC, IdComprobante, codigoTarea(IdTarea), fijo(Estado), momento,
                         data::sesion().gUsuarioSistema, Cuenta, obs, double(Secuencia), idTecnico};
    // A company database without the column is written as the suite's other programs write it.
    if (conGrabacion) valores << grabacion;
    ordenes::Ejecuta(QStringLiteral("INSERT INTO V_MV_STATUS (NROMOV,UNEGOCIO,TC,IDCOMPROBANTE,IDTAREA,IDESTADO,FECHAHORA,"
                                    "USUARIO,CUENTA,OBSERVACIONES,SECUENCIA,IdTecnico") +
                         (conGrabacion ? QStringLiteral(",FechaHora_Grabacion) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)")
                                       : QStringLiteral(") VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")),
                     valores);
}

QString estadoDeLinea(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia);

QString tecnicoDelUsuario() {
    return fijo(u().ValorCampo(db().DatosTabla(QStringLiteral("v_ta_tecnicos"), data::sesion().gUsuarioSistema,
                                               QStringLiteral("idtecnico"), QStringLiteral("usuarioasociado"), 8, QString(),
                                               true, false)));
}

} // namespace detalle

using detalle::descripcionEstado;

void setRegistrarLecturaMantenimiento(LecturaMantenimiento lectura) { lecturaInstalada() = std::move(lectura); }

QString OrdenMovimientos() {
    // The embedded file numbers its movements as they are recorded, whatever each workstation's
    // clock reads.
    if (data::MovimientosNumerados()) return QStringLiteral("NroGrabacion DESC");
    // Movements recorded before the column existed (and every movement where it is missing) come
    // in the suite's own order: their date and time, then their number.
    if (!data::MovimientosConGrabacion()) return QStringLiteral("FECHAHORA DESC, NROMOV DESC");
    return QStringLiteral("FechaHora_Grabacion DESC, CASE WHEN FechaHora_Grabacion IS NULL THEN FECHAHORA END DESC, "
                          "NROMOV DESC");
}

namespace {

// A movement of the whole order: no task code (blank, or none at all).
QString ordenEntera() { return QStringLiteral("(IDTAREA = '' OR IDTAREA IS NULL)"); }

// The first row's state of a movement read ("" and hay false when there is none).
QString primerEstado(const QString& sql, const QVariantList& p, bool& hay) {
    auto rs = ordenes::Lee(sql, p);
    hay = rs && !rs->Eof();
    return hay ? u().ValorCampo(rs->Fields().Item(QStringLiteral("IDESTADO")).Value()) : QString();
}

// The state a task line holds in the tables: the latest of its own movements (its task code and
// sequence); else the latest of its task code when the order has no other line of that code (a
// movement recorded without the line's sequence is still that line's); else the latest movement of
// the whole order. Never another line's state. "" when none. Bloquea holds the order's movements
// until the caller's transaction ends, so nobody adds one between this read and the write.
QString estadoLinea(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia, bool bloquea) {
    const QString desde = bloquea ? QStringLiteral("V_MV_STATUS WITH (UPDLOCK, HOLDLOCK)") : QStringLiteral("V_MV_STATUS");
    const QString base = QStringLiteral("SELECT IDESTADO FROM ") + desde +
                         QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE=? AND IDTAREA=?");
    const QVariantList orden = inhouse::FormasCodigo(TC) + QVariantList{IdComprobante};
    const QString porOrden = QStringLiteral(" ORDER BY ") + OrdenMovimientos();
    const QString tarea = codigoTarea(IdTarea);
    bool hay = false;
    QString r;
    if (Secuencia > 0) {
        r = primerEstado(base + QStringLiteral(" AND SECUENCIA=?") + porOrden,
                         orden + QVariantList{tarea, double(Secuencia)}, hay);
        if (hay) return r;
    }
    // Whether the order has another line of the task code: two of them are counted at most (an
    // order's every line asks this, and a code may repeat over most of them).
    auto lineas = ordenes::Lee(QStringLiteral("SELECT COUNT(*) AS N FROM (SELECT TOP 2 ID FROM V_MV_CPTETAREAS WHERE TC IN "
                                              "(?, ?) AND IDCOMPROBANTE=? AND IDTAREA=?) L"),
                               orden + QVariantList{tarea});
    const qint64 n = (lineas && !lineas->Eof()) ? lineas->Fields().Item(QStringLiteral("N")).Value().toLongLong() : 0;
    if (n <= 1) {
        r = primerEstado(base + porOrden, orden + QVariantList{tarea}, hay);
        if (hay) return r;
    }
    // The whole order's movements, blank code and none apart, so that each is sought in the index of
    // the order's task codes rather than among every movement of the order.
    const QString entera = QStringLiteral("SELECT * FROM ") + desde + QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE=? AND ");
    return primerEstado(QStringLiteral("SELECT IDESTADO FROM (") + entera + QStringLiteral("IDTAREA = '' UNION ALL ") +
                            entera + QStringLiteral("IDTAREA IS NULL) M") + porOrden,
                        orden + orden, hay);
}

// The state the transition rule starts from: the state the line holds (as it is shown) or, for a
// blank task, the whole order's latest movement of its own. A line that was not stored before has
// no state of the order's: only the movements of its task code count for it.
QString estadoDeRegla(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia,
                      bool bloquea, bool lineaNueva) {
    const QString desde = bloquea ? QStringLiteral("V_MV_STATUS WITH (UPDLOCK, HOLDLOCK)") : QStringLiteral("V_MV_STATUS");
    bool hay = false;
    if (lineaNueva && !codigoTarea(IdTarea).isEmpty())
        return primerEstado(QStringLiteral("SELECT IDESTADO FROM ") + desde +
                                QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE=? AND IDTAREA=? ORDER BY ") +
                                OrdenMovimientos(),
                            inhouse::FormasCodigo(TC) + QVariantList{IdComprobante, codigoTarea(IdTarea)}, hay);
    if (!codigoTarea(IdTarea).isEmpty()) return estadoLinea(TC, IdComprobante, IdTarea, Secuencia, bloquea);
    return primerEstado(QStringLiteral("SELECT IDESTADO FROM ") + desde +
                            QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE=? AND ") + ordenEntera() +
                            QStringLiteral(" ORDER BY ") + OrdenMovimientos(),
                        inhouse::FormasCodigo(TC) + QVariantList{IdComprobante}, hay);
}

// The rule: "" when the change is allowed, else the refusal text.
QString juzga(const QString& TC, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
              float Secuencia, bool bloquea, bool lineaNueva) {
    const QString lista =
        u().ValorCampo(db().DatosTabla(QStringLiteral("v_ta_status"), fijo(Estado), QStringLiteral("PosiblesEstadoPrevio"),
                                       QStringLiteral("CodigoEstado"), 8, QString(), true, false))
            .trimmed();
    // The read holds the order's movements also when the list admits anything: the write follows.
    const QString actual = estadoDeRegla(TC, IdComprobante, IdTarea, Secuencia, bloquea, lineaNueva);
    if (lista.isEmpty()) return QString();
    if (actual.isEmpty()) return QString();
    if (Estado.trimmed().compare(actual.trimmed(), Qt::CaseInsensitive) == 0) return QString();
    if ((QStringLiteral("|") + lista)
            .contains(QStringLiteral("|") + actual.trimmed() + QStringLiteral("|"), Qt::CaseInsensitive))
        return QString();

    const QString crlf = QStringLiteral("\r\n");
    QString t = QStringLiteral("Los Estados previos que admite el estado: ") + crlf + Estado + QLatin1Char(' ') +
                descripcionEstado(Estado) + crlf + crlf + QStringLiteral("Son los siguiente: ") + crlf;
    // The list is read from the left, one code before each "|"; a last code without its "|" is
    // listed as well.
    QString resto = lista;
    while (!resto.trimmed().isEmpty()) {
        const qsizetype p = resto.indexOf(QLatin1Char('|'));
        const QString codigo = p < 0 ? resto : resto.left(p);
        resto = p < 0 ? QString() : resto.mid(p + 1);
        t += codigo + QLatin1Char(' ') + descripcionEstado(codigo) + crlf;
    }
    t += crlf + QStringLiteral("El estado actual es: ") + actual + QLatin1Char(' ') + descripcionEstado(actual) + crlf;
    t += QStringLiteral("Por lo tanto no es posible cambiar al estado especificado.") + crlf;
    t += QStringLiteral("Por favor, verifique la información y vuelva a intentarlo.");
    return t;
}

} // namespace

namespace {

// The current state as EstadoActual reads it; with `bloquea` the order's movements are held until
// the caller's transaction ends. A task line holds its own state (estadoLinea); the whole order its
// own movements, else the latest of any of its tasks.
QString estadoActual(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia,
                     bool bloquea) {
    try {
        if (!codigoTarea(IdTarea).isEmpty()) return estadoLinea(TC, IdComprobante, IdTarea, Secuencia, bloquea);
    } catch (const FalloSql& e) {
        if (bloquea) throw;
        qCWarning(lcOrdenes) << "lectura pasada por alto:" << e.descripcion;
        return QString();
    } catch (const base::VbError& e) {
        if (bloquea) throw;
        qCWarning(lcOrdenes) << "lectura pasada por alto:" << e.Description();
        return QString();
    }
    const QString base = QStringLiteral("select idestado as estado from ") +
                         (bloquea ? QStringLiteral("v_mv_status WITH (UPDLOCK, HOLDLOCK)")
                                  : QStringLiteral("v_mv_status (nolock)")) +
                         QStringLiteral(" where tc IN (?, ?) and idcomprobante = ?");
    const QVariantList clave = inhouse::FormasCodigo(TC) + QVariantList{IdComprobante};
    const QString orden = QStringLiteral(" ORDER BY ") + OrdenMovimientos();
    const QString r = primerValor(base + QStringLiteral(" and ") + ordenEntera() + orden, clave, QStringLiteral("estado"));
    if (!r.isEmpty()) return r;
    return primerValor(base + QLatin1Char(' ') + orden, clave, QStringLiteral("estado"));
}

} // namespace

namespace detalle {
// The line's state inside the caller's transaction: a failed read raises, and undoes the work.
QString estadoDeLinea(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia) {
    return estadoLinea(TC, IdComprobante, IdTarea, Secuencia, false);
}
} // namespace detalle

QString EstadoActual(const QString& TC, const QString& IdComprobante, const QString& IdTarea, float Secuencia) {
    return estadoActual(TC, IdComprobante, IdTarea, Secuencia, false);
}

QString ValidarCambioEstado(const QString& TC, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
                            float Secuencia, bool LineaNueva) {
    return juzga(TC, IdComprobante, IdTarea, Estado, Secuencia, false, LineaNueva);
}

float SecuenciaDeLinea(const QString& IdLinea) {
    bool ok = false;
    const qint64 id = IdLinea.trimmed().toLongLong(&ok);
    if (!ok) return 0;
    return float(u().ValorMoneda(primerValor(QStringLiteral("SELECT SECUENCIA FROM V_MV_CPTETAREAS WHERE ID = ?"), {id},
                                             QStringLiteral("SECUENCIA"))));
}

bool GrabarMovimientoEstado(double& NroMov, const QString& IdComprobante, const QString& IdTarea, const QString& Estado,
                            const QString& Cuenta, QString& Observaciones, const QString& TC, float Secuencia,
                            QString& FechaHora, QString* Rechazo, FallaMovimiento* Falla, const QString* EstadoLeido,
                            bool LineaNueva, const LineaMovimiento* Linea, bool CuentaDeLaOrden) {
    if (Rechazo) Rechazo->clear();
    if (Falla) *Falla = FallaMovimiento{};
    // Now is the server's time to the minute, as every date of a change is stored ("dd/mm/yy
    // hh:mm"): the finishing that follows a movement stores the same time. Which change came last
    // is told by when each was recorded, not by this time.
    QDateTime ahora = ModGlobal::FechaServidor();
    ahora.setTime(QTime(ahora.time().hour(), ahora.time().minute()));
    const bool sinFecha = FechaHora.isEmpty();
    if (sinFecha) FechaHora = base::Format(ahora, ModGlobal::FmtFechaHora());
    if (Estado.trimmed().isEmpty()) return false;
    if (Observaciones.isEmpty()) {
        std::shared_ptr<ado::Recordset> rs;
        if (db().ExisteEnTabla(QStringLiteral("v_ta_status"), Estado, QStringLiteral("codigoestado"), &rs, 8)) {
            Observaciones = u().ValorCampo(rs->Fields().Item(QStringLiteral("Descripcion")).Value());
            db().CierraRecordset(rs);
        } else {
            Observaciones.clear();
            base::MsgBox(QStringLiteral("El estado informado es inexistente!!!"), base::vb::Information,
                         QStringLiteral("Aviso al Usuario"));
            return false;
        }
    }
    if (!base::IsDate(FechaHora)) {
        base::MsgBox(QStringLiteral("La fecha del movimiento no es válida: ") + FechaHora, base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        return false;
    }
    const QDateTime almacenado = sinFecha ? ahora : base::CDate(FechaHora);
    FechaHora = base::Format(almacenado, ModGlobal::FmtFechaHora());
    const QString tecnico = detalle::tecnicoDelUsuario();

    const double pedido = NroMov;
    QString falla;
    bool ocupada = false;
    // Inside a caller's transaction a failure has undone the caller's work too: no second try,
    // which would store the movement alone.
    const bool anidada = db().EnTransaccion();
    for (int intento = 1; intento <= 6; ++intento) {
        NroMov = pedido;
        try {
            ado::Transaction tx(db().Conexion());
            if (Linea) {
                // The order, and the row the state was chosen for, as they are now: the window may
                // show what another workstation has deleted since.
                const QString falta = detalle::faltaDelMovimiento(TC, IdComprobante, *Linea);
                if (!falta.isEmpty()) {
                    if (Rechazo) *Rechazo = falta;
                    else base::MsgBox(falta, base::vb::Information, QStringLiteral("Atención"));
                    return false; // undone with the transaction: nothing was written
                }
            }
            if (EstadoLeido) {
                // The state the operator kept is recorded only over the state it was read as.
                const QString ahora = estadoActual(TC, IdComprobante, IdTarea, Secuencia, true);
                if (ahora.trimmed().compare(EstadoLeido->trimmed(), Qt::CaseInsensitive) != 0) {
                    if (Rechazo)
                        *Rechazo = QStringLiteral("El estado actual es: ") + ahora + QLatin1Char(' ') +
                                   descripcionEstado(ahora);
                    return false; // undone with the transaction: nothing was written
                }
            }
            if (Rechazo) {
                *Rechazo = juzga(TC, IdComprobante, IdTarea, Estado.trimmed(), Secuencia, true, LineaNueva);
                if (!Rechazo->isEmpty()) return false; // undone with the transaction: nothing was written
            }
            QString cuenta = Cuenta;
            if (CuentaDeLaOrden) {
                auto rs = ordenes::Lee(QStringLiteral("SELECT CUENTA FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE TC IN "
                                                      "(?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0"),
                                       inhouse::FormasCodigo(TC) + QVariantList{IdComprobante});
                if (rs && !rs->Eof())
                    cuenta = u().ValorCampo(rs->Fields().Item(QStringLiteral("CUENTA")).Value()).trimmed();
            }
            detalle::escribeMovimiento(NroMov, IdComprobante, IdTarea, Estado, cuenta, Observaciones, TC, Secuencia,
                                       almacenado, tecnico);
            tx.commit();
            // Inside a caller's transaction the notice may name a change that is undone with it: a
            // listener then reads the row as it stands, which costs a read and shows the truth.
            // Only the movements were written: the order's header and lines are as they were, so
            // the task list reads those orders' states alone (every window showing orders follows
            // ESTADO as it follows ORDEN).
            base::Avisos::Publica(data::cambio::Estado, IdComprobante);
            return true;
        } catch (const FalloSql& e) {
            falla = e.descripcion;
            ocupada = e.nativo == ado::kLockTimeoutNative;
            if (e.nativo == ado::native::DuplicateKey && pedido == 0 && !anidada) continue;
            break;
        } catch (const base::VbError& e) {
            const auto errores = db().ErroresConexion();
            falla = errores.isEmpty() ? e.Description() : errores.first().Description;
            ocupada = !errores.isEmpty() && errores.first().NativeError == ado::kLockTimeoutNative;
            if (!errores.isEmpty() && errores.first().NativeError == ado::native::DuplicateKey && pedido == 0 &&
                !anidada)
                continue;
            break;
        } catch (const std::exception& e) {
            falla = QString::fromLocal8Bit(e.what());
            break;
        }
    }
    // A movement that could not be stored is never lost without a word.
    qCWarning(lcOrdenes) << "movimiento de estado no grabado:" << IdComprobante << IdTarea << Estado << falla;
    ordenes::AnotaEnLog(QStringLiteral("GrabarMovimientoEstado"), QStringLiteral("Movimiento no grabado ") + IdComprobante +
                                                                      QLatin1Char(' ') + IdTarea + QLatin1Char(' ') +
                                                                      Estado + QStringLiteral(": ") + falla);
    if (Falla) {
        *Falla = FallaMovimiento{falla, ocupada};
        return false;
    }
    base::MsgBox(QStringLiteral("No se pudo grabar el movimiento de estado.") + QStringLiteral("\r\n") + falla);
    return false;
}

float ProximaSecuencia(const QString& TC, const QString& IdComprobante, const QString& Tabla) {
    // The table name is a name, never outside text: anything but a plain identifier is refused.
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!nombre.match(Tabla).hasMatch()) return 1;
    const QString ultima = primerValor(QStringLiteral("select max(secuencia) as ultima from ") + Tabla +
                                           QStringLiteral(" (nolock) where tc IN (?, ?) and idcomprobante = ?"),
                                       inhouse::FormasCodigo(TC) + QVariantList{IdComprobante}, QStringLiteral("ultima"));
    return float(u().ValorMoneda(ultima) + 1);
}

} // namespace ABM_Varios
