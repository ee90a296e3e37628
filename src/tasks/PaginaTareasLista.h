#pragma once
// The task list of the "Tareas" page: the filters (priorities, view, technicians, customer, task,
// plate), the list LvwDiario (model/view over ModeloListaTareas) with its saved column layout and
// sort, the summary grid MsfgTarea, the toolbar TbarToolsTareas (reload, printing, exports) and
// the list's pop-up actions. The behaviour lives in ListaTareas; this class holds the controls and
// wires them.
//
//   app::setConstructorListaTareas(&tasks::PaginaTareasLista::Construye);   // before frmMain
//   tasks::PaginaTareasLista* l = tasks::PaginaTareasLista::De(w);
//   l->CargarListTareas();
#include "tasks/ListaTareas.h"
#include "ui/ListaOculta.h"

#include <QObject>
#include <QPointer>
#include <array>

namespace base {
class Cambios;
}

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace app {
class frmMain;
struct PaginaTareas;
} // namespace app

namespace tasks {

class FrmCargaTareas;

class PaginaTareasLista : public QObject {
    Q_OBJECT
public:
    PaginaTareasLista(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c);
    ~PaginaTareasLista() override;
    static void Construye(app::frmMain& f, QWidget* pagina, app::PaginaTareas& c);
    static PaginaTareasLista* De(app::frmMain& f);

    // ---- controls ----
    QTableView* LvwDiario = nullptr;
    ModeloListaTareas* Modelo() const { return m_modelo; }
    QTableWidget* MsfgTarea = nullptr;
    std::array<QCheckBox*, 4> chkPri{}; // chkPri_Alta, chkPri_Intermedia, chkPri_Baja, chkPri_Finalizada
    std::array<QRadioButton*, 4> OptTareas{};
    QCheckBox* ChkTodos = nullptr;
    QLineEdit *TxtCliente = nullptr, *TxtTareaS = nullptr, *TxtMatri = nullptr, *TxtFechaDesde = nullptr,
              *TxtFechaHasta = nullptr;
    QToolBar* TbarToolsTareas = nullptr;
    QMenu* MenuImprimir = nullptr;
    QPushButton* CmdContraer = nullptr;

    // ---- behaviour ----
    // The columns' captions, widths and order: the user's stored layout, or the design one when
    // `disenio` (or when the stored one is no operator's).
    void InicializaListTareas(bool disenio = false);
    // "Restablecer anchos de columna": the design layout, stored at once in place of the user's.
    void RestableceAnchosColumna();
    void CargarListTareas();
    FiltroTareas Filtro() const;
    bool Realizadas() const;
    void TbarToolsTareas_ButtonClick(const QString& key);
    void TbarToolsTareas_ButtonMenuClick(const QString& key);
    void LvwDiario_ColumnClick(int columna);
    void OptTareas_Click(int indice);
    void LvwDiario_ItemClick(int fila);
    void LvwDiario_DblClick();
    // The pop-up menu (right button) and the action of a chosen word on the selected row.
    void LvwDiario_MouseUp(Qt::MouseButton boton, const QPoint& posicion);
    void EjecutaAccion(const QString& palabra);
    void MsfgTarea_DblClick(int fila);
    void CmdContraer_Click();
    // The selected row (-1 when none) and what the actions read of it.
    int FilaSeleccionada() const;
    FilaElegida Elegida(int fila) const;
    FrmCargaTareas* Panel() const;
    // The summary's rows, as the grid shows them: empty while a load runs, filled on the event
    // loop's turn after the load's rows are shown.
    std::vector<FilaResumen> Resumen;
    int Cargas = 0; // loads that reached the database (tests)
    int Relecturas = 0; // changes shown by reading only the rows named (tests)
    // Reads the list again as the program's own reload: the operator's ticks, selected row, scroll
    // and column sort stay (the toolbar's "Refresh" is the operator's reload, which clears ticks).
    void Relee();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construye(QWidget* pagina);
    void alCambiar(const base::Cambios& c);
    // Brings the shown list up to date with what changed: the rows named, or the whole list.
    void Actualiza(const base::Cambios& c);
    void muestraResumen();
    void pideResumen(const FiltroTareas& f, const QDateTime& ahora);
    void pideHoras(std::shared_ptr<HorasPorLeer> horas);
    void completaHoras();
    app::frmMain& m_f;
    app::PaginaTareas& m_c;
    ModeloListaTareas* m_modelo = nullptr;
    bool m_cargando = false;
    quint64 m_leidoHasta = 0; // the notices of what changed published before the last load
    ui::ListaOculta m_oculta; // changes told while the list was hidden
    bool m_cargaAlMostrarse = false; // a command's reload asked for while the list was hidden
    FiltroTareas m_filtroCarga; // the filter of the last load
    bool m_cargada = false; // the last load read all its rows (not cut short, no step passed over)
    std::shared_ptr<HorasPorLeer> m_horas; // the last load's worked hours not placed yet
};

} // namespace tasks
