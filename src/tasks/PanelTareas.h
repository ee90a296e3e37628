#pragma once
// The task-entry panel of the "Tareas" page as data: its entry fields addressed by the data field
// each is bound to, the captions and flags the checks set, the observations document, the
// quick-entry grids and the panel state the load, the save and the delete share. The window
// (FrmCargaTareas) shows it and writes the operator's typing into it; everything that checks,
// loads or saves works on this object, so it runs and is tested without a window.
//
//   tasks::PanelTareas p;
//   p.setTexto("IdTarea", "1");
//   tasks::Campo_Valida(p, "IdTarea");   // fills Descripcion, TiempoEstimado, ...
//   p.HayError;                          // the outcome
#include "base/Cargados.h"

#include <QColor>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QTextDocument;

namespace tasks {

// One entry field (an element of the window's txtFields array).
struct Campo {
    QString DataField;
    QString Tag; // names the table of its look-up (F5)
    int Indice = 0; // its index in txtFields
    int MaxLength = 0; // 0: no limit
    QString Texto;
    bool Habilitado = true;
    bool Visible = true;
};

// A row of a quick-entry grid: the cell text (name, blanks, code) and its background.
struct ItemRapido {
    QString Texto;
    QColor Fondo = QColor(255, 255, 255);
};

// Which array a field belongs to: the panel's and the other pages' filters (txtFields), or the
// "Novedades" filters (txtFieldsNov). Any other control is accepted untouched by the checks.
enum class Matriz { txtFields, txtFieldsNov, Otra };

class PanelTareas : public QObject {
    Q_OBJECT
public:
    explicit PanelTareas(QObject* parent = nullptr);
    ~PanelTareas() override;

    // ---- fields ----
    // The field bound to the data field (case ignored), or null.
    Campo* campo(const QString& dataField, Matriz m = Matriz::txtFields);
    const Campo* campo(const QString& dataField, Matriz m = Matriz::txtFields) const;
    QString texto(const QString& dataField, Matriz m = Matriz::txtFields) const;
    // Writes the text (cut to the field's length) and runs the array's change handling.
    void setTexto(const QString& dataField, const QString& t, Matriz m = Matriz::txtFields);
    void setHabilitado(const QString& dataField, bool on);
    // All fields of an array in index order.
    QVector<Campo>& campos(Matriz m = Matriz::txtFields) { return m == Matriz::txtFieldsNov ? m_nov : m_campos; }
    const QVector<Campo>& campos(Matriz m = Matriz::txtFields) const { return m == Matriz::txtFieldsNov ? m_nov : m_campos; }

    // ---- captions and signs ----
    QString lblCliente = QStringLiteral("...");
    QString lblTecnico = QStringLiteral("...");
    QString lblEstado; // state caption
    QColor lblEstadoFondo = QColor(255, 255, 255);
    bool Timer1 = false; // the running-task sign blinks
    bool lblTareaIn = false; // "TAREA INICIADA" shown
    QString lblCuenta = QStringLiteral("..."), lbltarea = QStringLiteral("..."); // "Novedades" filters
    bool frmDatosAdic = false; // the extra-date frame is shown
    bool BorrarHabilitado = false; // toolbar "Borrar" (starts disabled)
    bool ConsultarHabilitado = true; // toolbar "Consultar"
    // Priority options: 1 "Alta", 2 "Intermedia", 3 "Baja", 4 "Otras"; 0 none chosen.
    int Prioridad = 0;
    // The observations box (rtxtFields) and the quick-entry one (RichTextBox1).
    QTextDocument* rtxtFields() const { return m_obs; }
    QTextDocument* RichTextBox1() const { return m_obsRapida; }
    // The worked-hours marker: the observations box's back colour is cyan while the panel holds
    // worked hours (a V_MV_DIARIOS row), white for a planned task.
    bool MarcaDiario = false;
    int QzArribaAbajoValor = 0; // the up/down control's minutes
    int QzArribaAbajoIntervalo = 10;

