/*
 * Loads, edits and prints the appointment slots of one day, for one agenda or for several
 * together. CargarDia settles the agenda name, has the day's slots created, reads MV_AGENDA and
 * hands the rows to the grid model, which colours them by opening hours. An edit goes from setData
 * to GuardaTextoSlot, which checks the slot again in the database before writing. The agenda name
 * lives in gNombreAgenda, shared by the load, the notes and the printing, so CargarDia must run
 * before the other two. Printing works from the rows already in the model and reads nothing again.
 */
#include "calendar/AgendaDia.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/ArchivoSeguro.h"
#include "data/Configuracion.h"
#include "calendar/AgendaGlobal.h"

#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/Unica.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "platform/ado/Like.h"
#include "platform/ado/Transaction.h"

#include <QFile>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace calendar {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }

QString texto(const std::shared_ptr<ado::Recordset>& rs, const char* campo) {
    return base::ToText(rs->Fields().Item(QString::fromLatin1(campo)).Value());
}

// "9:00", "09:00", "9" read as an hour of the day; invalid for anything else.
QTime horaDeSetting(const QString& valor) {
    // Seconds are accepted but dropped, so "9:30:15" gives 9:30. A text that matches but is out of
    // range, such as "25:00", still yields an invalid QTime, which CargarDia takes as no bound on
    // that side.
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})(?::(\\d{1,2}))?(?::\\d{1,2})?\\s*$"));
    const auto m = re.match(valor);
    if (!m.hasMatch()) return QTime();
    return QTime(m.captured(1).toInt(), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt());
}

bool esTodos(const QString& agenda) { return agenda.compare(AgendaTodos(), Qt::CaseInsensitive) == 0; }

// The agendas of "Todos": every user who shares his agenda with the current one, and his own.
QStringList agendasDeTodos(const QString& usuario) {
    // If the query fails, the list still holds the user's own agenda, so the condition CargarDia
    // builds from it is never an empty pair of parentheses.
    QStringList agendas;
    std::shared_ptr<ado::Recordset> rs;
    if (db().AbrirRecordset(QStringLiteral("SELECT * FROM MV_AGENDASCOMPARTIDAS WHERE USUARIOCOMPARTIDO = ?"), {usuario},
                            rs)) {
        while (!rs->Eof()) {
            agendas << texto(rs, "Usuario");
            rs->MoveNext();
        }
        db().CierraRecordset(rs);
    }
    agendas << usuario;
    return agendas;
}

} // namespace

int MinutosDeSlot(const QString& valorSetting) {
    // A setting below 1, which includes an empty one, falls back to 30 minutes. Larger values are
    // capped at one day and cut to whole minutes: "15.7" gives 15 and "2000" gives 1440.
    const double n = base::Val(valorSetting);
    return n >= 1 ? int(std::min(n, 1440.0)) : 30;
}

QColor ColorDeNumero(qint64 numero, QColor porDefecto) {
    // Zero counts as not configured, so a stored colour number of 0 gives the default instead of
    // being converted.
    if (numero == 0) return porDefecto;
    return data::ColorWindows(numero);
}

// ---- grid model ----

int ModeloAgendaDia::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_filas.size()); }
int ModeloAgendaDia::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : NumColumnas; }

QVariant ModeloAgendaDia::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_filas.size())) return {};
    const Fila& f = m_filas[size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) return f.celdas[size_t(index.column())];
    // Only the text column is coloured, and only in rows with a valid date. The two blank rows of
    // an empty load have none and keep the view's own background.
    if (role == Qt::BackgroundRole && index.column() == ColTexto && f.fecha.isValid())
        return f.enHorario ? colorLaboral : colorNoLaboral;
    return {};
}

Qt::ItemFlags ModeloAgendaDia::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColTexto && Editable(index.row())) f |= Qt::ItemIsEditable;
    return f;
}

