/*
 * Keeps the check list of an agenda: a table model over MV_AGENDA rows, with the functions that
 * store them. A row's state is its marker date, so loading selects by that date and ticking
 * rewrites it. Edits go from EditaNota through a replaceable window hook to GrabaNotas, which
 * inserts, or updates under a lock after comparing the stored text; ticks on stored notes go
 * through MarcaNota. The model must be loaded first, because the load sets the agenda that later
 * writes use. When a row was added, or the stored note turns out changed or gone, the list is
 * loaded again.
 */
#include "calendar/NotasDia.h"
#include "base/Avisos.h"
#include "base/Cargados.h"
#include "data/Cambios.h"
#include "calendar/FrmMemo_Aviso.h"
#include "calendar/Rt_Agenda.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "platform/ado/Transaction.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace calendar {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }

// Runs one statement on its own. Errors left on the connection count as a refusal even when the
// call answered true.
bool ejecuta(const QString& sql, const QVariantList& valores) {
    data::DB_Dll& b = db();
    const bool ok = b.EjecutaConsultaSQL(sql, valores);
    if (b.Conectada() && b.Errores().Count() > 0) return false;
    return ok;
}

// Holds the one hook that opens the note window, built on first use. It is handed out by reference
// so that setAbreRecordatorio can replace it.
AbreRecordatorio& abreRecordatorio() {
    static AbreRecordatorio abre = [](EdicionNota& e) {
        FrmMemo_Aviso w;
        w.EsAgenda = false;
        w.DesdeAgenda = true;
        w.TxtAvisos->setPlainText(e.texto);
        QTextCursor c = w.TxtAvisos->textCursor();
        // The caret is kept from going past the end of the given text.
        c.setPosition(std::min(e.cursor, int(e.texto.size())));
        w.TxtAvisos->setTextCursor(c);
        w.txtFields[0]->setText(e.fecha);
        w.txtFields[1]->setText(e.hora);
        w.exec();
        // The values are copied back after a cancel too, so callers must look at `aceptar` before
        // using them.
        e.texto = w.TxtAvisos->toPlainText();
        e.fecha = w.txtFields[0]->text();
        e.hora = w.txtFields[1]->text();
        e.aceptar = w.Aceptar;
    };
    return abre;
}

} // namespace

QDate FechaNotaAbierta() { return QDate(1949, 1, 1); }
QDate FechaNotaFinalizada() { return QDate(1949, 1, 2); }

QDateTime FechaAlarmaDeTexto(const QString& texto) { return Rt_Agenda::FechaHoraAgenda(texto.trimmed()); }

// Takes effect for every later edit in the process, not for one model.
void setAbreRecordatorio(AbreRecordatorio abre) { abreRecordatorio() = std::move(abre); }

