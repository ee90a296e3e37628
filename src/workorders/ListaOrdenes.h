#pragma once
// The work-order list and the order-note list of the main window, without the window: the filters
// turned into one statement with bound values, the rows the list shows (texts, icons, state
// colours, amounts, repetitions, group headers) and the table model the pages put in their views.
//
//   workorders::FiltroOrdenes f;           // pending orders of every technician, TOP 500
//   f.FechaDesde = "01/03/2026";
//   workorders::ResultadoLista r = workorders::CargaOrdenes(f);
//   workorders::ModeloListaV m(workorders::ColumnasOrdenes());
//   m.Carga(std::move(r.filas));
//
// The load reads the orders once and looks up what each row needs (technician names, the state
// catalogue, current states, budget amounts) in a few set-wise queries, so that a list of tens of
// thousands of orders fills without one statement per row.
#include <QAbstractTableModel>
#include "ui/ModeloFilas.h"
#include "base/ErrorProtocol.h"
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace workorders {

// Columns of the work-order list, in creation order: 21 named ones and the spacer " ".
enum ColumnaOT {
    OT_Orden = 0,
    OT_Asunto,
    OT_Cliente,
    OT_NroMaquina,
    OT_DescMaquina,
    OT_FhCarga,
    OT_FhInicio,
    OT_FhFin,
    OT_Responsable,
    OT_Estado,
    OT_CodigoEstado,
    OT_Serie,
    OT_Importe,
    OT_PRCosto,
    OT_ImportePRC,
    OT_PRVenta,
    OT_ImportePRV,
    OT_Domicilio,
    OT_Origen,
    OT_Repeticion,
    OT_Usuario,
    OT_Espaciador,
    OT_Columnas
};
const QStringList& ColumnasOrdenes();
// The default widths in twips (the amount columns take the amounts' width instead).
const QList<int>& AnchosOrdenes();
// The five amount columns ("Importe" to "Importe PRV").
bool EsColumnaImporte(int columna);

// Columns of the order-note list.
enum ColumnaNP {
    NP_Nota = 0,
    NP_Asunto,
    NP_Cliente,
    NP_FhCarga,
    NP_FhInicio,
    NP_FhFin,
    NP_Responsable,
    NP_Estado,
    NP_Columnas
};
const QStringList& ColumnasNotasPedido();
const QList<int>& AnchosNotasPedido();

struct FuenteLista;

// One row of either list.
struct FilaLista {
    QString clave; // "  OT" + IdComprobante + " " + IdComplemento; a header: "  OT" + row number
    // The text of a column (0 = the row's own text). The texts of an order are made from the load's
    // result when first read, so that a long list shows its first rows without formatting the rest.
    const QString& Celda(int columna) const;
    mutable std::vector<QString> celdas; // by column, once made
    std::shared_ptr<const FuenteLista> fuente; // where the texts come from (none: `celdas` is complete)
    long filaFuente = -1;
    QString aplicado; // the voucher that took the order ("FC 0001...")
    QString codigoEstado; // the "Codigo Estado" text
    int icono = 1; // 1 pending, 2 invoiced, 3 finished, 4 cancelled
    bool marcada = false;
    bool cabecera = false; // a group header of a grouped work-order list
    QColor colorEstado; // valid: the first cell and the state cell bold in that colour
    bool negritaMaestra = false; // the master order of a schedule: cells 1 to 18 bold
    double importe = 0; // the amount counted in the total
};

struct ResultadoLista {
    std::vector<FilaLista> filas;
    double total = 0;
    bool cancelado = false;
};

// Work-order filters, as the page holds them.
struct FiltroOrdenes {
    QString Top; // "Top": the number of orders fetched (500 when empty or 0)
    QString FechaDesde, FechaHasta; // planned start, applied when a valid date
    QString Cliente; // account code, applied when not blank
    QString Contenido; // searched in the order and its lines, when not blank
    QString CodigoEstado; // current state code, applied after the fetch, when not blank
    bool TodosTecnicos = true; // "&Todos los tecnicos"
    QStringList Tecnicos; // codes of the ticked technicians (none ticked: no condition)
    int Opcion = 0; // 0 "&Pendientes", 1 "&Finalizadas", 2 "&Todas", 3 "Facturada&s"
    bool Agrupar = false; // "&Agrupar por Cliente / OT Origen / Fecha Inicio"
    QString CampoOrden; // a qualified date column orders the statement
    bool MuestraImportes = true; // the user's right to the amounts: without it no amount is read
    bool OcultaCliente = false; // "..." instead of the customer's name
    // Not empty: only these orders (their IdComprobante), each as the list shows it. A notice of
    // what changed reads the orders it names so, not the list.
    QStringList Solo;
};

struct SentenciaLista {
    QString sql;
    QVariantList valores;
};

// The number of orders to fetch from the "Top" text: 500 for an empty text, 0 or a text that does
// not begin with a number; the leading number otherwise ("12abc" -> 12). -1 for a negative or
// fractional number, which the page refuses with a message.
int TopDeTexto(const QString& texto);
// A filter date typed day first; an invalid value when the text is no date.
QDateTime FechaFiltro(const QString& texto);
// The sort field orders the statement (a qualified date column of V_MV_CPTE).
bool EsCampoOrdenFecha(const QString& campoOrden);

SentenciaLista ArmaSentenciaOrdenes(const FiltroOrdenes& f);
// Reads the orders and builds the rows. `progreso` is called at the progress points and answers
// true when the operator cancelled: the load ends there with the rows built so far. A refused
// read goes to `alFallar`: Retry reads again, Next passes it over (a passed-over list read leaves
// the list empty, a passed-over look-up leaves its names or states blank) and Leave ends the load
// with no rows and `cancelado` set. Without a handler a refused read raises ordenes::FalloSql.
ResultadoLista CargaOrdenes(const FiltroOrdenes& f, const std::function<bool()>& progreso = {},
                            const base::ErrorHandler& alFallar = {});
// The grouped list's repetition text of a schedule row (Null fields as empty text).
QString TextoRepeticion(const QVariant& repeticiones, const QVariant& totalRepeticiones, const QVariant& cada,
                        const QVariant& frecuencia);

// Order-note filters.
struct FiltroNotasPedido {
    bool TodosVendedores = true; // "&Todos los vendedores"
    QStringList Vendedores; // codes of the ticked sellers
    int Opcion = 0; // 0 "&Pendientes", 1 "&Finalizadas", 2 "Facturada&s", 3 "&Todas"
    QString CampoOrden;
};
SentenciaLista ArmaSentenciaNotasPedido(const FiltroNotasPedido& f);
// The same for the order notes, under the same rules for a refused read.
ResultadoLista CargaNotasPedido(const FiltroNotasPedido& f, const std::function<bool()>& progreso = {},
                                const base::ErrorHandler& alFallar = {});

// The total label's text: "Total: " and the amount in the program's money form ("$ 1.234,50", the
// regional marks), right-aligned in 15 characters.
QString TextoTotal(double total);

// The parts of a row key.
struct ClaveOrden {
    QString TC; // blanks removed
    QString Sucursal, Numero, Letra;
    QString IdComprobante; // 13 characters
    QString IdComplemento; // blanks removed
    bool valida = false; // an order's key (a group header's key is not)
};
ClaveOrden PartesClave(const QString& clave);

// The list model: one row per FilaLista, the check mark and the state icon in column 0, bold and
// coloured cells as the rows say. Sorting (by a column's text) reorders the rows in place, within
// each group of a grouped list; the selection follows its rows.
class ModeloListaV : public ui::ModeloFilas<FilaLista> {
    Q_OBJECT
public:
    explicit ModeloListaV(QStringList columnas, QObject* parent = nullptr);

    void Carga(std::vector<FilaLista> filas);
    void Limpia();
    // The row takes what `nueva` shows, keeping its tick; its cells are repainted.
    void Reemplaza(int fila, FilaLista nueva);
    QString Clave(int fila) const { return m_filas[size_t(fila)].clave; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The small picture of a state (1 to 4).
    static QPixmap Icono(int estado);

protected:
    // A grouped list sorts under each customer's header: an order never moves to another's group.
    bool esCabecera(const FilaLista& f) const override { return f.cabecera; }
};

} // namespace workorders
