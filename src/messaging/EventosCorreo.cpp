/*
 * Edits the mail events kept in V_MA_EMAIL and lists those that apply to a voucher type. Accion
 * takes the operator's command, while CampoValida reacts to the event name and decides through
 * nuevo and existente whether the boxes show a new or a stored event. MostrarRegistro fills them
 * and keeps a snapshot in cargados. A save runs validation, then DestinoDeGrabacion, then
 * GrabarEvento, which updates only the columns that differ from the snapshot. Refusals are
 * reported through error, mensajeError and campoError.
 */
#include "messaging/EventosCorreo.h"

#include "base/Avisos.h"
#include "base/VbError.h"
#include "data/Cambios.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "messaging/Registro.h"
#include "platform/ado/Transaction.h"

namespace mensajeria {

namespace {
constexpr Qt::CaseSensitivity CI = Qt::CaseInsensitive;
// The position here is also the index into TxtFields, and the names are column names, so the order
// must not change on one side alone. Entry 0 is the key by which rows are found.
const char* const kCamposEvento[EventosCorreo::kCampos] = {"Evento", "De", "Para", "Asunto", "Mensaje"};

QString texto(ado::Recordset& rs, const char* campo) {
    const QVariant v = rs(QString::fromLatin1(campo));
    return base::IsNullOrEmpty(v) ? QString() : v.toString();
}

// Accepts flags stored as number, boolean or text: 1 and -1 are true, 0 and Null are false, and a
// text that is no number, such as "true", is read as a boolean.
bool marca(const QVariant& v) {
    if (base::IsNullOrEmpty(v)) return false;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok ? n != 0 : v.toBool();
}
} // namespace

// The index is not checked; it has to lie between 0 and kCampos - 1.
const char* EventosCorreo::campo(int i) { return kCamposEvento[i]; }

// Reads the code from the end of the displayed line. A shorter code brings blanks of the separator
// along: a line ending in "/    FC" gives "  FC", so comparisons have to trim it.
QString EventosCorreo::Linea::codigo() const { return texto.right(4); }

// Blanks around a code and empty entries are dropped: "  FC, ,NC" gives "FC" and "NC". This undoes
// the padding that EActivador leaves in the stored list.
QStringList CodigosActivadores(const QString& codigoActivador) {
    QStringList r;
    for (const QString& c : codigoActivador.split(QLatin1Char(',')))
        if (!c.trimmed().isEmpty()) r << c.trimmed();
    return r;
}

void EventosCorreo::CargaCpte2() {
    LstCpte.clear();
    try {
        auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM VT_TA_CPTE ORDER BY SISTEMA,CODIGO"));
        while (rs && !rs->Eof()) {
            // The code has to stand last in the line, because codigo() takes it from there.
            LstCpte.append({texto(*rs, "Descripcion") + QStringLiteral(" /    ") + texto(*rs, "Codigo").toUpper(), false});
            rs->MoveNext();
        }
    } catch (const base::VbError& e) {
        qCWarning(lcMensajeria) << "CargaCpte2" << e.Number() << e.Description();
    }
    // Appended outside the try, so the cash closing can be chosen even when the voucher types
    // could not be read.
    LstCpte.append({QStringLiteral("CIERRE DE CAJA /    @CJA"), false});
}

// Brings the window back to an empty event with the configured defaults. It also clears nuevo,
// borrando and grabando, so a caller that needs one of them set has to do so afterwards.
void EventosCorreo::Inicializa() {
    nuevo = existente = borrando = grabando = error = false;
    eventoMostrado.clear();
    cargados.Suelta();
    DetalleOn(false);
    // Rebuilding the list also removes the marks of the event shown before.
    CargaCpte2();
    TxtFields[0].clear();
    TxtFields[1] = ModGlobal::Cfg(QStringLiteral("email_de")).trimmed();
    TxtFields[2] = ModGlobal::Cfg(QStringLiteral("email_Para")).trimmed();
    TxtFields[3] = ModGlobal::Cfg(QStringLiteral("email_Asunto")).trimmed();
    TxtFields[4] = ModGlobal::Cfg(QStringLiteral("email_Mensaje")).trimmed();
    ChkFields[0] = ChkFields[1] = false;
}

void EventosCorreo::DetalleOn(bool on) {
    for (int i = 1; i < kCampos; ++i) habilitado[i] = on;
    // The name stays open in both states, since it is the way to reach an event.
    habilitado[0] = true;
}

bool EventosCorreo::CampoValida(int indice) {
    error = false;
    mensajeError.clear();
    campoError = -1;
    const QString valor = TxtFields[indice].trimmed();
    // Only the name has a rule. The other fields pass, but the error state has already been
    // cleared for them.
    if (indice != 0) return true;
    if (valor.isEmpty()) {
        error = true;
        mensajeError = QStringLiteral(" Debe informar el Nombre del evento!");
        campoError = indice;
        return false;
    }
    // While saving, the name is only checked for being present. Reading the row again would
    // replace what the operator has just typed with the stored values.
    if (grabando) return true;
    auto rs =
        data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM V_MA_EMAIL WHERE LTRIM(RTRIM(Evento)) = ?"), {valor});
    // A known name loads its row; an unknown one starts a new event and leaves the other boxes as
    // they are, defaults included.
    if (rs && !rs->Eof()) MostrarRegistro(valor);
    else {
        nuevo = true;
        existente = false;
        eventoMostrado.clear();
    }
    DetalleOn(true);
    return true;
}

bool EventosCorreo::Datosvalidos() {
    // Stops at the first failure, because the next CampoValida call would clear its message and
    // field.
    for (int i = 0; i < kCampos; ++i)
        if (!CampoValida(i)) return false;
    return true;
}

void EventosCorreo::MarcaCodigos(const QString& codigoActivador) {
    // Old marks go first, so the list shows just this event's codes. A code without a line in the
    // list is passed over.
    for (Linea& l : LstCpte) l.marcada = false;
    for (const QString& c : CodigosActivadores(codigoActivador))
        for (Linea& l : LstCpte)
            if (l.codigo().trimmed().compare(c, CI) == 0) l.marcada = true;
}

void EventosCorreo::MostrarRegistro(const QString& evento) {
    existente = true;
    nuevo = false;
    auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM V_MA_EMAIL WHERE LTRIM(RTRIM(Evento)) = ?"),
                                               {evento.trimmed()});
    if (!rs || rs->Eof()) return;
    // Remembers which row the boxes show. DestinoDeGrabacion compares it with the name at saving
    // time to notice a changed name.
    eventoMostrado = texto(*rs, "Evento").trimmed();
    for (int i = 0; i < kCampos; ++i) TxtFields[i] = texto(*rs, kCamposEvento[i]).trimmed();
    ChkFields[0] = marca((*rs)(QStringLiteral("Baja")));
    ChkFields[1] = marca((*rs)(QStringLiteral("SinConfirmacion")));
    MarcaCodigos(texto(*rs, "CodigoActivador"));
    cargados.Suelta();
    // The snapshot is taken from the window and not from the row, after the codes are marked.
    // Trimmed blanks, or a code missing from the list, are therefore not mistaken for a change by
    // the operator.
    cargados.Toma(valores());
}