// Empty text passes because it means no alarm. The message is shown here, so callers only have to
// stop or ask again.
bool AlarmaAceptable(const QString& FechaAlarma) {
    if (FechaAlarma.trimmed().isEmpty() || FechaAlarmaDeTexto(FechaAlarma).isValid()) return true;
    base::MsgBox(QStringLiteral("La fecha de aviso \"%1\" no es una fecha válida (dd/mm/aaaa hh:mm).").arg(FechaAlarma.trimmed()),
                 base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
    return false;
}

namespace {

const QString kAvisoNota = QStringLiteral("Aviso al Operador");

// A stored alarm as the list shows it; empty for none.
QString textoAviso(const QVariant& a) {
    // EditaNota reads this text back through FechaAlarmaDeTexto, so the format must stay one that
    // it can parse.
    return base::IsNullOrEmpty(a) ? QString() : a.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Shows the operator the text that could not be stored, so it is not lost with the window.
// MarcaNota passes an empty string, and that part is then left out.
ResultadoNota notaInexistente(const QString& sinGrabar) {
    QString t = QStringLiteral("La nota ya no existe: otro puesto la borró. No se grabó nada.");
    if (!sinGrabar.trimmed().isEmpty()) t += QStringLiteral("\r\n\r\nSu texto, que no se grabó:\r\n") + sinGrabar;
    base::MsgBox(t, base::vb::Exclamation, kAvisoNota);
    return ResultadoNota::Inexistente;
}

ResultadoNota falloNota(const base::VbError& e) {
    base::MsgBox(QStringLiteral("No se pudo grabar la nota.\r\n") + e.Description(), base::vb::Critical, kAvisoNota);
    return ResultadoNota::NoGrabada;
}

// A statement of the note's transaction; a refusal raises its first error.
long ejecutaEnTransaccion(const QString& sql, const QVariantList& valores) {
    QString s = sql;
    long filas = 0;
    // Throwing, instead of answering false, takes the caller straight past its commit. The
    // affected row count in `filas` is how callers learn whether the note was still there.
    if (!db().EjecutaConsultaSQL(s, valores, filas) || db().Errores().Count() > 0)
        throw db().ErrorDeSentencia(base::err::StatementError, QStringLiteral("La sentencia fue rechazada."));
    return filas;
}

} // namespace

// Refuses a bad alarm first, then splits on the ID: "0" is a single insert, and any other number
// is a read, compare and update in one transaction. The change is announced only on the paths that
// stored something.
ResultadoNota GrabaNotas(const QString& agenda, const QString& Campo, const QString& ID, const QDate& FHESTADO,
                         const QString& FechaAlarma, const QString& TextoLeido, bool borrarAlarma) {
    if (!AlarmaAceptable(FechaAlarma)) return ResultadoNota::NoGrabada;
    const QDateTime alarma = FechaAlarma.trimmed().isEmpty() ? QDateTime() : FechaAlarmaDeTexto(FechaAlarma);
    if (ID.trimmed() == QLatin1String("0")) {
        // The creation stamp comes from the workstation's clock and looks like "05/03/24 09:07".
        const QString sello = base::Clock::workstationNow().toString(QStringLiteral("dd/MM/yy HH:mm"));
        const bool ok =
            alarma.isValid()
                ? ejecuta(QStringLiteral("INSERT INTO MV_AGENDA (NOTASDELDIA, NombreAgenda, Fecha, Mensaje, FechaAlarma) "
                                         "VALUES (?, ?, ?, ?, ?)"),
                          {Campo, agenda, FechaNotaAbierta(), sello, alarma})
                : ejecuta(QStringLiteral(
                              "INSERT INTO MV_AGENDA (NOTASDELDIA, NombreAgenda, Fecha, Mensaje) VALUES (?, ?, ?, ?)"),
                          {Campo, agenda, FechaNotaAbierta(), sello});
        if (!ok) return ResultadoNota::NoGrabada;
        base::Avisos::Publica(data::cambio::Nota, agenda);
        return ResultadoNota::Grabada;
    }
    bool esNumero = false;
    // The bare number is expected here. The list's key column shows "K12" for note 12, and that
    // form would be refused.
    const qint64 clave = ID.trimmed().toLongLong(&esNumero);
    if (!esNumero) return ResultadoNota::NoGrabada;
    // An alarm is set or changed when given, and cleared when the operator cleared it; a note
    // updated without one otherwise keeps the stored alarm.
    QString sql = QStringLiteral("UPDATE MV_AGENDA SET NOTASDELDIA = ?, FECHA = ?");
    // The values are bound by position, so they must be added in the order of the question marks:
    // text, state, the alarm if there is one, then ID and agenda.
    QVariantList valores{Campo, FHESTADO};
    if (alarma.isValid()) {
        sql += QStringLiteral(", FechaAlarma = ?");
        valores << alarma;
    } else if (borrarAlarma) {
        // NULL is written into the statement itself, so no value is added for it.
        sql += QStringLiteral(", FechaAlarma = NULL");
    }
    sql += QStringLiteral(" WHERE ID = ? AND NOMBREAGENDA = ?");
    valores << clave << agenda;
    try {
        // The text is written only over the one the edit started from: the row read again under
        // the transaction's lock, so no other workstation writes between this check and the update.
        ado::Transaction tx(db().Conexion());
        std::shared_ptr<ado::Recordset> rs;
        db().AbreRecordset(QStringLiteral("SELECT NOTASDELDIA FROM MV_AGENDA WITH (UPDLOCK, HOLDLOCK) WHERE ID = ? AND "
                                          "NOMBREAGENDA = ?"),
                           {clave, agenda}, rs);
        // Leaving before tx.commit() means this transaction writes nothing; the same holds for the
        // changed-text exit below.
        if (!rs || rs->Eof()) return notaInexistente(Campo);
        const QString guardado = base::ToText(rs->Fields().Item(QStringLiteral("NOTASDELDIA")).Value()).trimmed();
        // The list keeps its texts trimmed, so a stored "Comprar pan " must still match "Comprar
        // pan". With the default empty TextoLeido, an update goes through only if the stored text
        // is blank.
        if (guardado != TextoLeido.trimmed()) {
            base::MsgBox(QStringLiteral("Otro puesto cambió el texto de esta nota mientras usted la editaba. Queda el "
                                        "texto que guardó el otro puesto:\r\n") +
                             guardado + QStringLiteral("\r\n\r\nSu texto, que no se grabó:\r\n") + Campo,
                         base::vb::Exclamation, kAvisoNota);
            return ResultadoNota::Cambiada;
        }
        // The ID and agenda should match one row; any other count is handled as a missing note,
        // without committing.
        if (ejecutaEnTransaccion(sql, valores) != 1) return notaInexistente(Campo);
        // Committed before the announcement, so a listener that reads the agenda again finds the
        // new text.
        tx.commit();
        base::Avisos::Publica(data::cambio::Nota, agenda);
        return ResultadoNota::Grabada;
    } catch (const base::VbError& e) {
        // A failed look-up, update or commit that raises VbError ends here as NoGrabada, after its
        // message.
        return falloNota(e);
    }
}

// Needs no look-up or text comparison, since it leaves the text alone; the row count alone shows
// whether the note still exists.
ResultadoNota MarcaNota(const QString& agenda, const QString& ID, const QDate& FHESTADO) {
    bool esNumero = false;
    const qint64 clave = ID.trimmed().toLongLong(&esNumero);
    if (!esNumero) return ResultadoNota::NoGrabada;
    try {
        // One statement: the state date alone, whatever text the list shows.
        if (ejecutaEnTransaccion(QStringLiteral("UPDATE MV_AGENDA SET FECHA = ? WHERE ID = ? AND NOMBREAGENDA = ?"),
                                 {FHESTADO, clave, agenda}) != 1)
            return notaInexistente(QString());
        base::Avisos::Publica(data::cambio::Nota, agenda);
        return ResultadoNota::Grabada;
    } catch (const base::VbError& e) {
        return falloNota(e);
    }
}

// ---- the list ----

int ModeloNotas::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_notas.size()); }
int ModeloNotas::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NumColumnas; }

