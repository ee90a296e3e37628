/*
 * Changes stored work orders on the operator's request: new dates for one order, and finishing,
 * deleting or re-pointing the origin of a whole set. Every action splits its keys with PartesClave
 * and passes over those that are not valid. The writes made here run in one transaction per order,
 * which reads the order again under an update lock before judging it, while finishing is handed to
 * ABM_Varios::OtFinalizaTareas. Change notices go out after the commit, and questions or refusals
 * are shown with no transaction open. The bulk actions count their outcomes in a ResultadoMasivo,
 * which TextoCierre turns into the closing message; a lock held by another workstation stops the
 * run instead of failing the remaining orders one by one.
 */
#include "workorders/AccionesOrdenes.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "workorders/ABM_Varios.h"
#include "workorders/ListaOrdenes.h"
#include "workorders/Ordenes.h"
#include "workorders/Registro.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "calendar/Rt_Agenda.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "platform/ado/BusyWait.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"

#include <QRegularExpression>

namespace workorders {

const char* const kConfirmaFinalizar = "Atencion, este proceso FINALIZA las ordenes de trabajo marcadas con un tilde";
const char* const kConfirmaOrigen =
    "Atencion, este proceso se utiliza para corregir el comprobante origen de las OT Seleccionadas, (En el caso de OT "
    "generadas automaticamente por cronograma)";
// The promise in brackets is kept by EliminarOrdenes, which refuses an order whose finalizada is
// true or empty and one that has a row in MV_APLICACION. Text and checks have to change together.
const char* const kConfirmaEliminar =
    "Atencion, este proceso eliminará fisicamente las ordenes de trabajo marcadas con un tilde (solo si estan "
    "pendientes, no elimina las finalizadas o facturadas)";
const char* const kSinOrdenesMarcadas =
    "No hay órdenes marcadas con un tilde: no se procesó ninguna.\r\nMarque las órdenes de trabajo y vuelva a elegir "
    "la acción.";

namespace {

// Reads the row the recordset stands on, so the caller must have ruled out Eof first.
QString texto(const std::shared_ptr<ado::Recordset>& rs, const char* campo) {
    return inhouse::gUtil().ValorCampo(rs->Fields().Item(QString::fromLatin1(campo)).Value());
}

// Empty or non-numeric text converts to 0, so such a key looks for IDCOMPLEMENTO = 0.
qint64 complemento(const ClaveOrden& k) { return k.IdComplemento.toLongLong(); }

// The values of "TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?": the type in both alignments
// a stored row may hold it in.
QVariantList claveOrden(const ClaveOrden& k) {
    // Four values in the order of the four placeholders. A statement with placeholders before the
    // key puts their values in front of this list, as the updates below do.
    return inhouse::FormasCodigo(k.TC) + QVariantList{k.IdComprobante, complemento(k)};
}

// The order of a key, or null when it is no longer there.
std::shared_ptr<ado::Recordset> buscaOrden(const ClaveOrden& k) {
    // Takes no lock hint, so the answer may be out of date a moment later. It serves to fill a
    // dialog or skip a missing order; code that writes reads the order again with UPDLOCK and
    // HOLDLOCK.
    auto rs =
        ordenes::Lee(QStringLiteral("select * from v_mv_cpte WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                     claveOrden(k));
    // An empty result becomes null, so callers test one pointer and can read fields straight away.
    return rs && !rs->Eof() ? rs : nullptr;
}

// finalizada "not false": true, or empty.
bool noFalso(const std::shared_ptr<ado::Recordset>& rs, const char* campo) {
    // An empty finalizada counts as finished: the order is then refused for a date change and for
    // deletion. Only a stored false lets it through.
    const QVariant v = rs->Fields().Item(QString::fromLatin1(campo)).Value();
    return base::IsNullOrEmpty(v) || base::CBool(v);
}

// Takes out the spaces inside the text as well as those at its ends.
QString sinBlancos(QString s) {
    s.remove(QLatin1Char(' '));
    return s;
}

// "OTAgendar": the program keeps a visit of each open order on the calendar.
bool agendaOrdenes() {
    // Any value other than SI, whatever its case or surrounding blanks, reads as no, and so does
    // an empty setting.
    return ModGlobal::Cfg(QStringLiteral("OTAgendar")).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0;
}

// The order's visit taken off the calendar, inside the caller's transaction (the operator's own
// appointments of the order stay).
void quitaVisita(const ClaveOrden& k) {
    // The empty start is what makes this a removal: the call takes the program's entry away and
    // puts none in its place. CambiarFechas relies on the same rule when the calendar is switched
    // off.
    Rt_Agenda::ReemplazarEntradaOrden(QString(), QString(), QString(), QString(), QStringLiteral("OT"), k.IdComprobante,
                                      QString(), QString());
}

// After a statement of an order's change failed: when the failure was another workstation's lock
// held past the time-out, or the operator's "Cancelar" on the busy message, the cause in the
// operator's words; empty for any other failure. Such a failure ends the whole action: its later
// orders would not wait again but fail at once with a reason that is not theirs.
QString causaBloqueo() {
    // Either sign is enough: the watcher reports that the wait was given up, or the connection's
    // errors include the lock time-out code. The description of the first such error then tells a
    // cancelled wait from an expired one; without a description the time-out wording is used.
    bool bloqueo = ado::busyWatcher().givenUp();
    QString descripcion;
    for (const ado::Error& e : data::gBaseDatos().ErroresConexion()) {
        if (e.NativeError != ado::kLockTimeoutNative) continue;
        bloqueo = true;
        descripcion = e.Description;
        break;
    }
    if (!bloqueo) return QString();
    return descripcion == ado::busyCancelledText()
               ? QStringLiteral("se canceló la espera de la base de datos, ocupada por otro puesto.")
               : QStringLiteral("la base de datos está ocupada por otro puesto y se superó el tiempo de espera del "
                                "bloqueo.");
}

} // namespace

// The first four characters of the key hold the type and are dropped, then the spaces go: a key "
// OT0001 23" gives "000123". A key of four characters or fewer gives an empty number.
QString ParametroEditarOrden(const QString& clave) {
    return QStringLiteral("@Opcion:frmmvotrabajo/modificacion|@NroComprobante") + sinBlancos(clave.mid(4)) +
           QLatin1Char('|');
}

QString ParametroNuevaOrden() { return QStringLiteral("@ParametroAdicional=@Opcion:frmmvotrabajo|@NroComprobante=|"); }

QString ParametroCargarTarea(const QString& clave, const QString& tecnicoUsuario, const QString& filtroTecnicos) {
    // The user's own technician wins, and the filter is used only when that is blank. Quotes are
    // stripped because the filter may carry them: "'A1'" becomes "A1". The result follows the
    // order number with no separator.
    QString tecnico = tecnicoUsuario.trimmed().isEmpty() ? filtroTecnicos : tecnicoUsuario;
    tecnico.remove(QLatin1Char('\''));
    return sinBlancos(clave.mid(4)) + tecnico.trimmed();
}

// On success only inicio is written, on failure only mensaje, so a caller may look at just the one
// that matches the answer.
bool ValidaFechaHora(const QString& fecha, const QString& hora, QDateTime& inicio, QString& mensaje) {
    static const QRegularExpression formaFecha(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    static const QRegularExpression formaHora(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s*$"));
    const QRegularExpressionMatch f = formaFecha.match(fecha);
    QDate d;
    if (f.hasMatch()) {
        int anio = f.captured(3).toInt();
        // Two-digit years turn at 30: 29 becomes 2029 and 30 becomes 1930. Four-digit years are
        // taken as typed.
        if (f.captured(3).size() == 2) anio += anio < 30 ? 2000 : 1900;
        // The pattern checks only the shape. A date such as 31/02/24 passes it and is caught here,
        // because QDate is invalid for a day the month does not have; text of another shape leaves
        // d null and meets the same test.
        d = QDate(anio, f.captured(2).toInt(), f.captured(1).toInt());
    }
    if (!d.isValid()) {
        mensaje = QStringLiteral("La fecha ingresada no es válida: ") + fecha.trimmed() +
                  QStringLiteral("\r\nIngrese la fecha en la forma dd/mm/aa.");
        return false;
    }
    // A blank hour is accepted and means midnight.
    QTime t(0, 0);
    if (!hora.trimmed().isEmpty()) {
        const QRegularExpressionMatch h = formaHora.match(hora);
        // Missing seconds are captured as empty text, which converts to 0. "25:00" fits the
        // pattern but gives an invalid QTime, so it is refused together with text of the wrong
        // shape.
        t = h.hasMatch() ? QTime(h.captured(1).toInt(), h.captured(2).toInt(), h.captured(3).toInt()) : QTime();
        if (!t.isValid()) {
            mensaje = QStringLiteral("La hora ingresada no es válida: ") + hora.trimmed() +
                      QStringLiteral("\r\nIngrese la hora en la forma hh:mm.");
            return false;
        }
    }
    inicio = QDateTime(d, t);
    return true;
}

// Works in two rounds: an unlocked read that rejects a finished order early and fills the dialog,
// then a locked read that decides. Answers true only after the commit; an invalid key, a missing
// order, a cancelled dialog, a refusal or a database failure gives false.
bool CambiarFechas(const QString& clave, const PideFechas& pideFechas) {
    const ClaveOrden k = PartesClave(clave);
    if (!k.valida) return false;
    try {
        auto rs = buscaOrden(k);
        if (!rs) return false;
        if (noFalso(rs, "finalizada")) {
            base::MsgBox(QStringLiteral("Este comprobante se encuentra finalizado, no se puede modificar"),
                         base::vb::Information, QStringLiteral("Atencion"));
            return false;
        }
        const QVariant inicioActual = rs->Fields().Item(QStringLiteral("FechaEstInicio")).Value();
        QString F, H;
        // A start that is empty or not a date leaves both texts empty, and the dialog opens blank.
        if (!base::IsNullOrEmpty(inicioActual) && base::IsDate(inicioActual)) {
            F = base::Format(inicioActual, QStringLiteral("dd/mm/yy"));
            H = base::Format(inicioActual, QStringLiteral("hh:mm"));
        }
        // The callback changes F and H in place. Having no callback counts as a cancelled dialog.
        if (!pideFechas || !pideFechas(F, H)) return false;
        QDateTime inicio;
        QString mensaje;
        if (!ValidaFechaHora(F, H, inicio, mensaje)) {
            base::MsgBox(mensaje, base::vb::Exclamation, QStringLiteral("Atencion"));
            return false;
        }
        // The day at midnight. FECHA and FECHAESTFIN take this value, while FECHAESTINICIO keeps
        // the typed hour.
        const QDateTime dia(inicio.date(), QTime(0, 0));
        // The order's calendar entry: the program's own one moves to the new start; appointments of
        // the order in any agenda stay. Inside the transaction below, so a refusal writes nothing.
        const bool agendar = agendaOrdenes();
        // A blank hour is treated differently on the calendar: with 05/03/24 and no hour the order
        // starts on 05/03/2024 at 00:00, but its visit is placed at 10:00:00.
        const QString horaAgenda = H.trimmed().isEmpty() ? QStringLiteral("10:00:00") : H.trimmed();
        // Drops the first read, so the values used below come from the locked one.
        rs.reset();
        // The dialog may have been open for a while: the order is judged again as it stands when
        // the operator accepts, read inside the write's transaction and held until it ends.
        QString rechazo;
        // The inner block also bounds the life of the transaction: it has ended before any message
        // opens, so no other workstation waits on the operator's answer.
        try {
            ado::Transaction tx(data::gBaseDatos().Conexion());
            auto ahora = ordenes::Lee(QStringLiteral("select * from v_mv_cpte WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) AND "
                                                     "IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                                      claveOrden(k));
            if (!ahora || ahora->Eof()) {
                rechazo = QStringLiteral("La orden de trabajo ya no existe: otro puesto la eliminó. No se cambiaron sus "
                                         "fechas.");
            } else if (noFalso(ahora, "finalizada")) {
                rechazo = QStringLiteral("Este comprobante se encuentra finalizado, no se puede modificar");
            } else {
                // Texts for the calendar entry come from the locked row and not from the read made
                // before the dialog, so a change of customer or comments made meanwhile is picked
                // up.
                const QString comentarios = texto(ahora, "COMENTARIOS");
                const QString asunto = texto(ahora, "Nombre") + QStringLiteral(" /") + texto(ahora, "SucursalCuenta") +
                                       QStringLiteral(" (") + comentarios + QLatin1Char(')');
                const QString mantenimiento = texto(ahora, "CodigoMant"), cuenta = texto(ahora, "Cuenta");
                ordenes::Ejecuta(
                    QStringLiteral("update v_mv_cpte set FECHA = ?, FECHAESTINICIO = ?, FECHAESTFIN = ? WHERE TC IN (?, ?) "
                                   "AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                    QVariantList{dia, inicio, dia} + claveOrden(k));
                ordenes::Ejecuta(QStringLiteral("update v_mv_cronograma set FECHA_INICIO = ? WHERE IDCOMPROBANTE = ?"),
                                 {inicio, k.IdComprobante});
                // Without "OTAgendar" the program's entry at the old start only goes away.
                Rt_Agenda::ReemplazarEntradaOrden(asunto, comentarios,
                                                  agendar ? base::Format(dia, QStringLiteral("dd/mm/yyyy")) +
                                                                QLatin1Char(' ') + horaAgenda
                                                          : QString(),
                                                  Rt_Agenda::AgendaPara(Rt_Agenda::Origen::CambiarFechas),
                                                  QStringLiteral("OT"), k.IdComprobante, mantenimiento, cuenta);
                // Order, schedule and calendar are stored together or not at all. The notices
                // follow the commit, because a page that reloads on them has to find the new rows.
                tx.commit();
                base::Avisos::Publica(data::cambio::Orden, k.IdComprobante);
                base::Avisos::Publica(data::cambio::Agenda);
            }
        } catch (const base::VbError& e) {
            qCWarning(lcOrdenes) << "cambio de fechas:" << e.Description();
            base::MsgBox(e.Description(), base::vb::OKOnly);
            return false;
        }
        if (!rechazo.isEmpty()) {
            // Told with the transaction already undone.
            base::MsgBox(rechazo, base::vb::Information, QStringLiteral("Atencion"));
            return false;
        }
        return true;
    } catch (const ordenes::FalloSql& f) {
        qCWarning(lcOrdenes) << "cambio de fechas:" << f.descripcion;
        base::MsgBox(f.descripcion, base::vb::OKOnly);
        return false;
    }
}

// Adds the second line only when something failed, so a clean run reads just "Proceso Finalizado".
QString TextoCierre(int fallidas) {
    QString t = QStringLiteral("Proceso Finalizado");
    if (fallidas > 0)
        t += QStringLiteral("\r\n") + QString::number(fallidas) + QStringLiteral(" órdenes no se pudieron procesar");
    return t;
}

QString TextoCierre(const ResultadoMasivo& r) {
    QString t;
    if (r.interrupcion.isEmpty()) {
        t = TextoCierre(r.fallidas);
    } else {
        // With 3 orders done out of 10 marked it reads "3 de 10". The arg calls bind to the last
        // literal alone, so a percent sign in the cause is left untouched.
        t = QStringLiteral("Proceso interrumpido: ") + r.interrupcion +
            QStringLiteral("\r\nÓrdenes procesadas: %1 de %2. Las demás quedaron como estaban; intente de nuevo en unos "
                           "momentos.")
                .arg(r.procesadas)
                .arg(r.marcadas);
    }
    // Orders left out on purpose are listed after either form of the text, one per line.
    for (const QString& o : r.omitidas) t += QStringLiteral("\r\n") + o;
    return t;
}

// With porDefectoNo the second button, No, has the focus, so a hasty Enter does not start the
// action. Any answer other than Yes is a refusal.
bool ConfirmaAccion(const QString& t, bool porDefectoNo) {
    return base::MsgBox(t + QStringLiteral("\r\n-Esta seguro de Continuar...?"),
                        base::vb::YesNo + base::vb::Question + (porDefectoNo ? base::vb::DefaultButton2 : 0),
                        QStringLiteral("Aviso al operador!")) == base::vb::Yes;
}

// Finishes the orders one at a time, each in the transaction OtFinalizaTareas opens, so those
// already finished stay so when a later one fails or the run is interrupted.
ResultadoMasivo FinalizarOrdenes(const QStringList& claves, const std::function<void(int, int)>& avance) {
    ResultadoMasivo r;
    r.confirmado = true;
    // Counted before the loop, because both the progress callback and the closing text need the
    // total from the start. Invalid keys are left out of it.
    for (const QString& c : claves) r.marcadas += PartesClave(c).valida ? 1 : 0;
    int vistas = 0;
    for (const QString& clave : claves) {
        const ClaveOrden k = PartesClave(clave);
        if (!k.valida) continue;
        // Called before the order is worked on, with the number already passed: three orders give
        // (0, 3), (1, 3) and (2, 3).
        if (avance) avance(vistas, r.marcadas);
        ++vistas;
        try {
            // An order that has gone is passed over without a message and counts as neither
            // processed nor failed, so the two counts can add up to less than marcadas.
            if (!buscaOrden(k)) continue;
        } catch (const ordenes::FalloSql& f) {
            base::MsgBox(f.descripcion + QLatin1Char(' ') + k.TC + QLatin1Char(' ') + k.IdComprobante, base::vb::OKOnly);
            ++r.fallidas;
            continue;
        }
        // Local copies, since OtFinalizaTareas takes its arguments by non-const reference. The
        // empty task and row ID ask for the whole order.
        QString tc = k.TC, id = k.IdComprobante, compl_ = k.IdComplemento, motivo, tarea, idFila, fin;
        bool fallo = false;
        const bool hecha =
            ABM_Varios::OtFinalizaTareas(tc, id, compl_, motivo, tarea, idFila, fin, false, nullptr, QString(), &fallo);
        if (hecha) {
            ++r.procesadas;
            continue;
        }
        // The lock is looked into only when the database refused the work. A refusal by the
        // order's condition leaves fallo false and goes on to be counted and shown.
        if (fallo) {
            r.interrupcion = causaBloqueo();
            // Leaves before the failure is counted: this order was rolled back and belongs with
            // those the closing text reports as unchanged.
            if (!r.interrupcion.isEmpty()) break;
        }
        ++r.fallidas;
        base::MsgBox(motivo + QLatin1Char(' ') + k.TC + QLatin1Char(' ') + k.IdComprobante, base::vb::OKOnly);
    }
    return r;
}

// Deletes each order with its dependent rows in a transaction of its own. The outcome is carried
// out of that block in a Desenlace, and counting and messages follow from it.
ResultadoMasivo EliminarOrdenes(const QStringList& claves) {
    ResultadoMasivo r;
    r.confirmado = true;
    // The order's own row goes last, after the rows in the other tables that carry its key.
    static const char* const tablas[] = {"V_MV_CpteInsumos",  "V_MV_CPTE_OBSERV",    "V_MV_CpteDoc", "V_MV_CpteTareas",
                                         "V_MV_CpteTerceros", "V_MV_CpteEnComision", "V_MV_Cpte"};
    enum class Desenlace { Eliminada, NoEsta, Finalizada, Facturada, Fallo };
    for (const QString& c : claves) r.marcadas += PartesClave(c).valida ? 1 : 0;
    const bool agendar = agendaOrdenes();
    for (const QString& clave : claves) {
        const ClaveOrden k = PartesClave(clave);
        if (!k.valida) continue;
        // The order is read again inside the delete's own transaction, held until it ends: another
        // workstation that finishes or invoices it meanwhile either comes first (and the order is
        // kept) or waits until it is gone.
        Desenlace d = Desenlace::Fallo;
        try {
            ado::Transaction tx(data::gBaseDatos().Conexion());
            auto rs = ordenes::Lee(QStringLiteral("select * from v_mv_cpte WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) AND "
                                                  "IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                                   claveOrden(k));
            // Without a commit the transaction is undone when the block is left, so these refusals
            // merely release the lock.
            if (!rs || rs->Eof()) {
                d = Desenlace::NoEsta;
            } else if (noFalso(rs, "finalizada")) {
                d = Desenlace::Finalizada;
            } else {
                // An order taken into an invoice is kept, as the confirmation promises.
                auto ap = ordenes::Lee(QStringLiteral("SELECT TOP 1 TC FROM MV_APLICACION WITH (UPDLOCK, HOLDLOCK) WHERE "
                                                      "TCO_ORIGEN IN (?, ?) AND IDCOMPROBANTE_ORIGEN = ?"),
                                       inhouse::FormasCodigo(k.TC) + QVariantList{k.IdComprobante});
                // HOLDLOCK keeps the searched range locked even when no row was found, so no
                // invoice can take the order in between this check and the commit.
                if (ap && !ap->Eof()) {
                    d = Desenlace::Facturada;
                } else {
                    // The table names are fixed in the array above and may be joined into the
                    // text; the key values stay bound. A statement that throws skips the commit,
                    // and the rows already deleted come back.
                    for (const char* t : tablas)
                        ordenes::Ejecuta(QStringLiteral("DELETE ") + QString::fromLatin1(t) +
                                             QStringLiteral(" WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                                         claveOrden(k));
                    // The schedule is matched by number alone. Without this test, deleting a
                    // voucher of another type with the same number would remove the schedule of
                    // the OT.
                    if (k.TC.compare(QLatin1String("OT"), Qt::CaseInsensitive) == 0)
                        ordenes::Ejecuta(QStringLiteral("DELETE V_MV_Cronograma WHERE IDCOMPROBANTE = ?"),
                                         {k.IdComprobante});
                    // The visit the program keeps for the order on the calendar goes with it.
                    if (agendar) quitaVisita(k);
                    tx.commit();
                    // Set after the commit, so a commit that throws leaves the outcome at Fallo.
                    d = Desenlace::Eliminada;
                    base::Avisos::Publica(data::cambio::Orden, k.IdComprobante);
                    base::Avisos::Publica(data::cambio::Cronograma, k.IdComprobante);
                    if (agendar) base::Avisos::Publica(data::cambio::Agenda);
                }
            }
        } catch (const ordenes::FalloSql& f) {
            qCWarning(lcOrdenes) << "eliminar:" << f.descripcion;
            // Stays empty for failures other than a lock; the order is then counted as failed and
            // the run goes on.
            r.interrupcion = causaBloqueo();
        } catch (const base::VbError& e) {
            qCWarning(lcOrdenes) << "eliminar:" << e.Description();
            r.interrupcion = causaBloqueo();
        }
        if (!r.interrupcion.isEmpty()) break;
        // Told once the transaction is over, so that no question waits with the order held.
        const QString comprobante = QStringLiteral("El comprobante ") + k.TC + QLatin1Char(' ') + clave;
        switch (d) {
        // Here continue moves on to the next order, while break leaves only the switch and reaches
        // the failure count below it. The three refusals are therefore shown and counted as
        // failed; Fallo is counted without a message, its cause being written to the log.
        case Desenlace::Eliminada: ++r.procesadas; continue;
        case Desenlace::Fallo: ++r.fallidas; continue;
        case Desenlace::NoEsta:
            base::MsgBox(comprobante + QStringLiteral(" ya no existe: otro puesto lo eliminó."), base::vb::Information,
                         QStringLiteral("Aviso al operador!"));
            break;
        case Desenlace::Finalizada:
            base::MsgBox(comprobante + QStringLiteral(" esta finalizada, no se puede eliminar!"), base::vb::Information,
                         QStringLiteral("Aviso al operador!"));
            break;
        case Desenlace::Facturada:
            base::MsgBox(comprobante + QStringLiteral(" esta facturada, no se puede eliminar!"), base::vb::Information,
                         QStringLiteral("Aviso al operador!"));
            break;
        }
        ++r.fallidas;
    }
    return r;
}

// Suggests an origin voucher for the selected order: the earliest OT by fecha, not annulled, of
// the same account and customer branch. It only reads, and the caller gets whatever could be
// found.
PropuestaOrigen ProponerOrigen(const QString& claveSeleccionada) {
    PropuestaOrigen p;
    const ClaveOrden k = PartesClave(claveSeleccionada);
    if (!k.valida) return p;
    try {
        auto rs = buscaOrden(k);
        if (!rs) return p;
        // Set as soon as the selected order exists. The description and the voucher fields may
        // still be empty when their own searches find nothing.
        p.hay = true;
        p.Cuenta = texto(rs, "Cuenta");
        const QString sucursal = texto(rs, "SucursalCuenta");
        auto cta = ordenes::Lee(QStringLiteral("SELECT Descripcion FROM MA_CUENTAS WHERE Codigo = ?"), {p.Cuenta});
        if (cta && !cta->Eof()) p.Descripcion = texto(cta, "Descripcion");
        auto primera =
            ordenes::Lee(QStringLiteral("Select top 1 * from v_mv_cpte where tc IN ('OT', '  OT') and anulada = 0 and cuenta = "
                                        "? and isnull(sucursalcuenta, '') = ? order by fecha asc"),
                         {p.Cuenta, sucursal});
        if (primera && !primera->Eof()) {
            // Sucursal is a field of the voucher found, not the SucursalCuenta used to search for
            // it.
            p.Sucursal = texto(primera, "Sucursal");
            p.Numero = texto(primera, "Numero");
            p.Letra = texto(primera, "Letra");
        }
    } catch (const ordenes::FalloSql& f) {
        // A failure is only logged. The fields filled before it are kept, so hay may be true with
        // the rest empty.
        qCWarning(lcOrdenes) << "propuesta de origen:" << f.descripcion;
    }
    return p;
}

// Gives the listed orders the same origin, in the order row and, for an OT, in its schedule row,
// both in one transaction so that they cannot disagree after a failure.
ResultadoMasivo CambiarOrigenOrdenes(const QStringList& claves, const QString& origen, const QString& cuenta) {
    ResultadoMasivo r;
    r.confirmado = true;
    const QString cta = cuenta.trimmed();
    for (const QString& c : claves) r.marcadas += PartesClave(c).valida ? 1 : 0;
    for (const QString& clave : claves) {
        const ClaveOrden k = PartesClave(clave);
        if (!k.valida) continue;
        // Made its own origin, the master's schedule would list itself among its own dates and be
        // lost from the generation at the next save.
        if (k.TC.compare(QLatin1String("OT"), Qt::CaseInsensitive) == 0 &&
            k.IdComprobante.trimmed().compare(origen.trimmed(), Qt::CaseInsensitive) == 0) {
            r.omitidas << QStringLiteral("La orden ") + k.IdComprobante +
                              QStringLiteral(" es el comprobante origen: no se cambió su origen.");
            // Counted as neither processed nor failed: with 5 orders marked and one of them the
            // origin, the result can be 4 processed, 0 failed and 1 line in omitidas.
            continue;
        }
        try {
            // The order as it is now, held until the change is written: one another workstation
            // deleted (or gave another account) since the page listed it takes nothing.
            ado::Transaction tx(data::gBaseDatos().Conexion());
            auto rs = ordenes::Lee(QStringLiteral("select * from v_mv_cpte WITH (UPDLOCK, HOLDLOCK) WHERE cuenta = ? AND TC IN "
                                                  "(?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                                   QVariantList{cta} + claveOrden(k));
            // The account is part of the search, so an order of another account looks the same as
            // a deleted one. It is skipped before anything is written, without a message or a
            // count.
            if (!rs || rs->Eof()) continue;
            ordenes::Ejecuta(QStringLiteral("UPDATE V_MV_Cpte SET TCORIGEN = 'OT', COMPROBANTEORIGEN = ? WHERE TC IN (?, ?) AND "
                                            "IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?"),
                             QVariantList{origen} + claveOrden(k));
            if (k.TC.compare(QLatin1String("OT"), Qt::CaseInsensitive) == 0)
                ordenes::Ejecuta(
                    QStringLiteral("UPDATE V_MV_Cronograma set IDCOMPROBANTEORIGEN = ? WHERE IDCOMPROBANTE = ?"),
                    {origen, k.IdComprobante});
            tx.commit();
            base::Avisos::Publica(data::cambio::Orden, k.IdComprobante);
            base::Avisos::Publica(data::cambio::Cronograma, k.IdComprobante);
            ++r.procesadas;
            // Success jumps over the lines after the handlers, which are thus reached only when an
            // exception was caught.
            continue;
        } catch (const ordenes::FalloSql& f) {
            qCWarning(lcOrdenes) << "cambio de origen:" << f.descripcion;
            r.interrupcion = causaBloqueo();
        } catch (const base::VbError& e) {
            qCWarning(lcOrdenes) << "cambio de origen:" << e.Description();
            r.interrupcion = causaBloqueo();
        }
        // As in the other bulk actions, a lock ends the run before this order is counted as
        // failed, and the orders changed so far keep their new origin.
        if (!r.interrupcion.isEmpty()) break;
        ++r.fallidas;
    }
    return r;
}

} // namespace workorders
