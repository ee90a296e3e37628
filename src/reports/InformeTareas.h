#pragma once
// The task-time report ("Informe de Tareas"): the time worked on work orders, from the work
// diaries, for a period and optionally chosen technicians and one customer. Five report types
// (per customer, customer and day, technician and day, technician and customer, and a customer
// list with period figures) fill a grouped result grid with subtotals and a grand total; the same
// filter loads the pie chart's data; a detail row lists the diary rows behind it; the grid goes to
// Excel. The logic runs without windows: QzInformeTareas only shows it.
//
// Every value the operator chose (period, customer, technicians) reaches SQL bound; dates are
// bound as dates. Counts and minutes are summed in 64 bits.
#include <QAbstractTableModel>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <vector>

class QPagedPaintDevice;

namespace office {
struct XlsxExportResult;
}

namespace reports {

// The report types, numbered as the option buttons OptTipo.
enum class TipoInforme { ClienteDia = 0, TecnicoDia = 1, TecnicoCliente = 2, ClientePeriodo = 3, Cliente = 4 };
// "CD" (Cliente and Cliente/Día), "TD", "TC" or "CP".
QString CodigoInforme(TipoInforme tipo);

enum class OrdenGrafico { Alfabetico, Ascendiente, Descendiente };

struct FiltroInforme {
    TipoInforme tipo = TipoInforme::Cliente;
    QDate desde; // empty: from 1 January 2000
    QDate hasta; // empty: up to 1 January 2200
    QString cuenta; // customer code; blank: every customer
    bool todosTecnicos = false; // "Todos los técnicos": no technician condition
    QStringList tecnicos; // the codes of the selected technicians
    bool porCantidad = false; // chart measure "Cantidad " (diary rows) instead of "Tiempo" (minutes)
};

struct Sentencia {
    QString sql;
    QVariantList valores;
};

// The filter of period, customer and technicians (" WHERE ..."), as the queries and the chart use it.
Sentencia ArmaWhere(const FiltroInforme& f);
// The query of the report type.
Sentencia ArmaConsulta(const FiltroInforme& f);
// The chart's query: one row per key ("CUENTA"), the measure ("CANTIDAD") and the key's names.
Sentencia ArmaConsultaGrafico(const FiltroInforme& f);

// Whole hours and remaining minutes in two digits, "9:05" for 8 hours and 65 minutes.
QString ObtieneHsMIn(qint64 horas, qint64 minutos);
// A time of minutes in the same form ("7:05" for 425 minutes): header lines, detail lines and the
// grand total all read alike.
QString TiempoGrupo(qint64 minutos);

// The result grid: columns 0 to 5, the first row always empty (the grid's caption row is the
// header), then groups (header line, detail lines, a blank line) and the grand total line.
class ModeloInforme : public QAbstractTableModel {
public:
    enum TipoFila { Vacia, Cabecera, Detalle, Total };
    // Roles carrying a detail line's report code, key and selected value (date or customer) apart.
    enum Roles { CodigoRole = Qt::UserRole + 1, ClaveRole, SeleccionRole, MinutosRole };
    struct Fila {
        TipoFila tipo = Vacia;
        std::array<QString, 6> celdas;
        QString codigo; // detail: the report code
        QString clave; // detail: customer code ("CD") or technician code ("TD", "TC")
        QString seleccion; // detail: the day "dd/mm/yyyy" ("CD", "TD") or the customer ("TC")
        QDate fecha; // detail of "CD"/"TD": the day
        qint64 minutos = 0;
        qint64 cantidad = 0;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const std::vector<Fila>& filas() const { return m_filas; }
    void reemplaza(std::vector<Fila> filas, QStringList titulos);
    // A new content written over the old one in place: the rows' room of the last report (a year
    // per customer and day fills some 100,000 lines) is kept rather than given back and asked for
    // again. The model is in reset while the load lives (views read nothing from it meanwhile);
    // its rows start empty.
    class Carga {
    public:
        explicit Carga(ModeloInforme& m);
        ~Carga();
        Carga(const Carga&) = delete;
        Carga& operator=(const Carga&) = delete;
        std::vector<Fila>& filas() { return m_.m_filas; }
        QStringList titulos;

    private:
        ModeloInforme& m_;
    };
    // The click on the first row: every row sorted by the column, numbers as numbers, dates as
    // dates, other texts as texts.
    void Ordena(int columna, bool ascendente);
    // Widths of the columns in twips (column 5 hidden).
    static std::array<int, 6> Anchos() { return {50, 2200, 4500, 2000, 2000, 0}; }

    qint64 totalMinutos = 0;
    qint64 totalCantidad = 0;

private:
    std::vector<Fila> m_filas;
    QStringList m_titulos;
};

// The detail grid: the diary rows behind a detail line.
class ModeloDetalle : public QAbstractTableModel {
public:
    struct Fila {
        std::array<QString, 8> celdas;
    };
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    const std::vector<Fila>& filas() const { return m_filas; }
    void reemplaza(std::vector<Fila> filas);
    // Widths in twips (column 7 hidden). The time ("12:30") needs less than the other columns: so
    // the detail fits its place on a 1280 x 800 screen, its name and task columns sharing the rest.
    static std::array<int, 8> Anchos() { return {10, 1400, 3700, 2100, 3500, 2300, 800, 0}; }

private:
    std::vector<Fila> m_filas;
};

// One slice of the pie: the whole key (never cut), its measure, its share and its legend text.
struct ItemGrafico {
    QString clave;
    qint64 monto = 0;
    double porcentaje = 0;
    QString texto; // in capitals
};

class InformeTareas {
public:
    ModeloInforme& grilla() { return m_grilla; }
    ModeloDetalle& detalle() { return m_detalle; }
    const std::vector<ItemGrafico>& grafico() const { return m_grafico; }
    const FiltroInforme& filtro() const { return m_filtro; }

    // "&Buscar >>": the detail grid is emptied, the report is built and the chart loaded (a
    // "Cliente/periodo" report leaves the chart as it was). False when the query failed.
    bool Buscar(const FiltroInforme& f);
    // The chart data of the filter's report code ("CD", "TD", "TC"); other codes leave them.
    bool CargarGrafico(const FiltroInforme& f);
    // The chart order ("Ordenar Gráfico").
    void OrdenaGrafico(OrdenGrafico orden);
    OrdenGrafico ordenGrafico() const { return m_orden; }
    // The double-click on a result row: the diary rows behind a detail line; header, blank and
    // total rows leave the detail as it was. `cuentaFiltro` is the customer field.
    bool CargarDetalle(int fila, const QString& cuentaFiltro);
    // Nothing of the last report: the grids and the chart data empty, the filter as before any
    // search (a change of user leaves nothing read for the user who left).
    void Vaciar();
    // The result grid into a workbook: the grid's captions of columns 1 to 4 in the first row
    // ("Fecha", "Descripcion", "Tiempo", "Cantidad" before any report), then the grid's rows from
    // the second row on: codes and dates as text, times as h:mm text, counts as numbers.
    office::XlsxExportResult Exportar(const QString& archivo) const;

private:
    ModeloInforme m_grilla;
    ModeloDetalle m_detalle;
    std::vector<ItemGrafico> m_grafico;
    FiltroInforme m_filtro;
    OrdenGrafico m_orden = OrdenGrafico::Alfabetico;
};

} // namespace reports