QVariant ModeloNotas::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_notas.size())) return {};
    const Nota& n = m_notas[size_t(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColNotas: return n.texto;
        case ColKey: return QStringLiteral("K") + n.id;
        case ColAviso: return n.aviso;
        default: return {};
        }
    }
    // Only the notes column answers this role; an empty answer elsewhere keeps check boxes out of
    // the other columns.
    if (role == Qt::CheckStateRole && index.column() == ColNotas) return n.marcada ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant ModeloNotas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The titles must stay in the order of the Columna values.
    static const char* const titulos[] = {"NOTAS", "KEY", "Aviso"};
    return section >= 0 && section < NumColumnas ? QString::fromLatin1(titulos[section]) : QVariant();
}

// When `habilitada` is false the rows lose both their check boxes and their enabled state, so a
// view shows them greyed and takes no ticks.
Qt::ItemFlags ModeloNotas::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColNotas && habilitada) f |= Qt::ItemIsUserCheckable;
    if (!habilitada) f &= ~Qt::ItemIsEnabled;
    return f;
}

bool ModeloNotas::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != ColNotas) return false;
    // This reference points into m_notas, and a reload empties that vector. Each reload below is
    // therefore followed by a return before `n` is used again.
    Nota& n = m_notas[size_t(index.row())];
    const bool marcada = value.toInt() == Qt::Checked;
    const bool nueva = n.id == QLatin1String("0");
    const QDate estado = marcada ? FechaNotaFinalizada() : FechaNotaAbierta();
    // The insert for ID "0" ignores the state, so ticking the blank row stores an open note, and
    // the reload then shows it unticked.
    const ResultadoNota r = nueva ? GrabaNotas(m_agenda, n.texto, n.id, estado, QString()) : MarcaNota(m_agenda, n.id, estado);
    if (r == ResultadoNota::Inexistente) CargarNotasPendientes(m_agenda, m_finalizadas);
    if (r != ResultadoNota::Grabada) return false;
    if (nueva) {
        CargarNotasPendientes(m_agenda, m_finalizadas);
        return true;
    }
    // The row stays where it is, ticked or not, until the next load.
    n.marcada = marcada;
    emit dataChanged(index, index);
    return true;
}