// The keys have to equal the names in the column list of GrabarEvento, which looks each one up
// here. The event name is left out, as an update does not change it.
base::Cargados::Valores EventosCorreo::valores() const {
    base::Cargados::Valores v;
    for (int i = 1; i < kCampos; ++i) v.insert(QString::fromLatin1(kCamposEvento[i]), TxtFields[i].trimmed());
    v.insert(QStringLiteral("Baja"), ChkFields[0] ? QStringLiteral("1") : QStringLiteral("0"));
    v.insert(QStringLiteral("SinConfirmacion"), ChkFields[1] ? QStringLiteral("1") : QStringLiteral("0"));
    v.insert(QStringLiteral("CodigoActivador"), EActivador());
    return v;
}

// Joins the codes as displayed, padding included, in the order of the list: marked FC and NC may
// give "  FC,  NC". With nothing marked the result is empty and the event applies to no voucher.
QString EventosCorreo::EActivador() const {
    QStringList codigos;
    for (const Linea& l : LstCpte)
        if (l.marcada) codigos << l.codigo();
    return codigos.join(QLatin1Char(','));
}

namespace {
bool existeEvento(const QString& evento) {
    auto rs = data::gBaseDatos().AbreRecordset(
        QStringLiteral("SELECT Evento FROM V_MA_EMAIL WHERE LTRIM(RTRIM(Evento)) = ?"), {evento.trimmed()});
    return rs && !rs->Eof();
}
} // namespace

