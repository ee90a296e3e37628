#pragma once
// The two lists of the "Cheques" page, built without a window: the issued cheques of the company's
// own bank accounts that are neither presented nor reconciled (with the subtotal of due cheques and
// the total), and the cheques held in portfolio (due ones marked, with the total). Every cell is
// written by its column caption; the hidden "Aux_" columns carry the sort keys.
//
//   accounts::ListaCheques l = accounts::ListaEmitidos();
//   bool completo = accounts::CargaChequesEmitidos(l, hoy, accounts::AvanceConCartel());
//   l.Ordena();
#include <QAbstractTableModel>
#include <QDate>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace ModGlobal {
class CalendarioHabil;
}

namespace accounts {

enum class TipoLineaCheque { Cheque, Subtotal, Total };

// A line keeps what it shows as read; its list writes the text of each cell from it when the cell
// is shown (ListaCheques::Celda), so that a long load formats nothing the operator does not see.
struct LineaListaCheque {
    TipoLineaCheque Tipo = TipoLineaCheque::Cheque;
    bool Vencido = false; // a cheque due on or before the server's date
    QString Clave; // "A <running number>"
    QDate Vencimiento, FechaCarga, Acreditacion;
    double Importe = 0; // the cheque's amount; the sum on a subtotal or total line
    QString Cheque, Concepto, Conciliacion, Tc, Sucursal, Numero, Letra, Cuenta, DescripcionCuenta;
    // The hidden due-date key the list sorts by: "yyyymmdd"; a subtotal's nine characters, the total's twelve.
    QString ClaveVencimiento;
};

struct ListaCheques {
    QStringList Captions;
    QList<int> Anchos; // in capital X letters; 0 hides the column
    std::vector<LineaListaCheque> Lineas;
    bool Cartera = false; // the portfolio list (due cheques in red and bold)

    // The column of a caption (trimmed, without regard to case); 0 when none matches.
    int IndCol(const QString& caption) const;
    // The text of a line in a column: what the column's caption says the column holds.
    QString Celda(const LineaListaCheque& ln, int columna) const;
    QStringList Celdas(const LineaListaCheque& ln) const;
    // Sorts the lines ascending by the text of the hidden due-date key; equal keys keep their order.
    void Ordena();

private:
    // What each column holds, from its caption (found once).
    mutable std::vector<int> m_contenidos;
};

ListaCheques ListaEmitidos();
ListaCheques ListaCartera();

// The own bank accounts: the distinct chequebook accounts of v_ta_ctrl_chequeras.
QStringList ObtieneBancosPropios();

// The row about to be added, as the progress sign shows it: its values are read when asked for.
struct FilaAvance {
    virtual ~FilaAvance() = default;
    virtual QVariant Vencimiento() const = 0;
    virtual QVariant Detalle() const = 0;
};
// Called before each row is added: the row and the lines added so far. Answers false when the
// operator chose to stop the load there.
using AvanceCheques = std::function<bool(const FilaAvance& fila, int lineas)>;
// The progress sign "Cargando Datos" with its cancel button and the operator's confirmation.
// The sign is redrawn (and the window system let run) at most every 100 ms of `relojMs` (the
// workstation's monotonic clock unless given); the operator's cancel is read at every row.
// Opens the sign; the caller closes it (ui::gCartel().CartelCerrar()).
AvanceCheques AvanceConCartel(std::function<qint64()> relojMs = {});

// The accreditation date: the due date moved by the clearing hours over working days. A Null due
// date or clearing raises an error (the row cannot be placed). A load of many rows passes one
// calendar for all of them, so that the working days are read once.
QDate FechaAcreditacion(const QVariant& vencimiento, const QVariant& clearing);
QDate FechaAcreditacion(const QVariant& vencimiento, const QVariant& clearing, ModGlobal::CalendarioHabil& calendario);

// Fill the list from the database. `hoy` is the server's date, read once for the load. Errors go
// to the operator's error dialog: retry the row, go on with the next, or leave; answers false when
// the operator left (the lines so far stay). A stop asked through `avance` is no failure: the
// lines so far get their total line.
bool CargaChequesEmitidos(ListaCheques& l, const QDate& hoy, const AvanceCheques& avance);
bool CargaChequesCartera(ListaCheques& l, const QDate& hoy, const AvanceCheques& avance);

// "###,###,##0.00" right-aligned in 14 characters.
QString ImporteCheque(double importe);

class ModeloListaCheques : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void setLista(ListaCheques l);
    const ListaCheques& Lista() const { return m_lista; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ListaCheques m_lista;
};

} // namespace accounts
