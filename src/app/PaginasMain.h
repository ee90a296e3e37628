#pragma once
// The pages of the main window's tab control, each built by a builder of its own: the controls of a
// page live in its struct, which the window keeps and hands out through an accessor
// (frmMain::Ordenes(), Tareas(), ...). Pages whose owners have not landed keep the controls the
// frame reads and restores in a hidden holder.
#include <QCheckBox>
#include <QDate>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <array>
#include <functional>

class QAbstractItemView;

namespace ui {
class FhOcx;
}

namespace app {

class frmMain;

// A month view that is never shown: the day agenda keeps its chosen day in it. It holds the day as
// a calendar control would (today at first, an invalid day ignored) without building one, which
// costs a start-up as much as a page of controls.
class VistaMesOculta : public QWidget {
public:
    explicit VistaMesOculta(QWidget* padre = nullptr) : QWidget(padre) { setVisible(false); }
    QDate selectedDate() const { return m_dia; }
    void setSelectedDate(const QDate& dia) {
        if (dia.isValid()) m_dia = dia;
    }

private:
    QDate m_dia = QDate::currentDate();
};

// A page: its bold caption on top and a vertical layout for the rest.
QWidget* NuevaPagina(int indice, const QString& caption);
// The hidden holder of a page's controls whose owner places them later.
QWidget* ZonaReservada(QWidget* pagina);
// A list without a tree's root decoration.
QTreeWidget* NuevaLista(QWidget* padre, const QString& nombre);

// 0 "Ordenes de Trabajo"
struct PaginaOrdenes {
    QAbstractItemView* lvwDB = nullptr;
    QCheckBox* ChkMostrar = nullptr;
    QCheckBox* ChkVerTodas = nullptr;
    QListWidget* LstTecnicos = nullptr;
    QLabel* LblTotal = nullptr;
    QLineEdit* TxtTop = nullptr;
    // The page owner's column build and list preferences (start-up and every page switch run
    // them); unset while the page is the frame's own placeholder.
    std::function<void()> InicializaListV;
    std::function<void()> GrabaColumnas;
    // The page owner's load of the list ("Mostrar al Inicio" runs it at start-up).
    std::function<void()> CargarListV;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaOrdenes(frmMain& f, QWidget* p, PaginaOrdenes& c);
// The work-order page lives in a library above this one, handed over like the balances page.
using ConstructorPaginaOrdenes = std::function<void(frmMain& f, QWidget* p, PaginaOrdenes& c)>;
void setConstructorPaginaOrdenes(ConstructorPaginaOrdenes constructor);

// 4 "Notas de Pedido"
struct PaginaNotasPedido {
    QAbstractItemView* LvwNP = nullptr;
    QListWidget* LstVen = nullptr;
    // The page owner's load (the first switch to the page runs it); unset for the placeholder.
    std::function<void()> CargarNP;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaNotasPedido(frmMain& f, QWidget* p, PaginaNotasPedido& c);
using ConstructorPaginaNotasPedido = std::function<void(frmMain& f, QWidget* p, PaginaNotasPedido& c)>;
void setConstructorPaginaNotasPedido(ConstructorPaginaNotasPedido constructor);

// 1 "Cheques" (with the hidden controls of the day agenda)
struct PaginaCheques {
    QWidget* PctCheques = nullptr;
    VistaMesOculta* MonthView1 = nullptr;
    VistaMesOculta* MonthView2 = nullptr;
    std::array<QRadioButton*, 2> OptTipoAgenda{};
    QCheckBox* ChkAviso = nullptr;
    // The page owner's load of both cheque lists (start-up runs it when the user may see them);
    // unset while the page is the frame's own placeholder.
    std::function<void()> CargarLstCheques;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaCheques(frmMain& f, QWidget* p, PaginaCheques& c);
// The cheques page lives in a library above this one, handed over like the balances page: the
// builder receives the page with PctCheques already made and places the lists in it.
using ConstructorPaginaCheques = std::function<void(frmMain& f, QWidget* p, PaginaCheques& c)>;
void setConstructorPaginaCheques(ConstructorPaginaCheques constructor);

// 2 "Contactos"
struct PaginaContactos {
    QLineEdit* txtBuscar = nullptr;
    QPushButton* CmdBuscar = nullptr;
    std::array<QCheckBox*, 4> ChkOpciones{};
    QTabWidget* SSTab1 = nullptr;
    // The page owner's column fit (the window's resize runs it); unset for the placeholder.
    std::function<void()> AjustarAPantalla;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaContactos(QWidget* p, PaginaContactos& c);
// The contacts page lives in a library above this one, handed over like the balances page: the
// builder receives the page with the frame's controls made (search box, kind boxes, tab strip).
using ConstructorPaginaContactos = std::function<void(QWidget* p, PaginaContactos& c)>;
void setConstructorPaginaContactos(ConstructorPaginaContactos constructor);

// 5 "Tareas": the presence frame and the server clock are the frame's own.
struct PaginaTareas {
    QAbstractItemView* LvwDiario = nullptr;
    QAbstractItemView* MsfgTarea = nullptr;
    QGroupBox* FrmCargaTareas = nullptr;
    QGroupBox* FrmEstadoTecnico = nullptr;
    QRadioButton* optOnline = nullptr;
    QRadioButton* optOffline = nullptr;
    QLabel* lblestadoUser = nullptr;
    QLabel* LblFhOperativa = nullptr;
    QLabel* LblMatricula = nullptr;
    QGroupBox* FrmTareas = nullptr;
    QListWidget* LstTec = nullptr;
    ui::FhOcx* FhOcx1 = nullptr;
    QCheckBox* ChkRapida = nullptr;
    QWidget* FrmCargaRapida = nullptr;
    QPushButton* CmdContraer = nullptr;
    // The task-entry panel's owner hands these over (unset while the panel is the placeholder):
    // lay the page out for f.LadoAcople, clear the panel, fill the quick-entry grids, set the
    // pictures and the template menu, and load a task row into the panel by its ID.
    std::function<void()> Acoplar, LimpiarTarea, CargaRapida, CargaIconos;
    std::function<void(const QString& ID, long Fila)> AsignarDatos;
    // The task list's owner hands these over (unset while the list is the placeholder): build the
    // columns, load the list and its summary, and tell whether it shows worked hours.
    std::function<void()> InicializaListTareas, CargarListTareas;
    std::function<bool()> ListaRealizadas;
    // The task list's emptying (its rows and summary), for a change of user.
    std::function<void()> VaciarLista;
    // The task list's own load, as its refresh button runs it: every tick cleared (a hidden list
    // clears them now and loads once, when it is shown again): for a command whose rule is to
    // reload the list.
    std::function<void()> RecargaLista;
};
void ConstruyePaginaTareas(frmMain& f, QWidget* p, PaginaTareas& c);
// The task list lives in a library above this one: its builder replaces the placeholder list and
// summary, places the filters and runs before the task-entry panel's builder.
using ConstructorListaTareas = std::function<void(frmMain& f, QWidget* p, PaginaTareas& c)>;
void setConstructorListaTareas(ConstructorListaTareas constructor);
// The task-entry panel lives in a library above this one, handed over like the balances page: the
// builder receives the page once the frame's own controls of it are made.
using ConstructorPanelTareas = std::function<void(frmMain& f, QWidget* p, PaginaTareas& c)>;
void setConstructorPanelTareas(ConstructorPanelTareas constructor);

// 7 "Saldos": the business-unit combo and the options the rights decide.
struct PaginaSaldos {
    QComboBox* cmbUnegocio = nullptr;
    std::array<QRadioButton*, 3> OptClientes{};
    QLineEdit* TxtClienteNombre = nullptr;
    QListWidget* lstClientes = nullptr;
    QPushButton* CmdBuscaSaldos = nullptr;
    QAbstractItemView* MSFGSaldo = nullptr;
    // The page owner's "&Ejecutar" click (the tab switch runs it too); unset while the page is the
    // frame's own placeholder.
    std::function<void()> Ejecutar;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaSaldos(frmMain& f, QWidget* p, PaginaSaldos& c);
// The balances page lives in a library above this one: the program hands its builder over before
// the window is made, and ConstruyePaginaSaldos then builds that page instead of the placeholder.
using ConstructorPaginaSaldos = std::function<void(frmMain& f, QWidget* p, PaginaSaldos& c)>;
void setConstructorPaginaSaldos(ConstructorPaginaSaldos constructor);

// 3 "Informe de Tareas": the report control lives in a library above this one; its builder places
// it in the page and leaves the page's load, which every switch to the page runs.
struct PaginaInforme {
    std::function<void()> LoadInformeTareas;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaInforme(QWidget* p, PaginaInforme& c);
using ConstructorPaginaInforme = std::function<void(QWidget* p, PaginaInforme& c)>;
void setConstructorPaginaInforme(ConstructorPaginaInforme constructor);

// 6 "Novedades": the news page lives in a library above this one; its builder places it in the page
// and leaves the list's set-up (start-up runs it) and the first visit's query (the first switch to
// the page runs it).
struct PaginaNovedades {
    std::function<void()> InicializaListNov;
    std::function<void()> InicializaNovedades;
    // The page owner's emptying of its lists: after a change of user nothing of the user who left
    // stays on the page (unset for the placeholder).
    std::function<void()> Vaciar;
};
void ConstruyePaginaNovedades(frmMain& f, QWidget* p, PaginaNovedades& c);
using ConstructorPaginaNovedades = std::function<void(frmMain& f, QWidget* p, PaginaNovedades& c)>;
void setConstructorPaginaNovedades(ConstructorPaginaNovedades constructor);

// 8 "AGENDA"
struct PaginaAgenda {
    QLabel* lblCaption = nullptr;
    QLabel* lblDate = nullptr;
    QComboBox* cboAgendas = nullptr;
    // The page owner's opening of the calendar data provider (type, connection text) and its
    // theme by the stored word; unset while the page is the frame's own placeholder.
    std::function<void(int tipo, const QString& conexion)> OpenProvider;
    std::function<void(const QString& palabra)> AplicaTema;
    // The calendar's reminders switch: turned on or off, and read as the calendar has it now.
    std::function<void(bool activos)> ActivaRecordatorios;
    std::function<bool()> RecordatoriosActivos;
};
void ConstruyePaginaAgenda(QWidget* p, PaginaAgenda& c);
// The calendar page lives in a library above this one, handed over like the balances page: the
// builder fills the page and the struct's controls.
using ConstructorPaginaAgenda = std::function<void(QWidget* p, PaginaAgenda& c)>;
void setConstructorPaginaAgenda(ConstructorPaginaAgenda constructor);

} // namespace app
