#pragma once
// The task list of the "Tareas" page without its window: the filters turned into statements with
// bound values, the rows (planned tasks and worked hours, each carrying its kind), the summary grid
// beside the list, the priority change, the row actions routed to the table of the row's kind, the
// waybill's parameter file and the export of tasks to an iCalendar file.
//
//   tasks::FiltroTareas f;                 // pending planned tasks, every technician, TOP 500
//   f.Cliente = "100234";
//   tasks::ResultadoTareas r = tasks::CargaTareas(f, ModGlobal::FechaServidor());
//   tasks::ModeloListaTareas m;
//   m.Carga(std::move(r.filas), false);
//
// The load reads each statement once and looks up what the rows need (technician names, the state
// catalogue, the current states, the orders' worked hours) in a few set-wise queries; the texts of
// a row are made when the row is first shown, so a list of 100,000 rows paints its first rows
// without formatting the rest.
#include "tasks/Grabacion.h"
#include "ui/ModeloFilas.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class QPrinter;

namespace tasks {

// Columns of the list, in creation order (the cell of a column is its index).
enum ColumnaTarea {
    CT_Prioridad = 0,
    CT_Orden,
    CT_Inicio,
    CT_Fin,
    CT_Tarea,
    CT_Descripcion,
    CT_Adicional,
    CT_Responsable,
    CT_Cliente,
    CT_Proyecto,
    CT_ID,
    CT_Usuario,
    CT_FhPres,
    CT_FhEmision,
    CT_NroExp,
    CT_FhEntrega,
    CT_Matricula,
    CT_Estado,
    CT_Factura,
    CT_Atraso,
    CT_Columnas
};

// The views of the option array OptTareas.
enum VistaTareas { VT_Pendientes = 0, VT_Finalizadas = 1, VT_Realizadas = 2, VT_FinalizadasYPendientes = 3 };

// Captions of the planned-task layout (worked hours: "Fh.Inicio" and "Fh. Fin" for 3 and 4); the
// plate column takes the plate label's caption, trimmed.
QStringList ColumnasTareas(bool realizadas, const QString& captionMatricula);
// The key a column's width and position are saved under ("Prioridad" for the first one, the
// planned-task captions for 3 and 4 in both layouts).
QString ClaveColumnaTareas(int columna, const QString& captionMatricula);
int AnchoColumnaTareas(int columna, bool realizadas); // twips
// The columns a task's row shows in bold (the order, its start, the task, its texts and people):
// their design widths allow for the bold font.
bool ColumnaEnNegrita(int columna);
int PosicionColumnaTareas(int columna); // from 1 ("Atraso" 19)

// The page's filters, as its controls hold them.
struct FiltroTareas {
    bool Alta = false, Intermedia = false, Baja = false, Otras = false; // the priority boxes
    int Opcion = VT_Pendientes;
    bool TodosTecnicos = true; // "&Todos los tecnicos"
    QStringList Tecnicos; // codes of the ticked technicians
    QString FechaDesde, FechaHasta; // the period control's texts (day first, no time)
    QString Cliente, Tarea, Matricula; // as typed
    QString Top; // rows per statement (500 when empty, 0 or not a number)
    QString CampoOrden; // the window's sort field
    bool operator==(const FiltroTareas&) const = default;
};

// The priority codes of the IN list: the ticked boxes, or 0 to 4 when none is ticked.
QStringList ListaPrioridades(const FiltroTareas& f);
int TopTareas(const QString& top);
// The sort field as the view accepts it ("" for no server order): the planned start and end
// columns in the planned views, their worked-hours columns in the worked-hours view.
QString OrdenServidor(const FiltroTareas& f);

struct SentenciaTareas {
    QString sql;
    QVariantList valores;
};
// The statement of the view; `pendientes` is the second statement of the finished-and-pending view
// (pending tasks of any date, by real end, planned start and order).
SentenciaTareas ArmaSentenciaTareas(const FiltroTareas& f, bool pendientes = false);

struct FuenteTareas;

// One row of the list.
struct FilaTarea {
    TipoFila tipo = TipoFila::Tarea; // the table the row's ID belongs to
    bool horasOrden = false; // a worked-hours row shown under its order's task (cyan)
    QString clave; // type right-aligned in four, the 13-character order, a blank, the ID
    QString id;
    // The order as the database compares it (trimmed, upper case); a load gives every row of one
    // order the same text.
    const QString& ClaveOrden() const;
    mutable QString claveOrden;
    int prioridad = 2; // the small picture (2 when the priority is empty)
    bool marcada = false;
    const QString& Celda(int columna) const;
    QColor ColorEstado() const; // valid: the state cell bold in that colour
    mutable std::vector<QString> celdas; // by column, once made
    mutable QColor colorEstado;
    mutable bool estadoPendiente = false; // the state is not read yet (the model reads it soon)
    std::shared_ptr<const FuenteTareas> fuente;
    long filaFuente = -1;
    long filaPadre = -1; // a worked-hours row under a task: the task's row of the statement
};

struct HorasPorLeer;

// What a notice of what changed named of the records the list may show.
struct FilasNombradas {
    QStringList tareas;  // planned task lines, by ID
    QStringList diarios; // worked-hours rows, by ID
    QStringList ordenes; // orders, by IdComprobante: every line of them and their worked hours
};

// What ModeloListaTareas::ReleeFilas did.
struct Relectura {
    // The rows named show as stored, each where a reload would show it. False: only a reload shows
    // the list as it should (a row that now belongs and was not listed, a row that left a full list
    // or moved in the server's order, the finished-and-pending view); nothing was changed then.
    bool hecha = false;
    // Nothing the summary grid counts changed in the rows read (planned views, every record named
    // was listed before and after).
    bool resumenIgual = false;
    int filas = 0; // the statement's rows
};

struct ResultadoTareas {
    std::vector<FilaTarea> filas;
    bool cancelado = false; // the operator cancelled on the progress sign
    // A load that read the worked hours of its first rows only: the rest, for
    // ModeloListaTareas::CompletaHoras once the list is painted.
    std::shared_ptr<HorasPorLeer> horasPorLeer;
};

// Reads the view's rows. `ahora` is the server's date and time (the delay column); `progreso` is
// called at the progress points and answers true once the operator cancelled: the load ends there
// with the rows read so far. Raises base::VbError when a statement is refused.
// Each order's worked hours show below its first listed task. With `horasPrimerasFilas` at 0 or more,
// only those of the orders of that many first rows are read now; the rest are left in horasPorLeer.
ResultadoTareas CargaTareas(const FiltroTareas& f, const QDateTime& ahora, const std::function<bool()>& progreso = {},
                            int horasPrimerasFilas = -1);
// The rows a long list shows complete before its first paint.
constexpr int kFilasPrimeraVista = 200;
// The pending rows that follow the finished ones in the finished-and-pending view.
ResultadoTareas CargaPendientes(const FiltroTareas& f, const QDateTime& ahora, const std::function<bool()>& progreso = {});

// The list model: one row per FilaTarea; column 0 holds the check mark, the priority picture, the
// key (Qt::UserRole) and the kind ("D" for worked hours, Qt::UserRole + 1).
class ModeloListaTareas : public ui::ModeloFilas<FilaTarea> {
    Q_OBJECT
public:
    explicit ModeloListaTareas(QObject* parent = nullptr);

