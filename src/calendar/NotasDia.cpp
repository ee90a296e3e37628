#include "calendar/NotasDia.h"
#include "calendar/FrmMemo_Aviso.h"
#include "calendar/Rt_Agenda.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace calendar {

namespace {

data::DB_Dll& db() { return data::gBaseDatos(); }

bool ejecuta(const QString& sql, const QVariantList& valores) {
    data::DB_Dll& b = db();
    const bool ok = b.EjecutaConsultaSQL(sql, valores);
    if (b.Conectada() && b.Errores().Count() > 0) return false;
    return ok;
}

AbreRecordatorio& abreRecordatorio() {
    static AbreRecordatorio abre = [](EdicionNota& e) {
        FrmMemo_Aviso w;
        w.EsAgenda = false;
        w.DesdeAgenda = true;
        w.TxtAvisos->setPlainText(e.texto);
        QTextCursor c = w.TxtAvisos->textCursor();
        c.setPosition(std::min(e.cursor, int(e.texto.size())));
        w.TxtAvisos->setTextCursor(c);
        w.txtFields[0]->setText(e.fecha);
        w.txtFields[1]->setText(e.hora);
        w.exec();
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

void setAbreRecordatorio(AbreRecordatorio abre) { abreRecordatorio() = std::move(abre); }

bool AlarmaAceptable(const QString& FechaAlarma) {
    if (FechaAlarma.trimmed().isEmpty() || FechaAlarmaDeTexto(FechaAlarma).isValid()) return true;
    base::MsgBox(QStringLiteral("La fecha de aviso \"%1\" no es una fecha válida (dd/mm/aaaa hh:mm).").arg(FechaAlarma.trimmed()),
                 base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
    return false;
}

bool GrabaNotas(const QString& agenda, const QString& Campo, const QString& ID, const QDate& FHESTADO,
                const QString& FechaAlarma, bool borrarAlarma) {
    if (!AlarmaAceptable(FechaAlarma)) return false;
    const QDateTime alarma = FechaAlarma.trimmed().isEmpty() ? QDateTime() : FechaAlarmaDeTexto(FechaAlarma);
    if (ID.trimmed() == QLatin1String("0")) {
        const QString sello = base::Clock::workstationNow().toString(QStringLiteral("dd/MM/yy HH:mm"));
        if (alarma.isValid())
            return ejecuta(QStringLiteral("INSERT INTO MV_AGENDA (NOTASDELDIA, NombreAgenda, Fecha, Mensaje, FechaAlarma) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           {Campo, agenda, FechaNotaAbierta(), sello, alarma});
        return ejecuta(
            QStringLiteral("INSERT INTO MV_AGENDA (NOTASDELDIA, NombreAgenda, Fecha, Mensaje) VALUES (?, ?, ?, ?)"),
            {Campo, agenda, FechaNotaAbierta(), sello});
    }
    bool esNumero = false;
    const qint64 clave = ID.trimmed().toLongLong(&esNumero);
    if (!esNumero) return false;
    // An alarm is set or changed when given, and cleared when the operator cleared it; a note
    // updated without one otherwise (a tick) keeps the stored alarm.
    if (!alarma.isValid() && borrarAlarma)
        return ejecuta(QStringLiteral("UPDATE MV_AGENDA SET NOTASDELDIA = ?, FECHA = ?, FechaAlarma = NULL "
                                      "WHERE ID = ? AND NOMBREAGENDA = ?"),
                       {Campo, FHESTADO, clave, agenda});
    if (alarma.isValid())
        return ejecuta(QStringLiteral("UPDATE MV_AGENDA SET NOTASDELDIA = ?, FECHA = ?, FechaAlarma = ? "
                                      "WHERE ID = ? AND NOMBREAGENDA = ?"),
                       {Campo, FHESTADO, alarma, clave, agenda});
    return ejecuta(QStringLiteral("UPDATE MV_AGENDA SET NOTASDELDIA = ?, FECHA = ? WHERE ID = ? AND NOMBREAGENDA = ?"),
                   {Campo, FHESTADO, clave, agenda});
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
    if (role == Qt::CheckStateRole && index.column() == ColNotas) return n.marcada ? Qt::Checked : Qt::Unchecked;
    return {};
}

QVariant ModeloNotas::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* const titulos[] = {"NOTAS", "KEY", "Aviso"};
    return section >= 0 && section < NumColumnas ? QString::fromLatin1(titulos[section]) : QVariant();
}

Qt::ItemFlags ModeloNotas::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColNotas && habilitada) f |= Qt::ItemIsUserCheckable;
    if (!habilitada) f &= ~Qt::ItemIsEnabled;
    return f;
}

bool ModeloNotas::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != ColNotas) return false;
    Nota& n = m_notas[size_t(index.row())];
    const bool marcada = value.toInt() == Qt::Checked;
    const bool nueva = n.id == QLatin1String("0");
    if (!GrabaNotas(m_agenda, n.texto, n.id, marcada ? FechaNotaFinalizada() : FechaNotaAbierta(), QString())) return false;
    if (nueva) {
        CargarNotasPendientes(m_agenda, m_finalizadas);
        return true;
    }
    // The row stays where it is, ticked or not, until the next load.
    n.marcada = marcada;
    emit dataChanged(index, index);
    return true;
}

void ModeloNotas::CargarNotasPendientes(const QString& agenda, bool finalizadas) {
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
            const QVariant a = rs->Fields().Item(QStringLiteral("FECHAALARMA")).Value();
            if (!base::IsNullOrEmpty(a)) n.aviso = a.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            m_notas.push_back(std::move(n));
            rs->MoveNext();
        }
        db().CierraRecordset(rs);
    }
    if (!finalizadas) m_notas.push_back(Nota{QStringLiteral("0"), QString(), false, QString()});
    endResetModel();
}

