#pragma once
// The main window: nine pages in the tab control SSTabInforme, the status bar, the user's rights,
// presence mark, agenda notifications, the report runner and the shutdown.
//
//   app::frmMain w;            // builds the controls only
//   w.Form_Load();             // the whole start-up (throws app::FinPrograma on a fatal end)
//   w.show();
//
// Pages of subsystems that are not built yet show their caption and an empty area; the controls the
// frame itself reads and writes on them exist (hidden where their page owner would place them).
// Each page is built by its own builder (PaginasMain.h) and reached through its accessor.
#include "app/Aspecto.h"
#include "app/PaginasMain.h"
#include "app/Vecinos.h"
#include "data/ConfigForm.h"
#include "ui/FhOcx.h"
#include "platform/ado/Ado.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include "base/Reloj.h"
#include <QToolButton>
#include <QTreeWidget>
#include <array>
#include <memory>


namespace ui {
class FrmNotificacionAgenda;
class clsMW;
} // namespace ui

namespace app {

// Page indexes of SSTabInforme.
namespace pagina {
constexpr int OrdenesDeTrabajo = 0, Cheques = 1, Contactos = 2, InformeDeTareas = 3, NotasDePedido = 4, Tareas = 5,
              Novedades = 6, Saldos = 7, Agenda = 8;
}
// The captions, in page order.
QStringList CaptionsPaginas();

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- window-level state ----
    QString IdTecnicoUsuario;
    bool OcultarClienteUsuario = false;
    std::shared_ptr<ado::Recordset> RsAgendaDia;
    QString FiltroTecnicosVentana;
    std::unique_ptr<QObject> ImpresorTareas; // the task printer object (released at shutdown)
    QString OrdenSaldos;
    QString LadoAcople;
    bool NPCargadas = false, TareasCargadas = false, NovedadesCargadas = false;
    // The cheque lists of a user who sees them are filled when their page is first shown.
    bool ChequesPendientes = false;
    // The wheel of the balances grid, one row a notification: held while "Saldos" is the selected
    // page, released (the grid's own wheel back) when another page is selected.
    std::unique_ptr<ui::clsMW> RuedaSaldos;
    int ModalFormsRunningCounter = 0;
    int m_eActiveDataProvider = 0;
    bool DisableDragging_ForRecurrenceEvents = false, DisableInPlaceCreateEvents_ForSaSu = false;
    bool EnableScrollV_DayView = false, EnableScrollH_DayView = false, EnableScrollV_WeekView = false,
         EnableScrollV_MonthView = false, g_bUseBuiltInCalendarDialogs = true;
    bool RecordatoriosActivos = true; // the calendar's reminders switch
    QString HorarioDesde, HorarioHasta, MinutosAgenda;
    int Cargas = 0; // how many times the page owners' list loads ran (tests)

    // timers
    base::Reloj* TimerNotificacion = nullptr;
    base::Reloj* TimerCerrarNoti = nullptr;
    base::Reloj* timerRMDForm = nullptr;

    // ---- controls, by page (built by the page builders of PaginasMain.h) ----
    QTabWidget* Pestanas() const { return SSTabInforme; }
    BarraEstado* BarraDeEstado() const { return sbStatusBar; }
    QToolButton* BotonCambiarUsuario() const { return CmdCambiarUsuario; }
    QWidget* Pagina(int i) const { return i >= 0 && i < 9 ? Paginas[size_t(i)] : nullptr; }
    PaginaOrdenes& Ordenes() { return m_ordenes; }
    PaginaCheques& Cheques() { return m_cheques; }
    PaginaContactos& Contactos() { return m_contactos; }
    PaginaNotasPedido& NotasPedido() { return m_notasPedido; }
    PaginaTareas& Tareas() { return m_tareas; }
    PaginaSaldos& Saldos() { return m_saldos; }
    PaginaAgenda& Agenda() { return m_agenda; }
    PaginaInforme& Informe() { return m_informe; }
    PaginaNovedades& Novedades() { return m_novedades; }
    // The agenda notice on screen, if any.
    ui::FrmNotificacionAgenda* NotificacionMostrada() const;