// Remembers the agenda and the view, since ticks, edits and reloads take them from here. If the
// query fails, the open view holds only the blank row and the finished view is empty.
void ModeloNotas::CargarNotasPendientes(const QString& agenda, bool finalizadas) {
    // The reset brackets the whole refill, so attached views drop their old indexes and do not
    // read a half-filled list.
    beginResetModel();
    m_agenda = agenda;
    m_finalizadas = finalizadas;
    m_notas.clear();
    const QDate estado = finalizadas ? FechaNotaFinalizada() : FechaNotaAbierta();
    std::shared_ptr<ado::Recordset> rs;
    if (db().AbrirRecordset(QStringLiteral("SELECT * FROM MV_AGENDA WHERE FECHA = ? AND NOMBREAGENDA = ? ORDER BY ID"),
                            {estado, agenda}, rs)) {
        while (!rs->Eof()) {
            Nota n;
            n.id = base::ToText(rs->Fields().Item(QStringLiteral("ID")).Value()).trimmed();
            n.texto = base::ToText(rs->Fields().Item(QStringLiteral("NOTASDELDIA")).Value()).trimmed();
            const QVariant f = rs->Fields().Item(QStringLiteral("FECHA")).Value();
            n.marcada = !base::IsNullOrEmpty(f) && f.toDateTime().date() == FechaNotaFinalizada();
            n.aviso = textoAviso(rs->Fields().Item(QStringLiteral("FECHAALARMA")).Value());
            m_notas.push_back(std::move(n));
            rs->MoveNext();
        }
        db().CierraRecordset(rs);
    }
    // ID "0" marks the row as not stored yet, which sends its first tick or edit to the insert.
    if (!finalizadas) m_notas.push_back(Nota{QStringLiteral("0"), QString(), false, QString()});
    endResetModel();
}