    // ---- panel state shared by the checks, the load, the save and the delete ----
    bool HayError = false;
    bool ValidandoTarea = false;
    bool SinAvisos = false; // the e-mail command is running (the "finished order" notice is silent)
    QString CampoActivo; // data field of the entry field that last had the focus
    Matriz MatrizActiva = Matriz::txtFields;
    QString IdTareaCargada; // ID of the row loaded into the panel; empty for a new entry
    // The loaded row's kind (a V_MV_DIARIOS row, else a planned task) and its order key: they go
    // with IdTareaCargada, whatever the worked-hours marker shows later.
    bool CargadaDiario = false;
    QString OrdenCargada;
    // The ID of the planned line "Horas" prepared the worked hours for: a final state saved with
    // them finishes that line alone. Kept until the next load or "Horas".
    QString LineaHoras;
    // Data fields (in capitals) of the loaded row that were stored as Null: saved back as Null
    // while they stay empty ("OBSERVACIONES" stands for the observations box).
    QSet<QString> NulosCargados;
    // The state the load of a planned line put into the state box (its own latest movement, else the
    // task code's or the order's latest one), and whether the box holds a loaded state at all. A box
    // still holding it is no choice of the operator's: the save records no movement for it and
    // finishes nothing ("Horas" keeps it for the worked hours it prepares from that line).
    // The box is compared by value with the state loaded, like every other field: a state typed and
    // typed back is no choice of the operator's.
    QString EstadoCargado;
    bool EstadoDeCarga = false;
    bool EstadoTocado() const { return campoCambiado(QStringLiteral("CodigoEstado")); }
    bool EstadoSinTocar() const { return EstadoDeCarga && !EstadoTocado(); }
    // What the load put into the fields a save writes (data field in capitals -> text), the
    // observations as the save would write them ("OBSERVACIONES"), and the priority option
    // ("PRIORIDAD"): a save of a loaded row writes only what differs from it, so a value the panel
    // only loaded never goes back over a newer one another window or workstation stored meanwhile.
    // Empty while no row is loaded.
    base::Cargados Cargados;
    // The panel's values as compared with the loaded ones.
    base::Cargados::Valores valores() const;
    // Takes the panel as it stands as the loaded row's values (the end of a load).
    void tomaValoresCargados();
    // The field (data field) differs from what the load put there; every field when nothing was loaded.
    bool campoCambiado(const QString& dataField) const;
    bool observacionesCambiadas() const;
    bool prioridadCambiada() const;
    // The operator changed something of the loaded row (a field the save writes, the observations,
    // the priority, the state box).
    bool cambiosDelOperador() const;
    // The data fields a save of a loaded row may write.
    static const QStringList& CamposGrabados();
    // What the program last put into a new entry (cleared, prepared, or left by a save), as
    // Cargados holds it for a loaded row: the operator's typing since is not stored yet.
    struct Base {
        QMap<QString, QString> valores;
        QString observaciones;
        int prioridad = 0;
    };
    Base BaseNueva;
    void tomaBase();
    // What the panel showed of an order's header (CUENTA, RAZON_SOCIAL, IDTECNICO), put there by the
    // program (the order's check, a load, a save), and of which order. A save of a new line writes
    // that order's customer, name and technician only where the operator changed them from this:
    // another workstation may have changed the order since the panel showed it.
    QString OrdenMostrada;
    base::Cargados CabeceraMostrada;
    void tomaCabecera(const QString& orden);
    // The header field differs from what the panel showed of that order; true when it showed
    // nothing of it (its header was never put there by the program).
    bool cabeceraCambiada(const QString& orden, const QString& dataField) const;
    // The operator changed the panel since the program last filled it (a loaded row: since its
    // load), and nothing stores that yet: an action that replaces the panel asks first.
    bool hayTipeoSinGrabar() const;
    // The panel no longer holds a stored row: the next save inserts.
    void sueltaCargada() {
        Cargados.Suelta();
        IdTareaCargada.clear();
        CargadaDiario = false;
        OrdenCargada.clear();
        NulosCargados.clear();
        EstadoCargado.clear();
        EstadoDeCarga = false;
    }
    // The quick-entry frame always makes a new entry: its first pick over a loaded row leaves that
    // row as stored and turns the panel into a new planned task of the same order.
    void entradaRapida();
    // The operator typed in the account since it was last checked (checked when the field is left).
    bool CuentaTipeada = false;
    // The operator typed in the task code since it was last checked: its description, time and
    // rate still belong to the code before (checked when the field is left, or at the save).
    bool TareaTipeada = false;
    // The operator typed in the order number (branch, number, letter, complement) since it was
    // last checked: checked when the focus moves on to another field of the panel.
    bool OrdenTipeada = false;
    // The prompt the observations box shows while it is empty (never its content).
    QString AyudaObservaciones;
    QString PrioridadCargada;
    QString CuentaActual;
    // The technician of the user at the keyboard: asked for at each use (the window answers the
    // main window's current one, so start-up and every change of user count); TecnicoUsuario
    // stands in when no source is set.
    std::function<QString()> TecnicoDelUsuario;
    QString TecnicoUsuario;
    QString tecnicoUsuario() const { return TecnicoDelUsuario ? TecnicoDelUsuario() : TecnicoUsuario; }
    bool ModoAlta = false, ModoEdicion = false;
    // The task list shows worked hours ("&Tareas Realizadas"): the list tells the panel.
    std::function<bool()> ListaRealizadas;
    bool Realizadas() const { return ListaRealizadas && ListaRealizadas(); }
    // The rate box ("Importe sin IVA") is shown: the save writes VALORHORA_S_IVA.
    bool TxtImporteVisible = true;
    // The dock side ("Abajo", "Arriba", "Izquierda", "Derecha").
    QString LadoAcople = QStringLiteral("Abajo");