    void setColumnas(const QStringList& columnas);
    void Carga(std::vector<FilaTarea> filas, bool realizadas);
    void Agrega(std::vector<FilaTarea> filas);
    // Reads the worked hours a load left for later and places them below each order's first task of
    // that load; the marks, the states read, the selection and the rows on screen stay. Raises
    // base::VbError when the statement is refused.
    void CompletaHoras(HorasPorLeer& horas);
    // Reads again only the rows a change named, under the list's filter `f`: every listed line of
    // the orders named and of the orders of the lines and worked hours named, with those orders'
    // worked hours, in one statement and one for their hours. Each row keeps its place, its mark
    // and its selection; a row that no longer belongs goes. `pendientes` are the worked hours the
    // last load has not placed yet (those of the orders read here are placed here). Raises
    // base::VbError when a statement is refused.
    Relectura ReleeFilas(const FiltroTareas& f, const QDateTime& ahora, const FilasNombradas& n,
                         HorasPorLeer* pendientes);
    // States recorded for the orders `ordenes` (capitals) and nothing else of them changed: their
    // listed lines show their current state, read in one statement; no row moves. Raises
    // base::VbError when the statement is refused (the rows show what they showed).
    void ReleeEstados(const QSet<QString>& ordenes);
    void Limpia();
    bool Realizadas() const { return m_realizadas; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The small picture of a priority (1 to 4; anything else the plain one).
    static QPixmap Icono(int prioridad);
    // Reads the states of every row that still lacks them (before sorting or exporting).
    void CompletaEstados();

private:
    void leePendientes();
    void pide(int fila) const;
    // The columns a row read again shows differently from the row listed, first and last (-1, -1
    // when it shows the same).
    std::pair<int, int> ColumnasDistintas(const FilaTarea& antes, const FilaTarea& ahora) const;
    mutable QSet<int> m_pendientes; // rows shown without their state, read by the next turn of the loop
    bool m_realizadas = false;
    // The rows of the list shown before, let go on the next turn of the event loop so that a new
    // list is painted without waiting for a hundred thousand rows to be freed.
    std::vector<FilaTarea> m_anteriores;
};

// ---- summary grid ----
struct FilaResumen {
    QString c0, c1, c2;
    bool cabecera = false; // a section's header (white bold on the header colour)
    QColor fondo = QColor(255, 255, 255);
    bool conClave = false; // column 2 is a key the double-click reads (task, customer, technician)
};
// The sections "TRABAJADO HOY", "RESUMEN ESTADOS SEGUN FILTROS", "PENDIENTES P/TAREA",
// "RESUMEN PENDIENTES P/CLIENTE" and "PENDIENTES P/TECNICO" under the period and technicians of
// the filter; `ahora` is the server's date and time. Raises base::VbError when a statement fails.
std::vector<FilaResumen> ArmaResumen(const FiltroTareas& f, const QDateTime& ahora);

// What a double-click on a summary row asks of the page.
struct PedidoResumen {
    enum Tipo { Nada, Cliente, Tarea, Tecnico } tipo = Nada;
    QString valor; // the account, the task code or the technician code
    QChar marca; // "P": select "Pendientes"; "F": "Finalizadas"
};
PedidoResumen InterpretaResumen(const FilaResumen& fila);

// ---- actions on a row ----
struct FilaElegida {
    QString clave;
    TipoFila tipo = TipoFila::Tarea;
    QString id, tarea, descripcion, adicional;
    QString TC() const { return clave.mid(0, 4); }
    QString Orden() const { return clave.mid(4, 13); }
};

// The priority options of the panel: the loaded row's priority in its own table (1 to 4). Answers
// whether a change was attempted (the list is then reloaded); nothing for an empty panel or the
// priority already loaded.
bool ActualizaPrioridadTarea(PanelTareas& p, int prioridad);
// "&Finalizar Tarea (Completada)" with the operator's answer to the date question. True when the
// task was finished and its state movement written (the list is then reloaded): its end, its
// worked-hours row and its movement, all with the date confirmed, are one transaction; a refusal
// or a failure stores nothing and is told in one message.
bool FinalizarTareaFila(const FilaElegida& fila, const QString& respuesta);
// What "Finalizar Seleccionadas" did with the ticked task lines, each named as the operator finds
// it in the list ("O.T. 0001-00000012-X tarea 3 (ID 41)").
struct FinalizacionMarcadas {
    int marcadas = 0; // ticked task lines
    QStringList finalizadas; // finished now
    QStringList yaFinalizadas; // found finished before (by another workstation)
    QStringList omitidas; // refused or failed, nothing stored: "<line>: <reason>"
    QStringList sinIntentar; // not tried once the action ended (the line it ended on first)
    QString corte; // why the action ended before the last line ("" when it did not)
    bool completa() const { return omitidas.isEmpty() && sinIntentar.isEmpty(); }
};
// "Finalizar Seleccionadas": finishes each ticked task line of the list, first to last (worked-hours
// rows are no lines and are passed over), and records the finishing as that line's own state
// movement, so the list and the panel show the line finished. Each line is one transaction: its
// end, its worked-hours row and its movement are stored together or not at all. A line refused
// (data its task demands) is passed over and named; the first lock of another workstation held
// past the time-out ends the action, and the lines from it on are named as not tried.
FinalizacionMarcadas FinalizarMarcadas(const QAbstractItemModel* lista);
// What the operator is told after it, in one message: "Tareas finalizadas: 2 de 4; omitidas: 1;
// sin intentar: 1." followed by the lines of each kind (the omitted ones with their reasons).
QString TextoFinalizadas(const FinalizacionMarcadas& r);
// "Cambiar &Técnico" with the code chosen ("" cancelled): the row's own table. True when written; a
// row no longer stored is told and answers false.
bool CambiaTecnicoFila(const FilaElegida& fila, const QString& codigo);
// The order of the row may take another task ("&Insertar Tarea"); the refusals are told.
bool OrdenAdmiteTareas(const FilaElegida& fila);
// The table whose additional text the row's description editor writes.
QString TablaAdicional(TipoFila tipo);

// ---- printing and exports ----
// Prints the row's work order restricted to its task through the voucher printing (errors are
// passed over).
void ImprimirOrdenFila(const QString& clave, const QString& tarea);
// The task loaded in the panel as rich text with its header (row key for the first line).
void ImprimirTarea(PanelTareas& p, const QString& clave, QPrinter* impresora = nullptr);
// The waybill's parameter file "rpts_personalizados/CPORTESERV.SQL" below `carpeta`: the IDs of the
// planned-task rows given, validated as whole numbers, one per line. A missing file is told; false
// then or when it cannot be written.
bool EscribeParametrosCPorte(const QString& carpeta, const QStringList& ids, QString* ruta = nullptr);
// The ticked rows as VTODO items of an iCalendar file written to `archivo` (summary the
// description, body the additional text, start the planned start), then told to the operator.
// Answers the number of tasks written.
int ExportarTareasOutlook(const ModeloListaTareas& m, const QString& archivo, const std::function<bool()>& cancelado = {});

} // namespace tasks