bool ModeloNotas::EditaNota(int fila, int codigoTecla) {
    if (fila < 0 || fila >= int(m_notas.size()) || !habilitada) return false;
    if (codigoTecla != 13 && (codigoTecla < 48 || codigoTecla > 122)) return false;
    Nota& n = m_notas[size_t(fila)];
    EdicionNota e;
    if (codigoTecla == 13) {
        e.texto = n.texto;
        e.cursor = int(n.texto.size());
    } else if (n.texto.trimmed().isEmpty()) {
        e.texto = QString(QChar(codigoTecla));
        e.cursor = 1;
    }
    if (!n.aviso.trimmed().isEmpty()) {
        const QDateTime a = FechaAlarmaDeTexto(n.aviso);
        e.fecha = a.toString(QStringLiteral("dd/MM/yyyy"));
        e.hora = a.toString(QStringLiteral("HH:mm"));
    }
    const bool teniaAlarma = !n.aviso.trimmed().isEmpty();
    QString alarma;
    for (;;) {
        abreRecordatorio()(e);
        if (!e.aceptar || e.texto.isEmpty()) return false;
        alarma = e.fecha.trimmed().isEmpty() ? QString() : e.fecha + QStringLiteral(" ") + e.hora;
        if (AlarmaAceptable(alarma)) break;
        // Refused: the window opens again with what the operator typed, to be mended.
        e.aceptar = false;
        e.cursor = int(e.texto.size());
    }
    const bool nueva = n.id == QLatin1String("0");
    if (!GrabaNotas(m_agenda, e.texto, n.id, FechaNotaAbierta(), alarma, teniaAlarma && alarma.isEmpty())) return false;
    if (nueva) {
        CargarNotasPendientes(m_agenda, m_finalizadas);
    } else {
        n.texto = e.texto;
        n.aviso = alarma;
        n.marcada = false;
        emit dataChanged(index(fila, 0), index(fila, NumColumnas - 1));
    }
    return true;
}

} // namespace calendar
