#include "tasks/Grabacion.h"

#include "app/Inicio.h"
#include "base/Avisos.h"
#include "base/Clock.h"
#include "calendar/Rt_Agenda.h"
#include "data/Cambios.h"
#include "data/ModArchivos.h"
#include "data/ModConfiguracion.h"
#include "data/ModFechas.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/office/Rtf.h"
#include "tasks/CargaTareas.h"
#include "tasks/Comun.h"
#include "vouchers/ModNumeracion.h"
#include "workorders/ABM_Varios.h"
#include "workorders/ImportesOrden.h"
#include "workorders/Ordenes.h"

#include <QTextDocument>
#include <QAbstractItemModel>

namespace tasks {

using namespace detalle;

namespace {

// The work order's type in both alignments a stored row may hold it in, for "TC IN (?, ?)".
QVariantList tipoOrden() { return inhouse::FormasCodigo(QStringLiteral("OT")); }

QString tx(PanelTareas& p, const char* df) { return p.texto(QString::fromLatin1(df)); }
void pon(PanelTareas& p, const char* df, const QString& v) { p.setTexto(QString::fromLatin1(df), v); }

// Runs one statement inside the caller's transaction; a refusal raises its first error.
long ejecuta(const QString& sql, const QVariantList& valores) {
    QString s = sql;
    long filas = 0;
    if (!db().EjecutaConsultaSQL(s, valores, filas))
        throw db().ErrorDeSentencia(base::err::StatementError, QStringLiteral("La sentencia fue rechazada."));
    return filas;
}

// A day-first date (with or without a time) as a date-time, Null when it is not one.
QVariant fechaONull(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || !base::IsDate(t)) return base::Null();
    return base::CDate(t);
}

QString conCeros(const QString& t, int ancho) {
    const QString v = t.trimmed();
    if (v.isEmpty() || !base::IsNumeric(v)) return t.trimmed();
    return QString::number(qint64(base::RoundHalfEven(base::CDbl(v), 0))).rightJustified(ancho, QLatin1Char('0'));
}

// A stored amount as the rate box shows it: with the currency's decimals ("35000,50"); nothing for
// an empty one.
QString textoImporte(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return QString();
    if (!base::IsNumeric(v)) return u().ValorCampo(v);
    return ModGlobal::FmtMoneda(QString::number(base::CDbl(v), 'f', 4), -1, false, 0);
}

QString textoFecha(const QVariant& v, const QString& patron) {
    if (base::IsNullOrEmpty(v)) return QString();
    try {
        return base::CDate(v).toString(patron);
    } catch (...) {
        return u().ValorCampo(v);
    }
}

// The technician of an order row: the panel's first technician, else the user's, else none.
QVariant tecnicoOrden(PanelTareas& p) {
    QString t = u().CodigoFijo(tx(p, "IdTecnico"), 4);
    if (t.trimmed().isEmpty()) t = u().CodigoFijo(p.tecnicoUsuario().trimmed(), 4);
    if (t.trimmed().isEmpty()) return base::Null();
    return t;
}

void error(const QString& texto) { base::MsgBox(texto, base::vb::OKOnly); }

// Order mode: the order row with a real number exists (its name and technician follow the panel)
// or, for the number this save has just claimed, is inserted from the panel's fields. Runs inside
// the save's transaction, the row read under an update lock. An order the panel validated that is
// gone by now was deleted by another workstation: the save is refused rather than bringing the
// order back with a header made up from the panel; one annulled since is refused as well.
void escribeOrden(PanelTareas& p, const QString& orden, bool numerada) {
    auto rs = lee(QStringLiteral("SELECT TOP 1 * FROM V_MV_CPTE WITH (UPDLOCK, HOLDLOCK) WHERE TC IN (?, ?) AND "
                                 "IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0"),
                  tipoOrden() + QVariantList{orden});
    const QString nombre = tx(p, "RAZON_SOCIAL").trimmed();
    if (!HayFila(rs) && !numerada)
        throw base::VbError(base::err::StatementError,
                            QStringLiteral("La Orden de Trabajo informada ya no existe: otro puesto la eliminó. No se "
                                           "grabó nada; lo escrito queda en pantalla."));
    // Annulled by another workstation after the panel's check: no task lands on it.
    if (HayFila(rs) && verdadero(valor(*rs, "anulada")))
        throw base::VbError(base::err::StatementError,
                            QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!\r\nNo se grabó "
                                           "nada; lo escrito queda en pantalla."));
    if (HayFila(rs)) {
        // Of the order only what the operator changed is written: the customer when he changed the
        // account or its name, the technician when he changed the line's. For a loaded row that is
        // compared with its load; for a new line with what the panel showed of the order (its check
        // filled the header). The panel's copy may be older than the order's row: another
        // workstation may have changed the order since.
        const bool cargada = !p.IdTareaCargada.isEmpty();
        const auto cambiado = [&](const char* df) {
            const QString campo = QString::fromLatin1(df);
            return cargada ? p.campoCambiado(campo) : p.cabeceraCambiada(orden, campo);
        };
        const bool cliente = cambiado("CUENTA") || cambiado("RAZON_SOCIAL");
        const bool tecnico = cambiado("IDTecnico");
        // An empty name box keeps the stored name;
        // a name is written with its account, so the order never holds one customer's account
        // under another's name.
        const QString cuenta = tx(p, "CUENTA").trimmed();
        QStringList sets;
        QVariantList valores;
        if (cliente && !nombre.isEmpty() && !cuenta.isEmpty()) {
            sets << QStringLiteral("CUENTA = ?") << QStringLiteral("NOMBRE = ?");
            valores << cuenta << nombre;
        }
        if (tecnico) {
            sets << QStringLiteral("IDTECNICO = ?");
            valores << tecnicoOrden(p);
        }
        if (!sets.isEmpty())
            ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET %1 WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0")
                        .arg(sets.join(QLatin1Char(','))),
                    valores + tipoOrden() + QVariantList{orden});
        return;
    }
    const QDateTime hoy = QDateTime(base::Clock::workstationNow().date(), QTime(0, 0));
    const QDateTime servidor = QDateTime(ModGlobal::FechaServidor().date(), QTime(0, 0));
    // The customer's address and phone as the account holds them, so the printed order carries them
    // (a customer just stored from "Datos Cliente" included). The quick entry stores "." for a
    // street or locality left blank and "1" for a postal code: those print as nothing.
    QString calle, localidad, postal, telefono;
    if (!tx(p, "CUENTA").trimmed().isEmpty()) {
        auto c = lee(QStringLiteral("SELECT CALLE, NUMERO, LOCALIDAD, CPOSTAL, TELEFONO, FAX FROM VT_CLIENTES WHERE CODIGO = ?"),
                     {tx(p, "CUENTA").trimmed()});
        if (HayFila(c)) {
            auto dato = [&](const char* col, const char* relleno) {
                const QString v = texto(*c, col).trimmed();
                return v == QLatin1String(relleno) ? QString() : v;
            };
            calle = (dato("CALLE", ".") + QLatin1Char(' ') + dato("NUMERO", "")).trimmed();
            localidad = dato("LOCALIDAD", ".");
            postal = dato("CPOSTAL", "1");
            telefono = dato("TELEFONO", "");
            if (telefono.isEmpty()) telefono = dato("FAX", "");
        }
    }
    ejecuta(
        QStringLiteral(
            "INSERT INTO V_MV_CPTE (TC,IdComprobante,IdComplemento,CUENTA,SucursalCuenta,Fecha,FECHAESTINICIO,FECHAESTFIN,"
            "TELEFONO,CONDICIONIVA,MATRICULA,MODELO,SERIE,Comentarios,IDTECNICO,CLASEPRECIO,NOMBRE,CODIGOPOSTAL,DOMICILIO,"
            "LOCALIDAD,IDLISTA,ImporteServicios,ImporteInsumos,ImporteOtrosConceptos,Importe,Importe_S_IVA,AlicIva,"
            "ImporteIVA,AlicIvaRec,ImporteIVARec,AlicIva2,ImporteIVA2,importeImpuestosInternos,NetoGravado,NetoNoGravado,"
            "ExentoIvaServicios,ExentoIvaArticulos,ExentoIvaOtros,IDPROVINCIA,DOCUMENTOTIPO,DOCUMENTONUMERO,Moneda,"
            "Cotizacion,UNEGOCIO,UNEGOCIO_DESTINO,SUCURSAL,NUMERO,LETRA,SOLICITANTE) VALUES "
            "('OT',?,0,?,0,?,?,?,?,'   3',?,NULL,NULL,NULL,?,1,?,?,?,?,'',0,0,0,0,0,21,0,0,0,0,0,0,0,0,0,0,0,"
            "NULL,NULL,NULL,'1',1,'','',?,?,?,?)"),
        {orden, tx(p, "CUENTA"), hoy, hoy, servidor, telefono.isEmpty() ? base::Null() : QVariant(telefono),
         tx(p, "MATRICULA"), tecnicoOrden(p), nombre, postal, calle, localidad, orden.mid(0, 4), orden.mid(4, 8),
         orden.mid(12, 1), tx(p, "Solicitante").trimmed().left(49)});
}