bool EventosCorreo::BorrarEvento() {
    auto& db = data::gBaseDatos();
    const QString evento = TxtFields[0].trimmed();
    error = false;
    mensajeError.clear();
    campoError = 0;
    if (evento.isEmpty()) {
        error = true;
        mensajeError = QStringLiteral(" Debe informar el Nombre del evento!");
        return false;
    }
    try {
        // A delete that matches no row would pass as a success, so a mistyped name is caught here.
        if (!existeEvento(evento)) {
            error = true;
            mensajeError = QStringLiteral("No existe el evento ") + evento + QStringLiteral(", no se borró nada.");
            return false;
        }
        ado::Transaction tx(db.Conexion());
        // A failure throws before the commit and ends in the catch below, which leaves the boxes
        // filled.
        if (!db.EjecutaConsultaSQL(QStringLiteral("Delete V_MA_EMAIL WHERE LTRIM(RTRIM(EVENTO)) = ?"), {evento}))
            throw db.ErrorDeSentencia(-1, QStringLiteral("No se pudo borrar el evento."));
        tx.commit();
    } catch (const base::VbError& e) {
        error = true;
        mensajeError = QStringLiteral("No se pudo borrar el evento: ") + e.Description();
        return false;
    }
    // Announced only after the commit, so listeners that read the table find the row gone. The
    // name is a copy and outlives the clearing of the boxes.
    base::Avisos::Publica(data::cambio::EventoCorreo, evento);
    Inicializa();
    return true;
}

// Decides between update and insert before a save. The shown event under its own name is updated,
// a free name is inserted, and a name taken by another event is refused, as is a shown event that
// has disappeared. Showing A and typing the free name B thus stores a new event B and leaves A as
// it was.
bool EventosCorreo::DestinoDeGrabacion() {
    const QString evento = TxtFields[0].trimmed();
    const bool existe = existeEvento(evento);
    if (!existe && existente && eventoMostrado.compare(evento, CI) == 0) {
        // The event shown was deleted elsewhere since it was loaded: it is not stored again unasked.
        error = true;
        mensajeError = QStringLiteral("El evento ") + evento +
                       QStringLiteral(" ya no existe: otro puesto lo borró. No se grabó nada; para volver a crearlo "
                                      "use \"Nuevo\".");
        campoError = 0;
        return false;
    }
    if (existe) {
        if (existente && eventoMostrado.compare(evento, CI) == 0) return true;
        // Another event of that name: its row is not the one the boxes show.
        error = true;
        mensajeError = QStringLiteral("Ya existe el evento ") + evento +
                       QStringLiteral(". Confirme el nombre con Enter para ver sus datos antes de modificarlo; "
                                      "no se grabó nada.");
        campoError = 0;
        return false;
    }
    // Set here because the name may have been changed without being confirmed, with the flags
    // still describing the event shown before.
    nuevo = true;
    existente = false;
    return true;
}

