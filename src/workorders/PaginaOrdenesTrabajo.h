#pragma once
// The "Ordenes de Trabajo" and "Notas de Pedido" pages of the main window: their filters, the lists
// (model/view over ModeloListaV), the pop-up menus and bulk actions, the column layouts and list
// preferences, and the exports. The behaviour lives in ListaOrdenes, AccionesOrdenes and
// ExportarListas; these classes hold the controls and wire them.
//
//   app::setConstructorPaginaOrdenes(&workorders::ConstruyePaginaOrdenes);          // before frmMain
//   app::setConstructorPaginaNotasPedido(&workorders::ConstruyePaginaNotasPedido);
//   workorders::PaginaOrdenesTrabajo* p = workorders::PaginaOrdenesDe(w);
//   p->cmdRefresh_Click();
#include "app/PaginasMain.h"
#include "ui/ListaOculta.h"
#include "workorders/ListaOrdenes.h"

#include <QObject>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <array>
#include <functional>

class QAction;

namespace app {
class frmMain;
}

namespace workorders {

class PaginaNotasPedidoLista;

// "Cargar Tarea" hands the selected order to the task-entry panel when the program installs one:
// (window, the order's IdComprobante, its IdComplemento, the technicians for the task: the user's
// code, else the last technician filter without quotes). Answers whether it took the order; with
// none installed (or a refusal) the suite's daily-work program is started instead.
using CargaTareaDeOrden = std::function<bool(app::frmMain& f, const QString& IdComprobante, const QString& IdComplemento,
                                             const QString& Tecnicos)>;
void setCargaTareaDeOrden(CargaTareaDeOrden c);

// The programs of the suite the pages start.
extern const char* const kProgramaEditorOT; // the work-order editor
extern const char* const kProgramaTareasDiarias; // the daily-work entry
extern const char* const kProgramaVentas; // the sales program (new order note)

class PaginaOrdenesTrabajo : public QObject {
    Q_OBJECT
public:
    PaginaOrdenesTrabajo(app::frmMain& f, QWidget* pagina, app::PaginaOrdenes& c);

    // ---- controls ----
    QTableView* lvwDB = nullptr;
    ModeloListaV* Modelo() const { return m_modelo; }
    QLineEdit* TXTSTATUS = nullptr;
    QLabel* LBLCodStatus = nullptr;
    std::array<QRadioButton*, 4> OptOrdenes{}; // 0 Pendientes, 1 Finalizadas, 2 Todas, 3 Facturadas
    QLineEdit* FechaDesdeot = nullptr;
    QLineEdit* FechaHastaot = nullptr;
    QLineEdit* Clienteot = nullptr;
    QLineEdit* Contenidoot = nullptr;
    QCheckBox* ChkAgruparCliente = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* CmdRestaurar = nullptr;
    QPushButton* CmdCronograma = nullptr;
    QPushButton* CmdImprimirSelOT = nullptr;
    QToolBar* Toolbar1 = nullptr;
    app::PaginaOrdenes& Controles() { return m_c; }

    // ---- behaviour ----
    void CargarListV(bool PrimeraVez = false);
    void InicializaListV();
    // Writes the list preferences of both pages to the workstation INI file.
    void GrabaColumnas();
    void cmdRefresh_Click();
    void OptOrdenes_Click(int Index);
    void lvwDB_ColumnClick(int columna);
    void CmdRestaurar_Click();
    void TXTSTATUS_Descripcion();
    // F5 in a filter field: the date picker for the dates, the look-up of the field's tag for the
    // others (the states' list for "Codigo Estado", whose description then shows beside it).
    void ConsultarCampo(QLineEdit* campo);
    // The pop-up menu over the list (right button): the word chosen runs its action.
    void lvwDB_MouseUp(Qt::MouseButton boton, const QPoint& posicion);
    // The action of a menu word on the selected row (what the menu runs once a word is chosen).
    void EjecutaAccion(const QString& palabra);
    void CmdCronograma_Click();
    void CmdImprimirSelOT_Click();
    // "excel", "htm" or "Buscar".
    void Toolbar1_ButtonClick(const QString& clave);
    // Writes the HTML page of the list to the file.
    bool ExportarOTHtml(const QString& Archivo);