// The state description of the notice: "Pendiente" for no state.
QString descripcionEstado(const QString& codigo) {
    if (codigo.trimmed().isEmpty()) return QStringLiteral("Pendiente");
    auto rs =
        lee(QStringLiteral("SELECT TOP 1 Descripcion FROM V_TA_STATUS WHERE CODIGOESTADO = ?"), {u().CodigoFijo(codigo, 4)});
    return HayFila(rs) ? texto(*rs, "Descripcion") : QString();
}

// Each technician of the task who is not the user's own gets a notice in the statistics database.
// The notice names the state stored for the line (codigoGrabado, read once its movement was
// written or refused), not the one typed: a blank box, a change another workstation made first or
// a movement that could not be written leave the line in another state than the box says.
void AvisaTecnicosTarea(PanelTareas& p, const QString& tipo, const QString& orden, const QString& complemento,
                        const QString& codigoGrabado) {
    try {
        app::ConectaEstadisticas();
    } catch (...) {
    }
    data::DB_Dll& est = data::gBaseEstadisticas();
    const QString cuenta = tx(p, "CUENTA");
    const QString estado = descripcionEstado(codigoGrabado);
    // A task without a technician notifies nobody (no technician is made up for it).
    const QString t1 = tx(p, "IDTecnico"), t2 = tx(p, "IDTecnico2");
    const QString n1 = nombreTecnico(t1), n2 = t2.trimmed().isEmpty() ? QString() : nombreTecnico(t2);
    const qint64 comp = qint64(base::Val(complemento));
    auto aviso = [&](const QString& destino) {
        if (destino.trimmed().isEmpty() || destino.trimmed().compare(p.tecnicoUsuario().trimmed(), Qt::CaseInsensitive) == 0)
            return;
        // Every text reaches the statement as a quoted literal; the complement as a number. One
        // substitution for all of them: a second one would read a "%1" inside a name as its own.
        const QString sql = QStringLiteral("exec sp_InsertaNovedad %1,%2,%3,%4,%5,'OT',%6,%7,%8,%9,%10,%11")
                                .arg(data::LiteralTexto(tipo), data::LiteralTexto(u().CodigoFijo(t1, 4)),
                                     data::LiteralTexto(n1), data::LiteralTexto(u().CodigoFijo(t2, 4)),
                                     data::LiteralTexto(n2), data::LiteralTexto(orden), QString::number(comp),
                                     data::LiteralTexto(estado), data::LiteralTexto(cuenta),
                                     data::LiteralTexto(db().gDBName), data::LiteralTexto(destino));
        if (!est.Conectada() || !est.EjecutaConsultaSQL(sql)) {
            const auto errores = est.ErroresConexion();
            error(errores.isEmpty() ? QStringLiteral("No se pudo avisar al técnico %1.").arg(destino.trimmed())
                                    : errores.first().Description);
        }
    };
    aviso(t1);
    aviso(t2);
}

} // namespace

QString MensajeEstadoNoRegistrado(bool ocupada, const QString& falla) {
    QString texto = QStringLiteral("La tarea se grabó, pero su estado no se registró: ");
    // The database's own text of a lock says that nothing was saved, which is not so here.
    texto += ocupada ? QStringLiteral("la base de datos está ocupada por otro puesto.") : falla.trimmed();
    return texto + QStringLiteral("\r\n\r\nNo vuelva a cargar la tarea: registre su estado más tarde.");
}

namespace {

// The planned line worked hours belong to: the one "Horas" was called on while it is still a line of
// this order and task, else the order's only line of the task. Empty when there is none, or when
// the order has several lines of the task and none was named (Varias then tells which case).
QString LineaDeLasHoras(PanelTareas& p, const QString& orden, bool* Varias = nullptr) {
    if (Varias) *Varias = false;
    const QVariantList clave = tipoOrden() + QVariantList{orden, u().CodigoFijo(tx(p, "IdTarea"), 4)};
    const QString base = QStringLiteral("SELECT ID FROM V_MV_CPTETAREAS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND "
                                        "IDTAREA = ?");
    bool ok = false;
    const qint64 id = p.LineaHoras.trimmed().toLongLong(&ok);
    if (ok && HayFila(lee(base + QStringLiteral(" AND ID = ?"), clave + QVariantList{id}))) return QString::number(id);
    auto rs = lee(base + QStringLiteral(" ORDER BY ID"), clave);
    if (!HayFila(rs)) return QString();
    const QString unica = texto(*rs, "ID").trimmed();
    rs->MoveNext();
    if (!HayFila(rs)) return unica;
    if (Varias) *Varias = true;
    return QString();
}

// The state movement of the saved task, and its finishing when the state is final. The movement is
// judged by the transition rule inside its own write (another workstation may have moved the line
// since the panel's check); a refused change records nothing and finishes nothing. A final state
// finishes the saved line alone, by its ID; a cancellation ("T") closes it without worked hours.
// `ocupada` tells the caller that another workstation held the movements past the lock time-out:
// the operation ends there.
bool RegistraEstadoTarea(PanelTareas& p, const QString& orden, bool numerada, const QString& idCargada, int secuenciaNueva,
                         bool sinTocar, bool& ocupada, float* secuenciaLinea = nullptr) {
    ocupada = false;
    float secuencia = float(secuenciaNueva);
    QString idLinea = idCargada;
    if (!idCargada.isEmpty()) {
        auto rs = lee(QStringLiteral("SELECT secuencia FROM v_mv_cptetareas WHERE id = ?"), {idCargada.toLongLong()});
        secuencia = HayFila(rs) ? float(base::Val(texto(*rs, "secuencia"))) : 0;
    } else if (secuenciaNueva > 0) {
        // The line this save inserted, read back by the order and its sequence.
        auto rs = lee(QStringLiteral("SELECT ID FROM V_MV_CPTETAREAS WHERE TC IN ('OT', '  OT') AND IDCOMPROBANTE = ? AND SECUENCIA = ?"),
                      {orden, secuenciaNueva});
        if (HayFila(rs)) idLinea = texto(*rs, "ID").trimmed();
    }
    if (secuenciaLinea) *secuenciaLinea = secuencia;
    const QString codigo = u().CodigoFijo(tx(p, "CodigoEstado"), 4);
    // A state box left as the load filled it is no change of the operator's. It may show a state the
    // line only has by fallback (the latest movement of its task code, or of the order): recorded,
    // that state would become the line's own and, when final, finish a line nobody finished. No
    // movement, no finishing; the saved state is final only for a line that is finished already.
    if (sinTocar) {
        if (idLinea.isEmpty()) return false;
        auto rs = lee(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = ?"), {idLinea.toLongLong()});
        return HayFila(rs) && !base::IsNullOrEmpty(valor(*rs, "FECHAREALFIN"));
    }
    double nro = 0;
    QString obs, fecha, rechazo;
    ABM_Varios::FallaMovimiento falla;
    // The line this save inserted was not stored before: the rule judges it as the panel's check did.
    const bool lineaNueva = idCargada.isEmpty() && secuenciaNueva > 0;
    // The movement's account is the order's as stored when it is written, not the panel's copy.
    ABM_Varios::GrabarMovimientoEstado(nro, orden, u().CodigoFijo(tx(p, "IdTarea"), 4), codigo, tx(p, "CUENTA").trimmed(),
                                       obs, QStringLiteral("OT"), secuencia, fecha, &rechazo, &falla, nullptr, lineaNueva,
                                       nullptr, true);
    if (!falla.texto.isEmpty()) {
        ocupada = falla.ocupada;
        // The task is stored: told "nothing was saved", the operator would type it again.
        base::MsgBox(MensajeEstadoNoRegistrado(falla.ocupada, falla.texto), base::vb::Exclamation,
                     QStringLiteral("Atención"));
        return false;
    }
    if (!rechazo.isEmpty()) {
        base::MsgBox(QStringLiteral("La tarea se grabó, pero su estado no se cambió: otro puesto lo cambió mientras tanto.") +
                         QStringLiteral("\r\n\r\n") + rechazo,
                     base::vb::Information, QStringLiteral("Atención"));
        return false;
    }
    auto rs = lee(QStringLiteral("SELECT * FROM V_TA_STATUS WHERE CODIGOESTADO = ?"), {codigo});
    if (!HayFila(rs)) return false;
    const QString tipo = texto(*rs, "Tipo").trimmed().toUpper();
    if (tipo != QLatin1String("F") && tipo != QLatin1String("T")) return false;
    // The line ends when its movement says: one save, one time.
    QString tc = QStringLiteral("OT"), ot = orden, comp = QStringLiteral("0"), mensaje, tarea = tx(p, "IdTarea"),
            id = idLinea, fin = fecha;
    const bool silencio = p.SinAvisos && !numerada;
    // Only a known line is finished: without one the finishing would take every open line of the
    // task code, also those nobody worked.
    if (id.isEmpty()) {
        bool varias = false;
        LineaDeLasHoras(p, orden, &varias);
        if (varias && !silencio)
            base::MsgBox(QStringLiteral("Las horas se grabaron con su estado, pero no se finalizó ninguna línea: la orden "
                                        "tiene varias líneas de la tarea %1 y no se sabe a cuál corresponden. Finalice la "
                                        "línea desde la lista de tareas.")
                             .arg(tx(p, "IdTarea").trimmed()),
                         base::vb::Information, QStringLiteral("Atención"));
        return true;
    }
    if (!ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, silencio, nullptr,
                                      tipo == QLatin1String("T") ? codigo : QString()) &&
        !silencio) {
        base::MsgBox(mensaje + QStringLiteral("\r\n") + QStringLiteral("Imposible finalizar!!!"), base::vb::Critical,
                     QStringLiteral("Atención"));
    }
    return true;
}

EnvioMailOrden& envioMail() {
    static EnvioMailOrden f;
    return f;
}

} // namespace