    // ---- start-up (the load handler) ----
    void Form_Load();
    void InicializaPrincipal();
    // The pages, the amounts and the balance rights of the application user, applied from scratch
    // (at start-up and after each change of user).
    void AplicaDerechosUsuario();
    // True when the application user may use the menu entry of that title.
    bool TareaMenuAutorizada(const QString& Titulo);
    void CargarTBAgenda() {}

    // ---- layout and pages ----
    void Form_Resize();
    void SSTabInforme_Click(int anterior);
    void Form_Activate();

    // ---- presence, notifications, clock ----
    void optOnline_Click();
    void optOffline_Click();
    void TimerNotificacion_Timer();
    void TimerCerrarNoti_Timer();
    void timerRMDForm_Timer();
    void Muestra_FhOperativa();

    // ---- report runner and pick list ----
    void Reporte(const QString& NombreRep, const QStringList& orden, const QString& Formula, const QString& gConnString,
                 const QStringList& TitulosParametro = {}, const QString& SR1 = {}, const QString& SR2 = {},
                 const QString& SR3 = {}, const QString& SR4 = {});
    void CargarList();

    // ---- change of user ----
    void CmdCambiarUsuario_Click();
    // Makes the verified user the agenda owner (caption, agendas, status bar, administrator flag).
    // The window settings follow: the leaving user's are saved under that user, then the window
    // shows what a fresh start shows with the arriving user's own settings restored over it.
    void AsignaUsuario(const QString& usuario);
    // Closes every window open beside this one (editors, lists, previews, notices): they hold what
    // was read for the user who leaves. A window with unstored edits asks first; false when the
    // operator stayed (then every window is still open).
    bool CierraVentanasDelUsuario();
    void cambiaConfiguracionDeUsuario(const QString& nuevo);

    // ---- shutdown ----
    // The shutdown steps (the close event runs them once the other windows have closed). Answers
    // false when another window refused to close: nothing is written then and the window stays.
    bool Form_Unload();
    // Registry store of the calendar's reminder options (QSettings).
    static QString AplicacionCalendario();

    // Shows (or hides) page i and keeps the current page on a visible one.
    void MuestraPagina(int i, bool visible);
    bool PaginaVisible(int i) const;

public slots:
    void AsignarDatos(QString ID, long Fila);

signals:
    // A notification's "Ver Orden de Trabajo >>": the task to load into the task-entry panel.
    void TareaPedida(QString ID);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void construye();
    QTabWidget* SSTabInforme = nullptr;
    BarraEstado* sbStatusBar = nullptr;
    QToolButton* CmdCambiarUsuario = nullptr;
    std::array<QWidget*, 9> Paginas{};
    PaginaOrdenes m_ordenes;
    PaginaCheques m_cheques;
    PaginaContactos m_contactos;
    PaginaNotasPedido m_notasPedido;
    PaginaTareas m_tareas;
    PaginaSaldos m_saldos;
    PaginaAgenda m_agenda;
    PaginaInforme m_informe;
    PaginaNovedades m_novedades;
    QPointer<ui::FrmNotificacionAgenda> Notificacion;
    void actualizaPresencia(bool enLinea);
    void marcaPresencia(const QString& usuario, bool enLinea);
    void aseguraPaginaVisible();
    // Fills the cheque lists when they are pending and their page is the one shown.
    void cargaChequesSiSeVen();
    // A change of user: every page forgets the rows, amounts and names read for the user who
    // left; then what a start loads (and the page shown) is loaded again for the new user.
    void vaciaPaginas();
    void recargaPaginas();
    bool m_ordenesListadas = false; // the work-order list held orders when the user changed
    // IdTecnicoUsuario and OcultarClienteUsuario of the application user.
    void leeTecnicoUsuario();
    // The calendar theme stored for the application user (the start-up's theme step); after a
    // change of user a user without one gets the calendar's own look back.
    void aplicaTemaUsuario(bool cambioDeUsuario);
    int m_paginaInicial = 0;
    int m_paginaAnterior = 0; // the page current before the last switch
    bool m_cargado = false;
    QString m_usuarioPresencia; // the user whose row the last presence update marked
    QString m_usuarioConfig; // the user whose window settings the window shows
    ModGlobal::EstadoControles m_estadoInicial; // the control values before any user's were restored
    bool m_cerrado = false;
    QList<int> m_notificacionesMostradas;
};

} // namespace app