// Fills the window's values from the row, repeats the window until the alarm is acceptable or the
// operator gives up, then stores and refreshes the row.
bool ModeloNotas::EditaNota(int fila, int codigoTecla) {
    if (fila < 0 || fila >= int(m_notas.size()) || !habilitada) return false;
    // 48 is '0' and 122 is 'z', so digits, unaccented letters and the punctuation between them
    // pass, while the space (32) and Backspace (8) do not.
    if (codigoTecla != 13 && (codigoTecla < 48 || codigoTecla > 122)) return false;
    Nota& n = m_notas[size_t(fila)];
    EdicionNota e;
    if (codigoTecla == 13) {
        e.texto = n.texto;
        e.cursor = int(n.texto.size());
    } else if (n.texto.trimmed().isEmpty()) {
        // The key that opened the window becomes the first character: code 65 opens it with "A"
        // and the caret after it.
        e.texto = QString(QChar(codigoTecla));
        e.cursor = 1;
    }
    if (!n.aviso.trimmed().isEmpty()) {
        // Splits the shown alarm for the two fields: "05/03/2024 09:30" becomes "05/03/2024" and
        // "09:30".
        const QDateTime a = FechaAlarmaDeTexto(n.aviso);
        e.fecha = a.toString(QStringLiteral("dd/MM/yyyy"));
        e.hora = a.toString(QStringLiteral("HH:mm"));
    }
    const bool teniaAlarma = !n.aviso.trimmed().isEmpty();
    // What the window showed: the alarm is written only when the operator changed it there, so an
    // alarm another workstation moved since the list was loaded stays.
    base::Cargados cargados;
    // The starting value is built as date, blank and hour, exactly as `alarma` is below; in
    // another form, an untouched alarm would compare as changed.
    cargados.Toma({{QStringLiteral("ALARMA"), teniaAlarma ? e.fecha + QStringLiteral(" ") + e.hora : QString()}});
    QString alarma;
    for (;;) {
        abreRecordatorio()(e);
        // A cancel or an empty text leaves the stored note as it was, so a note cannot be emptied
        // from here.
        if (!e.aceptar || e.texto.isEmpty()) return false;
        // Without a date the hour is ignored and the result means no alarm.
        alarma = e.fecha.trimmed().isEmpty() ? QString() : e.fecha + QStringLiteral(" ") + e.hora;
        if (AlarmaAceptable(alarma)) break;
        // Refused: the window opens again with what the operator typed, to be mended.
        e.aceptar = false;
        e.cursor = int(e.texto.size());
    }
    const bool nueva = n.id == QLatin1String("0");
    const bool alarmaCambiada = nueva || cargados.Cambiado(QStringLiteral("ALARMA"), alarma);
    // An untouched alarm goes as empty text with no clearing, so the column is left out of the
    // update. A changed one goes as text, and one emptied by the operator sets borrarAlarma.
    // Passing the open marker date means that editing a ticked note opens it again.
    const ResultadoNota r = GrabaNotas(m_agenda, e.texto, n.id, FechaNotaAbierta(), alarmaCambiada ? alarma : QString(),
                                       n.texto, alarmaCambiada && teniaAlarma && alarma.isEmpty());
    // A note changed or deleted elsewhere: the list shows what is stored now.
    if (r == ResultadoNota::Cambiada || r == ResultadoNota::Inexistente) CargarNotasPendientes(m_agenda, m_finalizadas);
    if (r != ResultadoNota::Grabada) return false;
    if (nueva) {
        CargarNotasPendientes(m_agenda, m_finalizadas);
    } else {
        n.texto = e.texto;
        // Shown as the operator typed it; the next load puts it in the stored format.
        n.aviso = alarma;
        if (!alarmaCambiada) {
            // The alarm left alone shows as stored (another workstation may have moved it).
            std::shared_ptr<ado::Recordset> rs;
            // Cleared first, so if the read fails or finds no row the list shows no alarm instead
            // of an old one.
            n.aviso.clear();
            if (db().AbrirRecordset(QStringLiteral("SELECT FECHAALARMA FROM MV_AGENDA WHERE ID = ?"), {n.id.toLongLong()}, rs) &&
                !rs->Eof())
                n.aviso = textoAviso(rs->Fields().Item(QStringLiteral("FECHAALARMA")).Value());
            db().CierraRecordset(rs);
        }
        // Matches the open state just stored. In the finished view the row stays in place,
        // unticked, until the next load.
        n.marcada = false;
        emit dataChanged(index(fila, 0), index(fila, NumColumnas - 1));
    }
    return true;
}

} // namespace calendar