    // The sort field shared by the lists of the window.
    QString CampoOrden() const;
    void setCampoOrden(const QString& c);
    // The application user may see amounts.
    bool MuestraImportes() const;
    // The key of the selected row ("" when none).
    QString ClaveSeleccionada() const;
    // The keys of the ticked rows, first to last.
    QStringList ClavesMarcadas() const;

    // The order-note page of the same window, once built.
    QPointer<PaginaNotasPedidoLista> NotasPedido;
    int Cargas = 0; // loads that reached the database (tests)
    int Relecturas = 0; // notices answered by reading only the orders they name (tests)
    // Reads the list again as the program's own reload: the operator's ticks, selected row and
    // scroll stay ("Refrescar" is the operator's reload, which clears ticks).
    void Relee();
    // After a notice of states recorded on these orders (IdComprobante, in capitals): their listed
    // rows read again. False when the list must be read whole instead.
    bool ReleeEstados(const QSet<QString>& ordenes);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    quint64 m_leidoHasta = 0; // the notices of what changed published before the last load
    ui::ListaOculta m_oculta; // changes told while the list was hidden
    void construye(QWidget* pagina);
    void bulk(const QString& palabra);
    FiltroOrdenes filtro() const;
    app::frmMain& m_f;
    app::PaginaOrdenes& m_c;
    ModeloListaV* m_modelo = nullptr;
    bool m_cargando = false;
    QString m_claveMenu; // the selected row's key when the menu opened
};

class PaginaNotasPedidoLista : public QObject {
    Q_OBJECT
public:
    PaginaNotasPedidoLista(app::frmMain& f, QWidget* pagina, app::PaginaNotasPedido& c);

    QTableView* LvwNP = nullptr;
    ModeloListaV* Modelo() const { return m_modelo; }
    QCheckBox* chkTodas = nullptr;
    std::array<QRadioButton*, 4> OptOrdenesNP{}; // 0 Pendientes, 1 Finalizadas, 2 Facturadas, 3 Todas
    QPushButton* cmdRefreshNP = nullptr;
    QPushButton* cmdRestaurarNP = nullptr;
    QToolBar* Toolbar2 = nullptr;
    app::PaginaNotasPedido& Controles() { return m_c; }

    void InicializaNP();
    void CargarNP();
    void LvwNP_ColumnClick(int columna);
    void cmdRestaurarNP_Click();
    void LvwNP_MouseUp(Qt::MouseButton boton, const QPoint& posicion);
    void EjecutaAccion(const QString& palabra);
    // Finishes the note; false with the reason when it is refused.
    bool FinalizarNP(const QString& IdComprobante, QString& Mensaje);
    // "htm" or "excel".
    void Toolbar2_ButtonClick(const QString& clave);
    bool ExportarNPHtml(const QString& Archivo);
    // The list's columns exist (after the first load).
    bool TieneColumnas() const { return m_columnas; }
    QString ClaveSeleccionada() const;
    int Cargas = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construye(QWidget* pagina);
    app::frmMain& m_f;
    app::PaginaNotasPedido& m_c;
    ModeloListaV* m_modelo = nullptr;
    bool m_cargando = false;
    bool m_columnas = false;
};

// The builders handed to the main window.
void ConstruyePaginaOrdenes(app::frmMain& f, QWidget* pagina, app::PaginaOrdenes& c);
void ConstruyePaginaNotasPedido(app::frmMain& f, QWidget* pagina, app::PaginaNotasPedido& c);
// The pages of a window built with them (nullptr for the frame's placeholders).
PaginaOrdenesTrabajo* PaginaOrdenesDe(app::frmMain& f);
PaginaNotasPedidoLista* PaginaNotasPedidoDe(app::frmMain& f);

// The save steps of the list exports: the save dialog with the button's filter, the name completed
// with the extension, the page written and opened. Answers the file written ("" when cancelled).
QString GuardaPaginaHtml(const QString& filtro, const QString& extension,
                         const std::function<bool(const QString& archivo)>& escribe);

} // namespace workorders