// ---- the task list ----

TipoFila TipoDeFila(const QModelIndex& fila) {
    if (!fila.isValid()) return TipoFila::Tarea;
    const QModelIndex c0 = fila.sibling(fila.row(), 0);
    return c0.data(kRolTipo).toString().trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0 ? TipoFila::Diario
                                                                                                        : TipoFila::Tarea;
}

int IndColTareas(const QAbstractItemModel* lista, const QString& caption) {
    if (!lista) return -1;
    for (int i = 0; i < lista->columnCount(); ++i)
        if (lista->headerData(i, Qt::Horizontal).toString().trimmed().compare(caption.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int FilaDeTarea(const QAbstractItemModel* lista, const QString& id, TipoFila tipo) {
    const int col = IndColTareas(lista, QStringLiteral("ID"));
    if (col < 0) return -1;
    for (int i = 0; i < lista->rowCount(); ++i) {
        const QModelIndex ix = lista->index(i, col);
        if (ix.data().toString().trimmed().compare(id.trimmed(), Qt::CaseInsensitive) == 0 && TipoDeFila(ix) == tipo)
            return i;
    }
    return -1;
}

namespace {
bool& omitirRecarga() {
    static bool hold = false;
    return hold;
}
} // namespace

bool OmitirRecarga() { return omitirRecarga(); }

// ---- the work order ----

bool PreparaOrdenTarea(PanelTareas& p) {
    const QString sql =
        QStringLiteral("SELECT TOP 1 * FROM V_MV_CPTE WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = 0");
    auto rs = lee(sql, tipoOrden() + QVariantList{OrdenProvisoria()});
    if (!HayFila(rs)) {
        const QString cuenta = ModGlobal::Cfg(QStringLiteral("CuentaConsunmidorFinal")).trimmed();
        if (cuenta.isEmpty()) {
            base::MsgBox(QStringLiteral("Debe informar la Cuenta de Consumidor Final en la Configuración del Sistema Solapa "
                                        "Ventas!!!\r\nRevise la configuración y vuelva a intentarlo"),
                         base::vb::Information, QStringLiteral("Aviso al Usuario"));
            return false;
        }
        const QString nombre =
            datoTabla(QStringLiteral("VT_CLIENTES"), cuenta, QStringLiteral("RAZON_SOCIAL"), QStringLiteral("CODIGO"));
        const QDateTime ahora = base::Clock::workstationNow();
        const bool ok = db().EjecutaConsultaSQL(
            QStringLiteral(
                "INSERT INTO V_MV_CPTE (TC,IdComprobante,IdComplemento,CUENTA,SucursalCuenta,Fecha,FECHAESTINICIO,"
                "FECHAESTFIN,TELEFONO,CONDICIONIVA,MATRICULA,MODELO,SERIE,Comentarios,IDTECNICO,CLASEPRECIO,NOMBRE,"
                "CODIGOPOSTAL,DOMICILIO,LOCALIDAD,IDLISTA,ImporteServicios,ImporteInsumos,ImporteOtrosConceptos,"
                "Importe,Importe_S_IVA,AlicIva,ImporteIVA,AlicIvaRec,ImporteIVARec,AlicIva2,ImporteIVA2,"
                "importeImpuestosInternos,NetoGravado,NetoNoGravado,ExentoIvaServicios,ExentoIvaArticulos,"
                "ExentoIvaOtros,IDPROVINCIA,DOCUMENTOTIPO,DOCUMENTONUMERO,Moneda,Cotizacion,UNEGOCIO,"
                "UNEGOCIO_DESTINO,SUCURSAL,NUMERO,LETRA) VALUES ('OT',?,0,?,0,?,?,?,NULL,'   3',NULL,NULL,NULL,NULL,"
                "?,1,?,'','','','',0,0,0,0,0,21,0,0,0,0,0,0,0,0,0,0,0,NULL,NULL,NULL,'1',1,'','','9990',"
                "'00000000','X')"),
            {OrdenProvisoria(), cuenta, ahora, ahora, ahora, tecnicoOrden(p), nombre});
        // Read again whether the insert went through or not: another workstation creating the
        // placeholder at the same moment makes this insert fail on the order's key, and its row
        // serves as well.
        const auto errores = ok ? QList<ado::Error>() : db().ErroresConexion();
        rs = lee(sql, tipoOrden() + QVariantList{OrdenProvisoria()});
        if (!HayFila(rs)) {
            // One attempt: a placeholder that cannot be written stops here instead of trying again.
            error(QStringLiteral("No se pudo crear la orden de trabajo provisoria.") +
                  (errores.isEmpty() ? QString() : QStringLiteral("\r\n") + errores.first().Description));
            return false;
        }
    }
    pon(p, "SUCURSAL", QStringLiteral("9990"));
    pon(p, "NUMERO", QStringLiteral("00000000"));
    pon(p, "LETRA", QStringLiteral("X"));
    pon(p, "IDCOMPLEMENTO", QStringLiteral("0"));
    Campo_Valida(p, QStringLiteral("LETRA"));
    p.CuentaActual = texto(*rs, "Cuenta");
    // The name and requester are the placeholder account's, empty when it has none: nothing of the
    // customer of the task saved before stays on the new entry.
    const bool conCuenta = !p.CuentaActual.trimmed().isEmpty();
    pon(p, "Solicitante",
        conCuenta ? datoTabla(QStringLiteral("MA_CUENTASADIC"), p.CuentaActual, QStringLiteral("Mail"), QStringLiteral("Codigo"))
                  : QString());
    pon(p, "RAZON_SOCIAL",
        conCuenta ? datoTabla(QStringLiteral("MA_CUENTAS"), p.CuentaActual, QStringLiteral("DESCRIPCION"), QStringLiteral("Codigo"))
                  : QString());
    const QString tarea = ModGlobal::Cfg(QStringLiteral("CodigoTareaDefault")).trimmed();
    pon(p, "IdTarea", tarea);
    if (!tarea.isEmpty()) Campo_Valida(p, QStringLiteral("IdTarea"));
    const QDateTime ahora = ModGlobal::FechaServidor();
    pon(p, "FECHA", base::Format(ahora, ModGlobal::FmtFecha()));
    pon(p, "HoraInicio", base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtHora()));
    p.pideFoco(tarea.isEmpty() ? QStringLiteral("IdTarea") : QStringLiteral("Descripcion"), !tarea.isEmpty());
    p.tomaBase();
    p.avisaEstado();
    return true;
}

// ---- load ----

bool AsignarDatos(PanelTareas& p, const QString& ID, TipoFila tipo) {
    const bool diario = tipo == TipoFila::Diario;
    p.sueltaCargada();
    p.LineaHoras.clear();
    p.TareaTipeada = false;
    p.OrdenTipeada = false;
    p.IdTareaCargada = ID.trimmed();
    p.CargadaDiario = diario;
    p.AyudaObservaciones.clear();
    p.rtxtFields()->clear();
    pon(p, "CodigoEstado", QString());
    pon(p, "Solicitante", QString());
    p.lblEstado.clear();
    p.lblEstadoFondo = QColor(255, 255, 255);
    bool ok = false;
    const qint64 id = ID.trimmed().toLongLong(&ok);
    std::shared_ptr<ado::Recordset> rs;
    if (ok)
        rs = lee(
            diario ? QStringLiteral(
                         "SELECT V_MV_Diarios.*,V_MV_CPTE.CUENTA,V_MV_CPTE.SOLICITANTE,V_MV_CPTE.MATRICULA,0 as "
                         "valorHora_S_Iva, 0 as Secuencia ,V_MV_CPTE.NOMBRE FROM V_MV_Diarios INNER JOIN V_MV_CPTE "
                         "ON V_MV_DIARIOS.TC = V_MV_CPTE.TC AND V_MV_DIARIOS.IDCOMPROBANTE = V_MV_CPTE.IDCOMPROBANTE "
                         "AND V_MV_DIARIOS.IDCOMPLEMENTO = V_MV_CPTE.IDCOMPLEMENTO WHERE V_MV_Diarios.ID = ?")
                   : QStringLiteral("SELECT V_MV_CpteTareas.*,V_MV_CPTE.CUENTA,V_MV_CPTE.MATRICULA,V_MV_CPTE.SOLICITANTE "
                                    ",V_MV_CPTE.NOMBRE FROM V_MV_CpteTareas INNER JOIN V_MV_CPTE ON V_MV_CpteTareas.TC = "
                                    "V_MV_CPTE.TC AND V_MV_CpteTareas.IDCOMPROBANTE = V_MV_CPTE.IDCOMPROBANTE AND "
                                    "V_MV_CpteTareas.IDCOMPLEMENTO = V_MV_CPTE.IDCOMPLEMENTO WHERE V_MV_CpteTareas.ID = ?"),
            {id});
    p.Timer1 = false;
    p.lblTareaIn = false;
    if (!HayFila(rs)) {
        // A row deleted meanwhile (or no ID): the panel holds nothing stored.
        LimpiarTarea(p);
        p.MarcaDiario = false;
        p.avisaEstado();
        return false;
    }
    const QString orden = texto(*rs, "IdComprobante");
    p.OrdenCargada = orden;
    // What was stored as Null goes back as Null while the operator leaves it empty.
    const std::pair<const char*, const char*> nulables[] = {
        {"IDTecnico", "IdTecnico"},       {"IDTecnico2", "idTecnico2"},      {"NroExp", "NroExp"},
        {"Solicitante", "solicitante"},   {"MATRICULA", "Matricula"},        {"VALORHORA_S_IVA", "ValorHora_s_iva"},
        {"OBSERVACIONES", diario ? "Observaciones" : "descripcionadicional"}};
    for (const auto& [df, columna] : nulables)
        if (base::IsNullOrEmpty(valor(*rs, columna))) p.NulosCargados.insert(QString::fromLatin1(df).toUpper());
    pon(p, "SUCURSAL", orden.mid(0, 4));
    pon(p, "NUMERO", orden.mid(4, 8));
    pon(p, "LETRA", orden.mid(12, 1));
    pon(p, "IDCOMPLEMENTO", texto(*rs, "IdComplemento"));
    pon(p, "CUENTA", texto(*rs, "Cuenta"));
    p.lblCliente = texto(*rs, "Nombre");
    pon(p, "RAZON_SOCIAL", p.lblCliente);
    pon(p, "MATRICULA", texto(*rs, "Matricula"));
    pon(p, "IDTecnico", texto(*rs, "IdTecnico").trimmed());
    pon(p, "IDTecnico2", texto(*rs, "idTecnico2").trimmed());
    p.lblTecnico = nombreTecnico(texto(*rs, "IdTecnico"));
    pon(p, "Solicitante", texto(*rs, "solicitante").trimmed());
    const QString n2 = nombreTecnico(texto(*rs, "idTecnico2"));
    if (p.lblTecnico.trimmed().isEmpty()) p.lblTecnico = n2;
    else if (!n2.isEmpty()) p.lblTecnico += QStringLiteral(" y ") + n2;
    QString minutos;
    if (diario) {
        pon(p, "FECHA", textoFecha(valor(*rs, "FechaInicio"), QStringLiteral("dd/MM/yy")));
        minutos = texto(*rs, "Minutos");
        pon(p, "HoraInicio", textoFecha(valor(*rs, "FechaInicio"), QStringLiteral("HH:mm")));
        office::RtfToDocument(texto(*rs, "Observaciones"), p.rtxtFields());
    } else {
        pon(p, "FECHA", textoFecha(valor(*rs, "FechaEstInicio"), QStringLiteral("dd/MM/yyyy")));
        minutos = texto(*rs, "Horas");
        const QString hora = textoFecha(valor(*rs, "FechaEstInicio"), QStringLiteral("HH:mm"));
        pon(p, "HoraInicio", hora == QLatin1String("00:00") ? QString() : hora);
        office::RtfToDocument(texto(*rs, "descripcionadicional"), p.rtxtFields());
    }
    pon(p, "TiempoEstimado", FormatoDosDigitos(minutos, true));
    p.QzArribaAbajoValor = int(base::Val(FormatoDosDigitos(tx(p, "TiempoEstimado"), false)));
    p.QzArribaAbajoIntervalo = 10;
    pon(p, "IdTarea", texto(*rs, "IDTAREA").trimmed());
    pon(p, "Descripcion", texto(*rs, "Descripcion"));
    pon(p, "FhPresentacion", textoFecha(valor(*rs, "FHPRESENTACION"), QStringLiteral("dd/MM/yyyy")));
    pon(p, "FhEmision", textoFecha(valor(*rs, "FhEmision"), QStringLiteral("dd/MM/yyyy")));
    pon(p, "NroExp", texto(*rs, "NroExp"));
    pon(p, "FhEntrega", textoFecha(valor(*rs, "FhEntrega"), QStringLiteral("dd/MM/yyyy")));
    pon(p, "VALORHORA_S_IVA", diario ? QStringLiteral("0") : textoImporte(valor(*rs, "ValorHora_s_iva")));
    p.PrioridadCargada = texto(*rs, "Prioridad").trimmed();
    const int prio = p.PrioridadCargada.toInt();
    p.Prioridad = prio >= 1 && prio <= 4 ? prio : 0;
    MostrarDatosAdicionales(p, texto(*rs, "IDTAREA"));
    p.MarcaDiario = diario;
    if (!diario) {
        p.EstadoCargado = ABM_Varios::EstadoActual(QStringLiteral("OT"), orden, texto(*rs, "IDTAREA"),
                                                   float(base::Val(texto(*rs, "Secuencia"))));
        pon(p, "CodigoEstado", p.EstadoCargado);
        p.EstadoDeCarga = true;
    }
    Campo_Valida(p, QStringLiteral("CodigoEstado"));
    p.Timer1 = false;
    p.lblTareaIn = false;
    // What the row holds now: a save writes only what the operator changes from here.
    p.tomaValoresCargados();
    p.tomaCabecera(orden);
    p.avisaEstado();
    return true;
}

// ---- save ----

ResultadoGrabacion GrabaTarea(PanelTareas& p, bool Refrescar, bool& ErrorGrabacion, bool ComoDiario,
                              const std::function<void()>& AntesDeConfirmar) {
    ResultadoGrabacion r;
    const QString entrada = conCeros(tx(p, "SUCURSAL"), 4) + conCeros(tx(p, "NUMERO"), 8) + tx(p, "LETRA").trimmed();
    // A stored row keeps its order: with another order typed over a loaded task the panel holds a
    // new entry for that order.
    if (!p.IdTareaCargada.isEmpty() && !p.OrdenCargada.isEmpty() &&
        entrada.compare(p.OrdenCargada.trimmed(), Qt::CaseInsensitive) != 0)
        p.sueltaCargada();
    // The table: a loaded row's own (its kind travels with its ID), else the worked-hours marker.
    const bool diario = ComoDiario || (p.IdTareaCargada.isEmpty() ? p.MarcaDiario : p.CargadaDiario);
    // Nothing is written with a rate that is no amount.
    if (!diario && !ValidaImporteSinIva(p)) {
        ErrorGrabacion = true;
        return r;
    }
    QString complemento = tx(p, "IDCOMPLEMENTO").trimmed();
    if (complemento.isEmpty()) complemento = QStringLiteral("0");
    r.numerada = entrada.compare(OrdenProvisoria(), Qt::CaseInsensitive) == 0;
    QString orden = entrada;
    const QString tipoAviso = p.IdTareaCargada.isEmpty() ? QStringLiteral("A") : QStringLiteral("V");

    // The values of the task row.
    const qint64 minutos =
        tx(p, "TiempoEstimado").trimmed().isEmpty() ? 0 : FormatoDosDigitos(tx(p, "TiempoEstimado"), false).toLongLong();
    QString rtf = office::DocumentToRtf(p.rtxtFields());
    ModGlobal::DecodificaAcentosRtf(rtf);
    const bool sinObservaciones = p.rtxtFields()->isEmpty();
    const int prioridad = ordenes::PrioridadDeLinea(p.Prioridad);
    const QString hora = tx(p, "HoraInicio").trimmed();
    const QVariant fechaTarea =
        fechaONull(tx(p, "FECHA").trimmed().isEmpty() ? QString() : tx(p, "FECHA") + QLatin1Char(' ') + hora);
    const QVariant fechaDiario = tx(p, "FECHA").trimmed().isEmpty() ? QVariant(ModGlobal::FechaServidor()) : fechaTarea;

    QString idCargada = p.IdTareaCargada;
    // Read before the steps below let the loaded row go (a new worked-hours row does).
    const bool estadoSinTocar = p.EstadoSinTocar();
    enum class Accion { Insertar, Actualizar, Nada } accion = idCargada.isEmpty() ? Accion::Insertar : Accion::Actualizar;
    if (diario && !idCargada.isEmpty()) {
        if (ComoDiario || (!p.ModoEdicion && p.ModoAlta)) accion = Accion::Insertar, idCargada.clear();
        else if (!p.ModoEdicion) accion = Accion::Nada;
    }
    int secuencia = 0;
    qint64 idDiario = 0;
    // While the save runs its steps ask for no reload of the list; the refresh at its end does.
    struct Hold {
        bool previo = omitirRecarga();
        Hold() { omitirRecarga() = true; }
        ~Hold() { suelta(); }
        void suelta() { omitirRecarga() = previo; }
    } hold;

    try {
        ado::Transaction t(db().Conexion());
        if (r.numerada) {
            QString suc, num, letra, mensaje;
            if (!vouchers::ReclamaNroComprobante(QStringLiteral("OT"), suc, num, letra, mensaje))
                throw base::VbError(base::err::StatementError, mensaje);
            orden = suc + num + letra;
        }
        escribeOrden(p, orden, r.numerada);
        QStringList columnas = {QStringLiteral("TC"),
                                QStringLiteral("IDCOMPROBANTE"),
                                QStringLiteral("IDCOMPLEMENTO"),
                                QStringLiteral("IDTAREA"),
                                QStringLiteral("DESCRIPCION"),
                                diario ? QStringLiteral("MINUTOS") : QStringLiteral("HORAS"),
                                diario ? QStringLiteral("OBSERVACIONES") : QStringLiteral("DESCRIPCIONADICIONAL"),
                                QStringLiteral("IDTECNICO"),
                                QStringLiteral("IDTECNICO2")};
        QVariantList valores = {QStringLiteral("OT"),
                                orden,
                                qint64(base::Val(complemento)),
                                u().CodigoFijo(tx(p, "IdTarea"), 4),
                                tx(p, "Descripcion"),
                                minutos,
                                rtf,
                                u().CodigoFijo(tx(p, "IDTecnico"), 4),
                                u().CodigoFijo(tx(p, "IDTecnico2"), 4)};
        auto agrega = [&](const QString& c, const QVariant& v) {
            columnas << c;
            valores << v;
        };
        if (!diario) agrega(QStringLiteral("FechaEstInicio"), fechaTarea);
        agrega(QStringLiteral("PRIORIDAD"), prioridad);
        if (diario) {
            agrega(QStringLiteral("cuenta"), tx(p, "CUENTA").trimmed());
            agrega(QStringLiteral("matricula"), tx(p, "MATRICULA").trimmed());
            agrega(QStringLiteral("fecha"), fechaDiario);
            agrega(QStringLiteral("FECHAINICIO"), fechaDiario);
        }
        agrega(QStringLiteral("FhPresentacion"), fechaONull(tx(p, "FhPresentacion")));
        agrega(QStringLiteral("FhEmision"), fechaONull(tx(p, "FhEmision")));
        agrega(QStringLiteral("NroExp"), tx(p, "NroExp"));
        agrega(QStringLiteral("FhEntrega"), fechaONull(tx(p, "FhEntrega")));
        if (!diario && p.TxtImporteVisible)
            agrega(QStringLiteral("VALORHORA_S_IVA"), u().ValorMoneda(tx(p, "VALORHORA_S_IVA")));
        if (accion == Accion::Insertar) agrega(QStringLiteral("USUARIO"), data::sesion().gUsuarioSistema);

        // An update writes Null back where the loaded row held Null and the field is still empty.
        auto sigueNulo = [&](const char* df, bool vacio) {
            return accion == Accion::Actualizar && vacio && p.NulosCargados.contains(QString::fromLatin1(df).toUpper());
        };
        auto nuloSi = [&](const QString& columna, const char* df, bool vacio) {
            const int i = int(columnas.indexOf(columna));
            if (i >= 0 && sigueNulo(df, vacio)) valores[i] = base::Null();
        };
        nuloSi(QStringLiteral("IDTECNICO"), "IDTecnico", tx(p, "IDTecnico").trimmed().isEmpty());
        nuloSi(QStringLiteral("IDTECNICO2"), "IDTecnico2", tx(p, "IDTecnico2").trimmed().isEmpty());
        nuloSi(QStringLiteral("NroExp"), "NroExp", tx(p, "NroExp").isEmpty());
        nuloSi(diario ? QStringLiteral("OBSERVACIONES") : QStringLiteral("DESCRIPCIONADICIONAL"), "OBSERVACIONES",
               sinObservaciones);
        nuloSi(QStringLiteral("VALORHORA_S_IVA"), "VALORHORA_S_IVA", tx(p, "VALORHORA_S_IVA").trimmed().isEmpty());
        nuloSi(QStringLiteral("cuenta"), "CUENTA", tx(p, "CUENTA").trimmed().isEmpty());
        nuloSi(QStringLiteral("matricula"), "MATRICULA", tx(p, "MATRICULA").trimmed().isEmpty());

        const QString tabla = diario ? QStringLiteral("V_MV_DIARIOS") : QStringLiteral("V_MV_CPTETAREAS");
        if (accion == Accion::Insertar) {
            if (diario) {
                auto m = lee(QString::fromLatin1(ordenes::kMayorDiario));
                idDiario = qint64(HayFila(m) ? base::Val(texto(*m, "MAYOR")) : 0) + 1;
                agrega(QStringLiteral("IdDiario"), idDiario);
            } else {
                auto m =
                    lee(QStringLiteral("SELECT MAX(SECUENCIA) AS ULTIMA FROM V_MV_CPTETAREAS WITH (UPDLOCK, HOLDLOCK) WHERE "
                                       "TC IN (?, ?) AND IDCOMPROBANTE = ?"),
                        tipoOrden() + QVariantList{orden});
                secuencia = int(HayFila(m) ? base::Val(texto(*m, "ULTIMA")) : 0) + 1;
                agrega(QStringLiteral("Secuencia"), secuencia);
            }
            QStringList marcas;
            for (int i = 0; i < columnas.size(); ++i) marcas << QStringLiteral("?");
            ejecuta(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tabla, columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                    valores);
        } else if (accion == Accion::Actualizar) {
            // Only what the operator changed since the load: a value the panel only loaded may be
            // older than the row (another window or workstation changed it since) and never goes
            // back over it. The row's key columns go always, so the statement finds the row.
            const auto cambio = [&](const QString& columna) {
                const QString c = columna.toUpper();
                const auto campo = [&](const char* df) { return p.campoCambiado(QString::fromLatin1(df)); };
                if (c == QLatin1String("TC") || c == QLatin1String("IDCOMPROBANTE")) return true;
                if (c == QLatin1String("IDCOMPLEMENTO")) return campo("IDCOMPLEMENTO");
                if (c == QLatin1String("IDTAREA")) return campo("IdTarea");
                if (c == QLatin1String("DESCRIPCION")) return campo("Descripcion");
                if (c == QLatin1String("HORAS") || c == QLatin1String("MINUTOS")) return campo("TiempoEstimado");
                if (c == QLatin1String("OBSERVACIONES") || c == QLatin1String("DESCRIPCIONADICIONAL"))
                    return p.observacionesCambiadas();
                if (c == QLatin1String("PRIORIDAD")) return p.prioridadCambiada();
                if (c == QLatin1String("FECHAESTINICIO") || c == QLatin1String("FECHA") || c == QLatin1String("FECHAINICIO"))
                    return campo("FECHA") || campo("HoraInicio");
                return p.campoCambiado(columna);
            };
            QStringList sets;
            QVariantList cambiados;
            for (int i = 0; i < columnas.size(); ++i)
                if (cambio(columnas.at(i))) {
                    sets << columnas.at(i) + QStringLiteral(" = ?");
                    cambiados << valores.at(i);
                }
            valores = cambiados;
            valores << idCargada.toLongLong();
            // A row another workstation deleted meanwhile takes nothing: the save is refused and the
            // operator keeps the typing.
            if (ejecuta(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(tabla, sets.join(QLatin1Char(','))), valores) == 0)
                throw base::VbError(base::err::StatementError,
                                    QStringLiteral("La tarea ya no existe: otro puesto la eliminó. No se grabó nada; lo "
                                                   "escrito queda en pantalla."));
            if (!diario) {
                QStringList deOrden;
                QVariantList valoresOrden;
                if (p.campoCambiado(QStringLiteral("Solicitante"))) {
                    deOrden << QStringLiteral("SOLICITANTE = ?");
                    valoresOrden << (sigueNulo("Solicitante", tx(p, "Solicitante").isEmpty()) ? base::Null()
                                                                                             : QVariant(tx(p, "Solicitante")));
                }
                if (p.campoCambiado(QStringLiteral("MATRICULA"))) {
                    deOrden << QStringLiteral("MATRICULA = ?");
                    valoresOrden << (sigueNulo("MATRICULA", tx(p, "MATRICULA").trimmed().isEmpty())
                                         ? base::Null()
                                         : QVariant(tx(p, "MATRICULA").trimmed()));
                }
                if (!deOrden.isEmpty())
                    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET %1 WHERE TC IN (?, ?) AND IDCOMPROBANTE = ?")
                                .arg(deOrden.join(QLatin1Char(','))),
                            valoresOrden + tipoOrden() + QVariantList{orden});
            }
        }
        // The order's amounts follow its lines in the same transaction: a refused save stores
        // neither the line nor amounts that count it.
        ordenes::RecalculaImportesOT(orden, tx(p, "Descripcion"));
        if (AntesDeConfirmar) AntesDeConfirmar();
        t.commit();
    } catch (const base::VbError& e) {
        p.HayError = true;
        ErrorGrabacion = true;
        base::MsgBox(QStringLiteral("No se pudo grabar la tarea:\r\n") + e.Description(), base::vb::Critical,
                     QStringLiteral("Aviso al Operador!"));
        p.avisaEstado();
        return r;
    }
    r.grabada = true;
    r.orden = orden;
    p.HayError = false;
    // The row stored, by its key: what the notice names and what a caller ties the panel to.
    if (accion == Accion::Actualizar) {
        r.id = idCargada;
    } else if (accion == Accion::Insertar) {
        auto nueva = diario ? lee(QStringLiteral("SELECT ID FROM V_MV_DIARIOS WHERE IDDIARIO = ?"), {idDiario})
                            : lee(QStringLiteral("SELECT ID FROM V_MV_CPTETAREAS WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? "
                                                 "AND SECUENCIA = ?"),
                                  tipoOrden() + QVariantList{orden, secuencia});
        if (HayFila(nueva)) r.id = texto(*nueva, "ID").trimmed();
    }
    r.diario = diario;
    base::Avisos::Publica(diario ? data::cambio::Diario : data::cambio::Tarea, r.id);
    base::Avisos::Publica(data::cambio::Orden, orden);
    if (diario && accion == Accion::Insertar) p.sueltaCargada();
    idCargada = p.IdTareaCargada;
    pon(p, "SUCURSAL", orden.mid(0, 4));
    pon(p, "NUMERO", orden.mid(4, 8));
    pon(p, "LETRA", orden.mid(12, 1));

    // Follow-up, each step on its own: a failure there leaves the saved task as it is. The state
    // goes first, so that the technicians' notices name the state the line was left in.
    ErrorGrabacion = false;
    bool ocupada = false;
    float secuenciaLinea = 0;
    try {
        r.estadoFinal =
            RegistraEstadoTarea(p, orden, r.numerada, diario ? LineaDeLasHoras(p, orden) : idCargada, diario ? 0 : secuencia,
                                estadoSinTocar, ocupada, &secuenciaLinea);
    } catch (const base::VbError& e) {
        error(e.Description());
    }
    try {
        AvisaTecnicosTarea(p, tipoAviso, orden, complemento,
                           ABM_Varios::EstadoActual(QStringLiteral("OT"), orden, tx(p, "IdTarea"), secuenciaLinea));
    } catch (const base::VbError& e) {
        error(e.Description());
    }
    const QString descripcion = tx(p, "Descripcion");
    hold.suelta();
    if (Refrescar) {
        // The next entry is a new planned task unless "Horas" asks for worked hours again.
        p.sueltaCargada();
        p.MarcaDiario = false;
        p.AyudaObservaciones.clear();
        for (const char* df : {"IdTarea", "Descripcion", "TiempoEstimado", "FhPresentacion", "FhEmision", "VALORHORA_S_IVA",
                               "NroExp", "FhEntrega", "CodigoEstado"})
            pon(p, df, QString());
        p.rtxtFields()->clear();
        p.lblEstado.clear();
        p.lblEstadoFondo = QColor(255, 255, 255);
        p.Timer1 = false;
        p.lblTareaIn = false;
    }
    // A lock met by the state movement ends the operation: the order's calendar entry (replaced
    // by the order's next save) does not wait for it again, nor say in its turn that nothing was
    // saved. The order's amounts were stored with the line.
    if (!ocupada) AgendaOT(p, orden, descripcion, r.estadoFinal);
    if (Refrescar) {
        if (r.numerada) PreparaOrdenTarea(p);
        else p.pideFoco(QStringLiteral("IdTarea"));
    }
    // What the panel holds now is stored, or the next entry as the save prepared it.
    p.tomaBase();
    if (!(r.numerada && Refrescar))
        p.tomaCabecera(conCeros(tx(p, "SUCURSAL"), 4) + conCeros(tx(p, "NUMERO"), 8) + tx(p, "LETRA").trimmed());
    p.avisaEstado();
    return r;
}

bool ActualizaImportesOT(const QString& orden, const QString& descripcion) {
    try {
        ado::Transaction t(db().Conexion());
        const bool hayLineas = ordenes::RecalculaImportesOT(orden, descripcion);
        t.commit();
        base::Avisos::Publica(data::cambio::Orden, orden);
        return hayLineas;
    } catch (const base::VbError& e) {
        error(e.Description());
        return false;
    }
}

void AgendaOT(PanelTareas& p, const QString& orden, const QString& descripcion, bool estadoFinal) {
    if (ModGlobal::Cfg(QStringLiteral("OTAgendar")).trimmed().compare(QLatin1String("SI"), Qt::CaseInsensitive) != 0) return;
    QString hora = tx(p, "HoraInicio").trimmed();
    if (hora.isEmpty()) hora = QStringLiteral("10:00:00");
    QString fecha = tx(p, "FECHA").trimmed();
    if (fecha.isEmpty()) fecha = ModGlobal::FechaServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    // The order's own entry is replaced (none after a final state); the order's other entries, in
    // any agenda, stay.
    try {
        Rt_Agenda::ReemplazarEntradaOrden(descripcion, p.lblCliente, estadoFinal ? QString() : fecha + QLatin1Char(' ') + hora,
                                          Rt_Agenda::AgendaPara(Rt_Agenda::Origen::GrabaTarea), QStringLiteral("OT"),
                                          orden, QString(), tx(p, "CUENTA").trimmed());
    } catch (const base::VbError& e) {
        error(e.Description());
    }
}

// ---- delete ----

bool EliminarTarea(PanelTareas& p) {
    if (p.IdTareaCargada.isEmpty()) {
        base::MsgBox(
            QStringLiteral("No ha seleccionado ninguna tarea para eliminar o la tarea actual aun no ha sido guardada"),
            base::vb::Information, QStringLiteral("Aviso al Usuario"));
        return false;
    }
    if (base::MsgBox(QStringLiteral("¿Está seguro de querer eliminar la tarea actual?"),
                     base::vb::Question | base::vb::YesNo, QStringLiteral("Atención")) != base::vb::Yes)
        return false;
    // The loaded row's own table, whatever the marker shows now.
    const TipoFila tipo = p.CargadaDiario ? TipoFila::Diario : TipoFila::Tarea;
    const QString id = p.IdTareaCargada;
    const QString ordenDeLaTarea = p.OrdenCargada;
    // Every page and window that shows the row (the list, its summary, the order's pages) hears it.
    const auto publica = [&] {
        base::Avisos::Publica(tipo == TipoFila::Diario ? data::cambio::Diario : data::cambio::Tarea, id);
        if (!ordenDeLaTarea.isEmpty()) base::Avisos::Publica(data::cambio::Orden, ordenDeLaTarea);
    };
    QString sql = tipo == TipoFila::Diario ? QStringLiteral("DELETE FROM V_MV_DIARIOS WHERE ID = ?")
                                           : QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE ID = ?");
    long filas = 0;
    QString falla;
    try {
        ado::Transaction t(db().Conexion());
        // The line's order, read under the delete's own lock: its amounts follow the lines it is
        // left with, in the same transaction (worked hours count in no amount).
        QString orden;
        if (tipo == TipoFila::Tarea) {
            auto rs = lee(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTETAREAS WITH (UPDLOCK, HOLDLOCK) WHERE ID = ? "
                                         "AND TC IN (?, ?)"),
                          QVariantList{id.toLongLong()} + tipoOrden());
            if (HayFila(rs)) orden = texto(*rs, "IDCOMPROBANTE").trimmed();
        }
        filas = ejecuta(sql, {id.toLongLong()});
        if (filas > 0 && !orden.isEmpty()) ordenes::RecalculaImportesOT(orden, QString(), true);
        t.commit();
    } catch (const base::VbError& e) {
        const auto errores = db().ErroresConexion();
        falla = errores.isEmpty() ? e.Description() : errores.first().Description;
        if (falla.trimmed().isEmpty()) falla = QStringLiteral("No se pudo eliminar la tarea.");
    }
    if (!falla.isEmpty()) {
        error(falla);
        return false;
    }
    if (filas == 0) {
        base::MsgBox(QStringLiteral("La tarea ya no existe: otro puesto la eliminó."), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        p.sueltaCargada();
        publica();
        p.avisaEstado();
        return false;
    }
    // The row is gone: the next save of the panel inserts instead of updating nothing.
    p.sueltaCargada();
    publica();
    p.avisaEstado();
    return true;
}

// ---- the panel's commands ----

bool CargaFilaLista(PanelTareas& p, const QString& ID, TipoFila tipo) {
    p.ModoAlta = false;
    p.ModoEdicion = true;
    return AsignarDatos(p, ID, tipo);
}

void RefrescaEstadoCargado(PanelTareas& p) {
    if (p.IdTareaCargada.isEmpty() || p.CargadaDiario) return;
    bool ok = false;
    const qint64 id = p.IdTareaCargada.trimmed().toLongLong(&ok);
    if (!ok) return;
    auto rs = lee(QStringLiteral("SELECT IDCOMPROBANTE, IDTAREA, SECUENCIA FROM V_MV_CPTETAREAS WHERE ID = ?"), {id});
    if (!HayFila(rs)) return;
    const QString estado = ABM_Varios::EstadoActual(QStringLiteral("OT"), texto(*rs, "IDCOMPROBANTE"), texto(*rs, "IDTAREA"),
                                                    float(base::Val(texto(*rs, "SECUENCIA"))));
    const bool tocado = p.EstadoTocado();
    p.EstadoCargado = estado;
    if (tocado) return;
    pon(p, "CodigoEstado", estado);
    p.EstadoDeCarga = true;
    // The state shown is the one stored now: the operator's change is compared with it.
    p.Cargados.Toma({{QStringLiteral("CODIGOESTADO"), p.texto(QStringLiteral("CodigoEstado")).trimmed()}});
    Campo_Valida(p, QStringLiteral("CodigoEstado"));
    p.avisaEstado();
}

void RepasaCargada(PanelTareas& p, const base::Cambios& c) {
    if (p.IdTareaCargada.isEmpty()) return;
    const bool diario = p.CargadaDiario;
    const TipoFila tipo = diario ? TipoFila::Diario : TipoFila::Tarea;
    const QString id = p.IdTareaCargada;
    if (!c.Toca(diario ? data::cambio::Diario : data::cambio::Tarea, id) &&
        !(!p.OrdenCargada.isEmpty() &&
          (c.Toca(data::cambio::Orden, p.OrdenCargada) || c.Toca(data::cambio::Estado, p.OrdenCargada))))
        return;
    // The row as stored now, read into a panel of its own.
    PanelTareas leida;
    leida.TecnicoDelUsuario = p.TecnicoDelUsuario;
    leida.TecnicoUsuario = p.TecnicoUsuario;
    leida.ListaRealizadas = p.ListaRealizadas;
    leida.TxtImporteVisible = p.TxtImporteVisible;
    const bool existe = AsignarDatos(leida, id, tipo);
    const bool cambios = p.cambiosDelOperador();
    if (!existe) {
        // Deleted (with its order, or by the panel's own list): the panel lets it go, and a save of
        // what the operator typed would make a new entry, not write over a row that is gone.
        p.sueltaCargada();
        if (!cambios) {
            LimpiarTarea(p);
            p.MarcaDiario = false;
        }
        p.avisa(cambios ? QStringLiteral("La tarea que mostraba el panel fue eliminada: lo escrito queda en pantalla y no "
                                         "está grabado.")
                        : QStringLiteral("La tarea que mostraba el panel fue eliminada."));
        p.avisaEstado();
        return;
    }
    if (!cambios) {
        // Nothing of the operator's: the panel shows the row as stored.
        const bool alta = p.ModoAlta, edicion = p.ModoEdicion;
        AsignarDatos(p, id, tipo);
        p.ModoAlta = alta;
        p.ModoEdicion = edicion;
        return;
    }
    // The operator's typing stays; every field he left as loaded shows the row as stored now, and
    // the values to compare his changes with are the stored ones.
    const bool estadoPropio = p.EstadoTocado();
    for (const QString& df : PanelTareas::CamposGrabados()) {
        if (df == QLatin1String("CODIGOESTADO") || p.campoCambiado(df)) continue;
        if (p.texto(df) != leida.texto(df)) p.setTexto(df, leida.texto(df));
    }
    if (!p.observacionesCambiadas()) {
        p.rtxtFields()->clear();
        if (!leida.rtxtFields()->isEmpty()) p.rtxtFields()->setHtml(leida.rtxtFields()->toHtml());
    }
    if (!p.prioridadCambiada()) p.Prioridad = leida.Prioridad;
    if (!p.campoCambiado(QStringLiteral("IDTecnico")) && !p.campoCambiado(QStringLiteral("IDTecnico2")))
        p.lblTecnico = leida.lblTecnico;
    if (!p.campoCambiado(QStringLiteral("CUENTA"))) p.lblCliente = leida.lblCliente;
    p.NulosCargados = leida.NulosCargados;
    p.PrioridadCargada = leida.PrioridadCargada;
    p.EstadoCargado = leida.EstadoCargado;
    if (!estadoPropio && !diario) {
        pon(p, "CodigoEstado", leida.EstadoCargado);
        Campo_Valida(p, QStringLiteral("CodigoEstado"));
        p.EstadoDeCarga = true;
    }
    p.Cargados = leida.Cargados;
    p.avisaEstado();
}

void NuevaEntrada(PanelTareas& p) {
    p.ModoEdicion = false;
    p.ModoAlta = true;
    LimpiarTarea(p);
    PreparaOrdenTarea(p);
}

void EntraVistaCompleta(PanelTareas& p) {
    p.MarcaDiario = false;
    p.AyudaObservaciones.clear();
    p.avisaEstado();
}

bool TomaClienteNuevo(PanelTareas& p, const QString& codigo) {
    const QString c = codigo.trimmed();
    const Campo* cuenta = p.campo(QStringLiteral("CUENTA"));
    if (c.isEmpty() || !cuenta || !cuenta->Habilitado) return false;
    pon(p, "CUENTA", c);
    Campo_Valida(p, QStringLiteral("CUENTA"));
    p.avisaEstado();
    return !p.HayError;
}

QString TextoClienteGrabado(const QString& codigo, const QString& nombre, bool nuevo, bool tomado, bool hayOrden) {
    QString t = QStringLiteral("Cliente %1").arg(codigo.trimmed());
    if (!nombre.trimmed().isEmpty()) t += QStringLiteral(" (%1)").arg(nombre.trimmed());
    t += nuevo ? QStringLiteral(" grabado") : QStringLiteral(" ya existía con ese documento: no se grabó otro");
    if (tomado) t += QStringLiteral(": es el cliente de la tarea.");
    else if (hayOrden) t += QStringLiteral("; la orden de trabajo conserva su cliente.");
    else t += QStringLiteral("; no hay una tarea en carga: no es el cliente de ninguna tarea.");
    return t;
}

bool HayOrdenNumerada(const PanelTareas& p) {
    const QString numero = p.texto(QStringLiteral("NUMERO")).trimmed();
    if (numero.isEmpty()) return false;
    return !(p.texto(QStringLiteral("SUCURSAL")).trimmed() == QLatin1String("9990") && numero == QLatin1String("00000000") &&
             p.texto(QStringLiteral("LETRA")).trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0);
}

bool GrabaRapida(PanelTareas& p) {
    // Quick entry always makes a new entry.
    p.sueltaCargada();
    p.ModoEdicion = false;
    p.ModoAlta = true;
    if (!ValidarTarea(p)) return false;
    bool fallo = false;
    if (!GrabaTarea(p, true, fallo, false).grabada) return false;
    LimpiarTarea(p);
    return true;
}

// ---- worked hours against a main task ----

void LlamarTareasDiarias(PanelTareas& p, bool hayFilaSeleccionada) {
    if (!hayFilaSeleccionada) return;
    if (tx(p, "IdTarea").trimmed().isEmpty()) {
        base::MsgBox(QStringLiteral("Seleccione una tarea principal para asignarle subtareas)"), base::vb::OKOnly);
        return;
    }
    p.rtxtFields()->clear();
    pon(p, "TiempoEstimado", QStringLiteral("00:00"));
    p.QzArribaAbajoValor = 0;
    pon(p, "IDTECNICO", p.tecnicoUsuario().trimmed());
    p.lblTecnico = nombreTecnico(p.tecnicoUsuario());
    pon(p, "FECHA", base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtFecha()));
    pon(p, "HoraInicio", base::Format(ModGlobal::FechaServidor(), ModGlobal::FmtHora()));
    p.MarcaDiario = true;
    // The hours are a new row: the main task stays as it is stored, and is the line they belong to.
    p.LineaHoras = p.CargadaDiario ? QString() : p.IdTareaCargada;
    // The state box still shows the line's loaded state: left so, the hours record no state.
    const QString estado = p.EstadoCargado;
    const bool deCarga = p.EstadoDeCarga;
    const QString estadoDeCarga = p.Cargados.Valor(QStringLiteral("CodigoEstado"));
    p.sueltaCargada();
    p.EstadoCargado = estado;
    p.EstadoDeCarga = deCarga;
    if (deCarga) p.Cargados.Toma({{QStringLiteral("CODIGOESTADO"), estadoDeCarga}});
    // A prompt shown in the empty box, never stored as the observations.
    p.AyudaObservaciones = QStringLiteral("Complete aqui el detalle de la tarea, no olvide completar las horas");
    p.ModoAlta = true;
    p.ModoEdicion = false;
    // Prepared, not typed: the hours are the operator's once he types them.
    p.tomaBase();
    p.avisaEstado();
}

// ---- customer e-mail ----

void setEnvioMailOrden(EnvioMailOrden f) { envioMail() = std::move(f); }

void EnviaMailCliente(const QString& cuentaPanel, const QString& orden) {
    const QString cuenta = cuentaPanel.trimmed();
    const QString para = cuenta.isEmpty() ? QString()
                                          : datoTabla(QStringLiteral("MA_CUENTASADIC"), cuenta, QStringLiteral("Mail"),
                                                      QStringLiteral("Codigo"))
                                                .trimmed();
    const QString de = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
    if (!envioMail()) {
        base::MsgBox(QStringLiteral("El envío de correo no está disponible en esta instalación."), base::vb::Information,
                     QStringLiteral("Aviso al Usuario"));
        return;
    }
    envioMail()(cuenta, QStringLiteral("OT"), orden, de, para);
}

} // namespace tasks