// A row can be edited when it has an ID to write to and is linked to neither a search process nor
// an interview. Both flags and setData ask here, so what the view offers and what the model
// accepts stay the same.
bool ModeloAgendaDia::Editable(int fila) const {
    if (fila < 0 || fila >= int(m_filas.size())) return false;
    const Fila& f = m_filas[size_t(fila)];
    return f.celdas[ColIdProceso].isEmpty() && f.celdas[ColIdEntrevista].isEmpty() && !f.celdas[ColId].isEmpty();
}

bool ModeloAgendaDia::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != ColTexto || !Editable(index.row())) return false;
    Fila& f = m_filas[size_t(index.row())];
    QString nuevo = value.toString();
    // The group agenda's name is no appointment: the editor is emptied and nothing is stored.
    if (nuevo.trimmed().compare(AgendaGrupal(), Qt::CaseInsensitive) == 0) {
        nuevo.clear();
    } else {
        SlotGuardado guardado;
        // GuardaTextoSlot shows its own messages, so this switch only brings the grid into line
        // with the result. It can open a message box, and the cell is changed only after it
        // returns.
        switch (GuardaTextoSlot(f.celdas[ColId], nuevo, &guardado)) {
        case ResultadoSlot::Inexistente: {
            // The slot is gone: the grid no longer shows it.
            const int fila = index.row();
            // The row is erased between the begin and end calls so that attached views keep their
            // indexes right. The reference f is no longer valid after the erase, hence the
            // immediate return.
            beginRemoveRows(QModelIndex(), fila, fila);
            m_filas.erase(m_filas.begin() + fila);
            endRemoveRows();
            return false;
        }
        case ResultadoSlot::Vinculado:
            // Linked meanwhile: the row shows what is stored, and is no longer edited here.
            f.celdas[ColTexto] = guardado.texto;
            f.celdas[ColIdProceso] = guardado.idProceso;
            f.celdas[ColIdEntrevista] = guardado.idEntrevista;
            // The whole row is announced, not just the text cell, because the new link values also
            // change the answer of Editable.
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), NumColumnas - 1));
            return false;
        case ResultadoSlot::Grabado:
        case ResultadoSlot::NoGrabado: break; // the cell keeps the typed text, as the grid does
        }
    }
    f.celdas[ColTexto] = nuevo;
    emit dataChanged(index, index);
    return true;
}

void ModeloAgendaDia::reemplaza(std::vector<Fila> filas) {
    beginResetModel();
    m_filas = std::move(filas);
    endResetModel();
}

