#pragma once
// The news records of MV_AGENDANOVEDADES: the page's list, the numbering per business unit, the
// loading and saving of one record with its memo to the assigned user, the maintained unit and
// the follow-up with its calendar entry, and the conversion of a record into a task. None of it
// needs a window: the page and the editor call these and show what they answer.
//
// Every value reaches the database bound; dates are stored and compared as dates. A save runs in
// one transaction of the company connection: the record (its number claimed inside the
// transaction), the memo, the maintained unit's hours and dates and, when asked, the follow-up
// record with its own memo and its calendar entry. Any failure undoes all of it.
#include "base/Cargados.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>

namespace news {

// The priorities' words, 1 to 4.
QString PalabraPrioridad(int prioridad);

// ---- the page's list ----
// A column the operator sorted the list by (the list's column index) and which way.
struct OrdenColumna {
    int Columna = 0;
    bool Descendente = false;
    bool operator==(const OrdenColumna&) const = default;
};

struct FiltroNovedades {
    QString FechaDesde, FechaHasta, Cuenta, IdTarea; // the filter fields as typed
    std::array<bool, 4> Prioridades{}; // "Alta", "Intermedia", "Baja", "Finalizado"
    QString Usuario; // the application user whose news are listed
    QDate Hoy; // the workstation's date: an empty date field stands for it
    // The columns the list is sorted by, the last one clicked first, each keeping the order of the
    // ones before it among its equal rows; empty: by date, then ID. Only a statement that
    // OrdenaLaSentencia allows sorts by them, a page at a time where OrdenPorIndice allows it.
    QList<OrdenColumna> Orden;
};

struct FilaNovedad {
    QString ID;
    int Prioridad = 0; // 0 when the record has none
    QDateTime FechaHora;
    QVariant FechaHoraLeida; // the date as the statement gave it (where the next page starts)
    QVariantList Claves; // the sort's keys as the statement gave them, one per column of the filter's Orden
    QString Para, NombreCuenta, NombreTarea, Detalle, De, Numero, CodigoEstado, NombreEstado;
    // The ten column texts of the list, in column order (the first is 100 blanks and the priority).
    QStringList Textos() const;
    // This row comes before `otra` in the statement's order (by date, then ID).
    bool Antes(const FilaNovedad& otra) const;
};

// The rows a page of the news list reads at a time: a screen and more.
inline constexpr int kFilasPorLectura = 200;

// The news the user may see (addressed to the user, written by the user, or addressed to nobody)
// within the filter, oldest first: one statement with its names joined, so each name is looked up
// once for each row read. `filas` > 0 reads at most that many, and `despues` (the last row read)
// the ones that follow it: a long list is read a page at a time, each page starting where the last
// one ended. Raises base::VbError.
QList<FilaNovedad> ConsultaNovedades(const FiltroNovedades& f, int filas = 0, const FilaNovedad* despues = nullptr);
// Whether the list's statement sorts by the operator's columns: on the embedded engine, which compares
// the texts as the list does. SQL Server's collations order texts their own way (blanks at the end,
// letters by language), so there the list reads every row and sorts them itself.
bool OrdenaLaSentencia();
// Whether a page of the list in that order is read through an index that the engine walks and
// leaves at the page's last row (the first column's kept key or the date, the rows equal in it few
// or in the date's order). Any other order is sorted by the page itself once every row is read.
bool OrdenPorIndice(const QList<OrdenColumna>& orden);
// Writes the sort keys of the news rows that lack them (written by a program that does not keep them,
// or changed since). Raises nothing: rows without keys are still listed in their place.
void CompletaClavesOrden();
// The records of those IDs among the filter's, read again through the list's own statement: a
// record missing from the answer is not (or no longer) one of the list's.
QList<FilaNovedad> ReleeNovedades(const FiltroNovedades& f, const QStringList& ids);
// The first visit's "FechaDesde": the date of the oldest record whose priority is not 4, else today.
QDate FechaDesdePrimeraVisita(const QDate& hoy);

// A day-first date typed in a field ("d/m/yy", "dd/mm/yyyy"); invalid for anything else.
QDate FechaDeTexto(const QString& texto);
// A time typed in a field ("hh:mm" or "hh:mm:ss"); an empty text is midnight; invalid otherwise.
std::optional<QTime> HoraDeTexto(const QString& texto);

// ---- checks of single fields ----
// The description of a task enabled for news (its code brought to width 4); nullopt when there is
// no such task or it is not enabled for news.
std::optional<QString> DescripcionTareaNovedad(const QString& codigo);
// The description of a state (code brought to width 4); nullopt when there is none.
std::optional<QString> DescripcionEstado(const QString& codigo);
// The account of a maintained unit; nullopt when there is no such unit.
std::optional<QString> CuentaDeMantenimiento(const QString& codigo);
// The first maintained unit of an account ("" when it has none).
QString PrimerMantenimientoDeCuenta(const QString& cuenta);
// The account's name when MA_CUENTAS has it by its code or its optional code; the code receives
// the account's stored code.
std::optional<QString> BuscaCuenta(QString& codigo);

// ---- numbering ----
// The business unit the records are numbered in: the user's, "   1" when empty.
QString UnidadNegocio();
// The next number of the user's business unit as text ("1" for a unit without records). What the
// editor shows before saving; the save claims the number again inside its transaction.
QString UltimoEvento();

// ---- one record ----
struct Mantenimiento {
    QString HsActuales, HsMantenimiento, HsSemanales, FhUltimoMantenimiento, FhProximoMantenimiento, HsMantenimientoEsp,
        FhUltimoMantenimientoEsp, FhProximoMantenimientoEsp;
};

struct Novedad {
    QString ID = QStringLiteral("0"); // "0" for a new record
    QString Fecha, Hora; // as in the editor's fields
    QString Numero;
    QString Cuenta, IdTarea, Detalle, CodigoEstado;
    QString Para; // the assigned user ("" nobody)
    int OpcionPrioridad = 2; // the chosen option: 1 to 3, 4 the hidden "Finalizado"
    QString Inicio, Fin, Tiempo; // the stopwatch's captions
    QString CodigoMant; // the maintained unit ("" none)
    Mantenimiento Unidad; // the block's fields
    QString ConceptoNuevo, FechaNueva, HoraNueva; // the follow-up ("Agendar:")
};

// Loads the record of that ID (stopwatch times as "hh:mm:ss"; the maintained unit's current
// values when it names one). Answers false when there is no such record. Raises base::VbError.
bool CargarNovedad(const QString& id, Novedad& n);
// The unit's hours and dates, when the unit exists.
bool LeeMantenimiento(const QString& codigo, Mantenimiento& m, QString* cuenta = nullptr);

struct ResultadoGrabacion {
    bool Grabada = false; // the transaction committed
    QString Mensaje; // why not (for the operator), empty when saved
    QString Titulo; // the message's title
    int Icono = 0; // the message's icon flag
    QString ID; // the saved record's ID
    QString Numero; // its number (claimed in the transaction for a new record)
    QString NumeroSeguimiento; // the follow-up's number, when one was written
};
// The record's values by field name ("Fecha", "Detalle", "Prioridad", "HsActuales", ...), as the
// editor compares what it shows with what it loaded.
base::Cargados::Valores Valores(const Novedad& n);
// The values named (as Valores gives them) put into the record.
void PonValores(Novedad& n, const base::Cargados::Valores& v);
// The fields of the maintained unit among them.
const QStringList& CamposUnidad();

// Saves the record: insert for ID "0" (or an ID that is not stored), update otherwise, with the
// memo to the assigned user, the maintained unit's values and the follow-up. Refusals and
// failures write nothing and answer why. With `cambiados` (fields in capitals, as
// base::Cargados::Cambiados gives them) an update writes only the columns of those fields and the
// unit only its fields among them: every other column keeps what is stored, whatever another
// editor or workstation stored since the load. Without it everything is written. With
// `cuentaComprobada` the caller has just found the record's account as the record names it (the
// editor checks it before it saves), and it is not looked for again.
ResultadoGrabacion GrabaNovedad(const Novedad& n, bool ObligatorioMantenimiento = false,
                                const QSet<QString>* cambiados = nullptr, bool cuentaComprobada = false);

// The memo text of a detail: whole up to 255 characters, else its first 240 and " ...".
QString TextoMemo(const QString& detalle);

// ---- conversion into a task ----
// What the task-entry panel receives from a news record.
struct TareaDesdeNovedad {
    QString Fecha; // "dd/mm/yyyy"
    QString Cuenta, IdTarea, Descripcion, IdTecnico, Detalle, TiempoEstimado;
    int Prioridad = 0; // 1 "Alta" .. 4 "Finalizada"; another value leaves the panel's choice
};
// The task-entry panel's steps, installed by the program (the task library lives beside this one):
// Preparar clears the panel and prepares a new task on the placeholder work order, answering false
// when it refused (it has told the operator why); Grabar fills the panel and saves the task,
// running `reclamo` inside the task's transaction before it commits (it deletes the news row and
// raises base::VbError when this conversion did not delete it, which must undo the save), and
// answers true only when the task was stored.
struct EnlaceTareas {
    std::function<bool()> Preparar;
    std::function<bool(const TareaDesdeNovedad&, const std::function<void()>& reclamo)> Grabar;
};
void setEnlaceTareas(EnlaceTareas enlace);

enum class Conversion {
    Convertida,
    SinEnlace,
    NoPreparada,
    NoEncontrada, // the row is gone (converted or deleted): the operator is told, the panel untouched
    SinUsuario,
    SinTecnico,
    NoGrabada,
    YaConvertida, // another workstation took the row while this task was being saved: nothing stored
    Cambiada // another workstation saved the row after it was read: nothing stored, the operator told
};
// Turns the record into a task: the record is read and checked before the task panel is touched,
// and the task and the record's deletion are stored together or not at all, the record read again
// inside that transaction: a record changed since the first read is refused rather than deleted.
Conversion ConvertirEnTarea(const QString& id);

// ---- maintenance visit calculator ----
// Estimates the next ordinary and complete visits from the block's fields (read as they stand);
// writes the estimated dates into m and tells the operator what is missing.
void CalculaVisita(Mantenimiento& m);

} // namespace news