bool EventosCorreo::GrabarEvento() {
    if (borrando) return BorrarEvento();
    auto& db = data::gBaseDatos();
    const QString evento = TxtFields[0].trimmed();
    try {
        // With neither flag set there is no event to store, and that counts as success.
        if (!nuevo && !existente) return true;
        // This list and the values after it go together by position, and the insert names its
        // columns in the same order. A new column has to be added in each of these places and in
        // valores().
        const QStringList columnas{QStringLiteral("De"),   QStringLiteral("Para"),           QStringLiteral("Asunto"),
                                   QStringLiteral("Mensaje"), QStringLiteral("Baja"), QStringLiteral("SinConfirmacion"),
                                   QStringLiteral("CodigoActivador")};
        const QVariantList valores{TxtFields[1].trimmed(),
                                   TxtFields[2].trimmed(),
                                   TxtFields[3].trimmed(),
                                   TxtFields[4].trimmed(),
                                   ChkFields[0] ? 1 : 0,
                                   ChkFields[1] ? 1 : 0,
                                   EActivador()};
        ado::Transaction tx(db.Conexion());
        bool ok = true;
        if (nuevo) {
            ok = db.EjecutaConsultaSQL(QStringLiteral("INSERT INTO v_ma_email (Evento, De, Para, Asunto, Mensaje, Baja, "
                                                      "SinConfirmacion, CodigoActivador) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                       QVariantList{evento} + valores);
        } else {
            // Only what the operator changed since the event was shown: what another workstation
            // stored meanwhile in the other columns stays.
            const base::Cargados::Valores ahora = this->valores();
            // The comparison uses the text form, the statement the typed value. If only Asunto and
            // Baja changed, the result is "SET Asunto = ?, Baja = ?" with two values, and the
            // event name follows as the third for the condition.
            QStringList sets;
            QVariantList cambiados;
            for (int i = 0; i < columnas.size(); ++i)
                if (cargados.Cambiado(columnas.at(i), ahora.value(columnas.at(i)))) {
                    sets << columnas.at(i) + QStringLiteral(" = ?");
                    cambiados << valores.at(i);
                }
            // With nothing changed no statement runs; the save still counts as done.
            if (!sets.isEmpty()) {
                QString sql = QStringLiteral("UPDATE v_ma_email SET ") + sets.join(QStringLiteral(", ")) +
                              QStringLiteral(" Where LTRIM(RTRIM(Evento)) = ?");
                // The row count shows a row deleted between the check in DestinoDeGrabacion and
                // this statement. The exception then skips both the commit and the notice to
                // listeners.
                long filas = 0;
                ok = db.EjecutaConsultaSQL(sql, cambiados + QVariantList{evento}, filas);
                if (ok && filas == 0)
                    throw base::VbError(base::err::StatementError,
                                        QStringLiteral("el evento ") + evento +
                                            QStringLiteral(" ya no existe (otro puesto lo borró); no se grabó nada."));
            }
        }
        if (!ok) throw db.ErrorDeSentencia(-1, QStringLiteral("No se pudo grabar el evento."));
        tx.commit();
        base::Avisos::Publica(data::cambio::EventoCorreo, evento);
    } catch (const base::VbError& e) {
        error = true;
        mensajeError = QStringLiteral("No se pudo grabar el evento: ") + e.Description();
        campoError = 0;
        return false;
    }
    DetalleOn(false);
    return true;
}

// Commands are compared without regard to case, and an unknown one does nothing and returns true.
// False means that the operation failed and the boxes were left as they were.
bool EventosCorreo::Accion(const QString& accion) {
    const QString a = accion.toUpper();
    if (a == QLatin1String("NUEVO")) {
        Inicializa();
        // Has to follow Inicializa, which clears the flag.
        nuevo = true;
    } else if (a == QLatin1String("BORRAR")) {
        borrando = true;
        const bool ok = BorrarEvento(); // clears the window once the row is gone
        borrando = false;
        return ok;
    } else if (a == QLatin1String("GRABAR")) {
        // Set before the validation, so that CampoValida does not reload the row over the
        // operator's changes.
        grabando = true;
        bool ok = true;
        if (Datosvalidos()) {
            // The order matters: DestinoDeGrabacion sets the flags by which GrabarEvento chooses
            // insert or update, and a refusal there keeps anything from being written. The window
            // is cleared only after a success.
            ok = DestinoDeGrabacion() && GrabarEvento();
            if (ok) Inicializa();
        } else ok = false;
        grabando = false;
        return ok;
    } else if (a == QLatin1String("CANCELAR")) {
        Inicializa();
    }
    return true;
}

QList<EventoCorreo> EventosDeComprobante(const QString& TC) {
    QList<EventoCorreo> r;
    // Cancelled events are left out by the query. A row whose baja is Null does not match either,
    // since in SQL Null is not equal to 0.
    auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("select * from v_ma_email where baja = 0"));
    while (rs && !rs->Eof()) {
        const QStringList codigos = CodigosActivadores(texto(*rs, "CodigoActivador"));
        bool aplica = false;
        // Whole codes are compared, without regard to case: "fc" matches "FC" but not "FCA", which
        // a search inside the stored list would also find. An event with several matching codes is
        // still added once.
        for (const QString& c : codigos)
            if (c.compare(TC.trimmed(), CI) == 0) aplica = true;
        if (aplica)
            r.append({texto(*rs, "Evento"), texto(*rs, "De"), texto(*rs, "Para"), texto(*rs, "Asunto"),
                      base::IsNullOrEmpty((*rs)(QStringLiteral("Mensaje"))) ? QString() : texto(*rs, "Mensaje"),
                      marca((*rs)(QStringLiteral("SinConfirmacion")))});
        rs->MoveNext();
    }
    return r;
}

} // namespace mensajeria