namespace {

// Tells the operator why nothing was stored and gives the typed text back, so it can be copied
// before the cell loses it. The result is returned unchanged, which lets the caller return this
// call directly.
ResultadoSlot slotRechazado(ResultadoSlot r, const QString& sinGrabar) {
    QString t = r == ResultadoSlot::Inexistente
                    ? QStringLiteral("Este horario ya no está en la agenda: otro puesto lo borró. No se grabó nada.")
                    : QStringLiteral("Este horario quedó vinculado a otro registro mientras usted escribía y ya no se "
                                     "puede modificar aquí. No se grabó nada.");
    if (!sinGrabar.trimmed().isEmpty()) t += QStringLiteral("\r\n\r\nSu texto, que no se grabó:\r\n") + sinGrabar.trimmed();
    base::MsgBox(t, base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
    return r;
}

} // namespace

// Stores the text of one slot, provided the slot still exists and is still unlinked. The group
// agenda's name and an ID that is not a number are turned down before the database is touched. The
// output argument is filled only when the result is Vinculado, and may be null.
ResultadoSlot GuardaTextoSlot(const QString& id, const QString& textoSlot, SlotGuardado* guardado) {
    const QString t = textoSlot.trimmed();
    if (t.compare(AgendaGrupal(), Qt::CaseInsensitive) == 0) return ResultadoSlot::NoGrabado;
    bool esNumero = false;
    const qint64 clave = id.trimmed().toLongLong(&esNumero);
    if (!esNumero) return ResultadoSlot::NoGrabado;
    QString limpio = t;
    // Single quotes are stripped from the stored text, so "O'Higgins" is saved as "OHiggins".
    limpio.remove(QLatin1Char('\''));
    data::DB_Dll& b = db();
    ResultadoSlot r = ResultadoSlot::Grabado;
    try {
        // The slot is read again under the write's lock: one another workstation deleted, or
        // another program linked to its record, since the grid was loaded is not written.
        ado::Transaction tx(b.Conexion());
        // UPDLOCK with HOLDLOCK keeps the row reserved until the transaction ends, so no other
        // workstation can link or delete the slot between this check and the update below.
        std::shared_ptr<ado::Recordset> rs;
        b.AbreRecordset(QStringLiteral("SELECT MENSAJE, NOMBREAGENDA, IdProcesoBusqueda, IdEntrevista FROM MV_AGENDA WITH "
                                       "(UPDLOCK, HOLDLOCK) WHERE ID = ?"),
                        {clave}, rs);
        if (!rs || rs->Eof()) {
            r = ResultadoSlot::Inexistente;
        } else {
            SlotGuardado g;
            g.texto = texto(rs, "MENSAJE");
            g.idProceso = texto(rs, "IdProcesoBusqueda").trimmed();
            g.idEntrevista = texto(rs, "IdEntrevista").trimmed();
            if (!g.idProceso.isEmpty() || !g.idEntrevista.isEmpty()) {
                if (guardado) *guardado = g;
                r = ResultadoSlot::Vinculado;
            } else {
                // Besides the text, the update sets the alarm time back to the slot's own date and
                // time.
                QString sql = QStringLiteral("UPDATE MV_AGENDA SET MENSAJE = ?, FechaAlarma = Fecha WHERE ID = ?");
                long filas = 0;
                // A statement can fail by returning false or by leaving entries in the error
                // collection. Both become an exception, which leaves the block without a commit.
                if (!b.EjecutaConsultaSQL(sql, {limpio, clave}, filas) || b.Errores().Count() > 0)
                    throw b.ErrorDeSentencia(base::err::StatementError, QStringLiteral("La sentencia fue rechazada."));
                // Only an update that touched exactly one row is committed. Any other count is
                // reported as a missing slot.
                if (filas != 1) {
                    r = ResultadoSlot::Inexistente;
                } else {
                    tx.commit();
                    // The notice goes out after the commit, so a listener that reads the agenda
                    // again finds the new text.
                    base::Avisos::Publica(data::cambio::Nota, texto(rs, "NOMBREAGENDA"));
                }
            }
        }
    } catch (const base::VbError& e) {
        // The error is shown here and not passed on, so callers see only NoGrabado and need no
        // handler of their own for a VbError.
        base::MsgBox(e.Description(), base::vb::OKOnly);
        return ResultadoSlot::NoGrabado;
    }
    // Told once the transaction is over: no lock is held while the operator reads.
    return r == ResultadoSlot::Grabado ? r : slotRechazado(r, textoSlot);
}

// Works out the cell that follows a key press without touching the grid. Enter (13) steps one
// column to the right until the text column, then goes to the agenda column of the next row. The
// up and down arrows (38 and 40) move one row. With 5 rows, Enter on the text of row 4 stays
// there, and up never goes above primeraFila.
Celda CeldaTrasTecla(Celda actual, int tecla, int filas, int primeraFila) {
    const int ultima = filas - 1;
    switch (tecla) {
    case 13:
        if (actual.columna == ModeloAgendaDia::ColTexto) {
            if (actual.fila < ultima) {
                ++actual.fila;
                actual.columna = ModeloAgendaDia::ColAgenda;
            }
        } else {
            ++actual.columna;
        }
        break;
    case 38:
        if (actual.fila > primeraFila) --actual.fila;
        break;
    case 40:
        if (actual.fila < ultima) ++actual.fila;
        break;
    default: break;
    }
    return actual;
}

QString TextoInicialEditor(const QString& textoCelda, int codigoTecla) {
    // Control keys and the space open the editor with the cell's present text, while a printable
    // key replaces it: code 13 keeps "Reunión", code 65 starts with "A".
    if (codigoTecla >= 0 && codigoTecla <= 32) return textoCelda;
    return QString(QChar(codigoTecla));
}

// ---- the load ----

AgendaDia& gAgendaDia() { return base::Unica<AgendaDia>::Obtener(); }
void resetAgendaDia() { base::Unica<AgendaDia>::Liberar(); }

void AgendaDia::LeeColores() {
    m_grilla.colorNoLaboral =
        ColorDeNumero(qint64(base::Val(ModGlobal::Cfg(QStringLiteral("gColorHorariosNoLaborales")))), QColor(192, 192, 255));
    m_grilla.colorLaboral =
        ColorDeNumero(qint64(base::Val(ModGlobal::Cfg(QStringLiteral("gColorHorariosLaborales")))), QColor(255, 255, 255));
}

// Loads a day, or a search result, into the grid and the pending notes. The returned call holds
// the slot-creating statement and its values, and stays empty when none was run.
LlamadaCrearAgenda AgendaDia::CargarDia(const EntradaDia& e) {
    LlamadaCrearAgenda llamada;
    m_notas.habilitada = true;
    const int minutos = MinutosDeSlot(ModGlobal::Cfg(QStringLiteral("MinutosAgenda")));

    // This is a reference to the shared name, so the switch below changes it for
    // Chkfinalizada_Click and ImprimeDia as well.
    QString& agenda = gNombreAgenda();
    switch (e.posicion) {
    case 0: agenda = AgendaGrupal(); break;
    case 1: agenda = e.usuario.trimmed().isEmpty() ? e.usuarioSistema : e.usuario; break;
    case 2: agenda = AgendaTodos(); break;
    default: agenda = e.posicion < 0 ? QString() : e.textoCombo; break;
    }
    const bool todos = esTodos(agenda);
    m_dia = e.dia;
    if (todos) {
        // The combined view covers several agendas, so it turns the notes off and creates no
        // slots, showing only rows that already exist.
        m_notas.habilitada = false;
    } else if (!agenda.trimmed().isEmpty() && e.dia.isValid()) {
        // The day as a date value, the minutes as a number and the agenda as a value of its own: no
        // regional date text and no name inside the statement.
        if (e.posicion == 0) {
            llamada.sentencia = QStringLiteral("EXEC QZ_CREARAGENDA ?, ?");
            llamada.valores = {e.dia, minutos};
        } else {
            llamada.sentencia = QStringLiteral("EXEC QZ_CREARAGENDA ?, ?, ?");
            llamada.valores = {e.dia, minutos, agenda};
        }
        // This has to run before the SELECT below, or slots created for the day would be missing
        // from the grid.
        db().EjecutaConsultaSQL(llamada.sentencia, llamada.valores);
    }

    m_notas.CargarNotasPendientes(agenda, Chkfinalizada);

    const QString buscar = e.buscar.trimmed();
    // A search is not limited to the chosen day, so its rows need the date beside the hour. The
    // summary shows it too, and the first column is widened from 5 to 15 to fit.
    const bool conFecha = e.resumido || !buscar.isEmpty();
    m_grilla.anchos = {conFecha ? 15 : 5, todos ? 10 : 0, 50, 0, 0, 0, 0};
    if (todos) m_grilla.columnasFijas = 2;

    const QTime abre = horaDeSetting(ModGlobal::Cfg(QStringLiteral("HorarioAtencionDesde")));
    const QTime cierra = horaDeSetting(ModGlobal::Cfg(QStringLiteral("HorarioAtencionHasta")));

    QString condicion;
    QVariantList valores;
    if (todos) {
        QStringList partes;
        for (const QString& a : agendasDeTodos(e.usuario)) {
            // Each agenda adds one placeholder and one value together, keeping the two lists the
            // same length and in the same order.
            partes << QStringLiteral("NOMBREAGENDA = ?");
            valores << a;
        }
        condicion = QStringLiteral("(") + partes.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    } else {
        condicion = QStringLiteral("NOMBREAGENDA = ?");
        valores << agenda;
    }
    QString sql;
    if (!buscar.isEmpty()) {
        sql = QStringLiteral("SELECT * FROM MV_AGENDA WHERE ") + condicion +
              QStringLiteral(" AND MENSAJE LIKE ? ESCAPE '\\' ORDER BY FECHA");
        // Wildcards typed by the operator are escaped to match the ESCAPE clause, so searching for
        // "50%" looks for that very text.
        valores << QStringLiteral("%") + ado::EscapaComodines(buscar) + QStringLiteral("%");
    } else {
        sql = QStringLiteral("SELECT * FROM MV_AGENDA WHERE FECHA BETWEEN ? AND ? AND ") + condicion +
              (e.resumido ? QStringLiteral(" AND MENSAJE <> ''") : QString()) + QStringLiteral(" ORDER BY FECHA");
        // The date placeholders come before the agenda ones, so the dates go to the front of the
        // list. The end of the day is prepended first, which leaves 00:00 ahead of 23:59 as
        // BETWEEN requires.
        valores.prepend(QDateTime(e.dia, QTime(23, 59)));
        valores.prepend(QDateTime(e.dia, QTime(0, 0)));
    }

    std::vector<ModeloAgendaDia::Fila> filas;
    int superior = 0;
    std::shared_ptr<ado::Recordset> rs;
    // A blank agenda name is tested first, so no query is run when no agenda is chosen.
    if (agenda.trimmed().isEmpty() || !db().AbrirRecordset(sql, valores, rs) || rs->Eof()) {
        // An empty result leaves the emptied grid: two blank rows, nothing coloured.
        filas.resize(2);
        m_grilla.filaSuperior = 0;
        m_grilla.filaActual = 0;
        m_grilla.reemplaza(std::move(filas));
        return llamada;
    }
    int r = 0;
    while (!rs->Eof()) {
        ModeloAgendaDia::Fila f;
        const QVariant fecha = rs->Fields().Item(QStringLiteral("FECHA")).Value();
        f.fecha = base::IsNullOrEmpty(fecha) ? QDateTime() : fecha.toDateTime();
        f.celdas[ModeloAgendaDia::ColHora] =
            f.fecha.toString(conFecha ? QStringLiteral("dd/MM/yy HH:mm") : QStringLiteral("HH:mm"));
        f.celdas[ModeloAgendaDia::ColAgenda] = texto(rs, "NombreAgenda");
        f.celdas[ModeloAgendaDia::ColTexto] = texto(rs, "Mensaje");
        f.celdas[ModeloAgendaDia::ColIdProceso] = texto(rs, "IdProcesoBusqueda").trimmed();
        f.celdas[ModeloAgendaDia::ColIdEntrevista] = texto(rs, "IdEntrevista").trimmed();
        f.celdas[ModeloAgendaDia::ColId] = texto(rs, "ID").trimmed();
        // Each row judged against the hours of its own day; the bounds themselves are within hours.
        const bool antes = abre.isValid() && f.fecha < QDateTime(f.fecha.date(), abre);
        // An opening or closing time that could not be read sets no limit on its side. With hours
        // from 9:00 to 18:00, the slots at 9:00 and 18:00 both count as working time, and 18:30
        // does not.
        const bool despues = cierra.isValid() && f.fecha > QDateTime(f.fecha.date(), cierra);
        f.enHorario = f.fecha.isValid() && !antes && !despues;
        // Zero doubles as "not found yet". With half-hour slots from midnight and opening at 9:00,
        // row 18 is the first match and row 17 becomes the top one. A match in row 0 also leaves
        // the top at 0.
        if (f.enHorario && superior == 0) superior = r;
        filas.push_back(std::move(f));
        rs->MoveNext();
        ++r;
    }
    db().CierraRecordset(rs);
    // The slot before the first one within the opening hours is the first row shown.
    m_grilla.filaSuperior = (superior == 0 ? 1 : superior) - 1;
    m_grilla.filaActual = 0;
    // The rows go in last, so that a view reacting to the model reset already finds the new
    // widths, top row and current row.
    m_grilla.reemplaza(std::move(filas));
    return llamada;
}

// Reloads only the notes, for the agenda left by the last CargarDia. The grid is not touched.
void AgendaDia::Chkfinalizada_Click(bool marcada) {
    Chkfinalizada = marcada;
    m_notas.CargarNotasPendientes(gNombreAgenda(), Chkfinalizada);
}

// ---- printing ----

void AgendaDia::ImprimeDia(QPagedPaintDevice& destino, const QString& usuarioBase) const {
    // Positions are kept in twips and turned into device units only when drawing, so the layout is
    // the same at any resolution. At 300 dots per inch, the starting height of 1000 twips falls at
    // about 208 dots.
    QPainter p(&destino);
    const double porTwipX = destino.logicalDpiX() / 1440.0;
    const double porTwipY = destino.logicalDpiY() / 1440.0;
    const int alto = int(destino.height() / porTwipY);
    // The last inch of the page is kept free. The page is checked only after a row and its
    // underline are printed, so both may run into that space.
    const int limite = alto - 1440;
    int y = 1000;
    auto linea = [&](int x, const QStringList& columnas, const QFont& fuente) {
        p.setFont(fuente);
        const QFontMetrics fm(fuente, &destino);
        const int altoLinea = int(fm.lineSpacing() / porTwipY);
        // A tab stop every 1440 twips past the first column, wide enough for its text.
        int cx = x;
        for (const QString& c : columnas) {
            p.drawText(QPointF(cx * porTwipX, (y * porTwipY) + fm.ascent()), c);
            // The width plus a gap of 200 twips is rounded up to whole stops. A text 1300 twips
            // wide needs 1500, so the next column starts 2880 further on, and a short one still
            // takes 1440.
            const int ancho = int(fm.horizontalAdvance(c) / porTwipX) + 200;
            cx += std::max(1440, ((ancho + 1439) / 1440) * 1440);
        }
        y += altoLinea;
    };
    QFont grande(QStringLiteral("Arial"));
    grande.setPointSizeF(15);
    QFont chica(QStringLiteral("Arial"));
    chica.setPointSizeF(8);
    linea(0, {usuarioBase}, grande);
    linea(0, {QStringLiteral("%1/%2/%3").arg(m_dia.day()).arg(m_dia.month()).arg(m_dia.year())}, grande);
    const bool todos = esTodos(gNombreAgenda());
    const QColor blanco(255, 255, 255);
    for (const ModeloAgendaDia::Fila& f : m_grilla.filas()) {
        // Empty slots are printed only when they fall in working hours and the working colour is
        // white. With another colour configured, only rows with text come out.
        const bool blancaLaboral = f.fecha.isValid() && f.enHorario && m_grilla.colorLaboral == blanco;
        if (!f.celdas[ModeloAgendaDia::ColTexto].isEmpty() || blancaLaboral) {
            QStringList cols{f.celdas[ModeloAgendaDia::ColHora]};
            if (todos) cols << f.celdas[ModeloAgendaDia::ColAgenda];
            cols << f.celdas[ModeloAgendaDia::ColTexto];
            linea(800, cols, chica);
            linea(800, {QString(108, QLatin1Char('_'))}, chica);
        }
        if (y >= limite) {
            destino.newPage();
            y = 1000;
        }
    }
}

bool AgendaDia::ImprimeDiaPdf(const QString& archivo, const QString& usuarioBase) const {
    // An earlier file of that name is replaced only by a whole document.
    base::ArchivoSeguro f(archivo);
    if (!f.abre()) return false;
    {
        // The inner block destroys the PDF writer before confirma is called, so the document is
        // finished by the time the file takes its final name.
        QPdfWriter pdf(f.dispositivo());
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Agenda del día"));
        ImprimeDia(pdf, usuarioBase);
    }
    return f.confirma();
}

} // namespace calendar