    // ---- quick-entry grids (index 1 tasks, 2 hours, 3 minutes, 4 customers) and states ----
    QVector<ItemRapido> LstCli[5];
    QVector<ItemRapido> MsgCli;
    int FilaActual[5] = {-1, -1, -1, -1, -1}; // current row of each LstCli grid
    // Counts the loads of the grids, so that a window shows a new load even with as many rows.
    int CargasRapidas = 0;
    int UltimaFilaBuscada = -1; // type-ahead: shared by the four grids

    // The panel as the operator sees it and as the next save reads it: what `restaura` puts back
    // when an action that filled the panel for its own save is refused (a conversion of a news
    // record), so the panel holds nothing that action left behind ready to be stored.
    struct Copia {
        QVector<Campo> campos, nov;
        QString lblCliente, lblTecnico, lblEstado;
        QColor lblEstadoFondo;
        bool Timer1 = false, lblTareaIn = false, frmDatosAdic = false, BorrarHabilitado = false,
             ConsultarHabilitado = true;
        int Prioridad = 0;
        QString observaciones; // HTML of rtxtFields
        bool MarcaDiario = false;
        int QzArribaAbajoValor = 0, QzArribaAbajoIntervalo = 10;
        bool HayError = false;
        QString IdTareaCargada, OrdenCargada, LineaHoras, EstadoCargado;
        bool CargadaDiario = false, EstadoDeCarga = false;
        QSet<QString> NulosCargados;
        base::Cargados Cargados;
        bool CuentaTipeada = false, TareaTipeada = false, OrdenTipeada = false;
        QString AyudaObservaciones, PrioridadCargada, CuentaActual;
        bool ModoAlta = false, ModoEdicion = false;
        Base BaseNueva;
        QString OrdenMostrada;
        base::Cargados CabeceraMostrada;
    };
    Copia copia() const;
    void restaura(const Copia& c);

    // Tells the window to show the state again (captions, enabled states, observations).
    void avisaEstado() { emit estadoCambiado(); }
    // Tells the operator, through the window's status line, something about the row it held.
    void avisa(const QString& texto) {
        UltimoAviso = texto;
        emit avisoPanel(texto);
    }
    QString UltimoAviso;
    // Asks the window to give the focus to a field (with its whole text selected).
    void pideFoco(const QString& dataField, bool selecciona = false) { emit focoPedido(dataField, selecciona); }

signals:
    void textoCambiado(const QString& dataField, int matriz);
    void estadoCambiado();
    void focoPedido(const QString& dataField, bool selecciona);
    // Something the operator should know about the row the panel held (it was deleted elsewhere).
    void avisoPanel(const QString& texto);

private:
    void alCambiar(const Campo& c);
    QVector<Campo> m_campos;
    QVector<Campo> m_nov;
    QTextDocument* m_obs = nullptr;
    QTextDocument* m_obsRapida = nullptr;
};

// The placeholder work order a task without an order hangs on.
inline QString OrdenProvisoria() { return QStringLiteral("999000000000X"); }

} // namespace tasks
