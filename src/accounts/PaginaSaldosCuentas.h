#pragma once
// The "Saldos" page of the main window: the filters (customers or suppliers, account, name, minimum
// balance, business unit), the balances grid MSFGSaldo in its list and picture views with the
// accounts' marks, the sort by a column, the Excel export and the totals.
//
//   app::setConstructorPaginaSaldos(&accounts::ConstruyePaginaSaldos);  // before frmMain is made
//   ...
//   accounts::PaginaSaldosCuentas* p = accounts::PaginaDe(w);          // the page of a window
//   p->CmdBuscaSaldos_Click();
//
// The controls the frame reads (the business-unit combo, the account options its rights decide,
// the name field and its pick list) stay in app::PaginaSaldos; the rest live here.
#include "accounts/Saldos.h"
#include "app/PaginasMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <array>

namespace app {
class frmMain;
}

namespace accounts {

class PaginaSaldosCuentas : public QObject {
    Q_OBJECT
public:
    PaginaSaldosCuentas(app::frmMain& f, QWidget* pagina, app::PaginaSaldos& c);

    // ---- state kept for the page ----
    bool EsProveedores = false; // the page lists suppliers (set by the Ejecutar click)
    QString UnidadCargada; // the business unit the grid was loaded for ("" every unit)
    QString CarpetaImagenes; // "RutaImagenes" + "/" + database name, after a load in the picture view

    // ---- controls ----
    std::array<QLineEdit*, 27> TxtFields{}; // 24 "IGNORAR_SALDO", 25 "CLIENTE_NOMBRE", 26 "CLIENTE_DESDE"
    QPushButton* CmdExportarExcel = nullptr;
    QPushButton* CmdMarcarTodos = nullptr;
    QPushButton* CmdDesmarcarTodos = nullptr;
    QPushButton* CmdMail = nullptr;
    QRadioButton* OptIconos = nullptr;
    QRadioButton* OptLista = nullptr;
    QTableView* MSFGSaldo = nullptr;
    QLabel* lblCasosPositivos = nullptr;
    QLabel* lblTotalPositivos = nullptr;
    QLabel* lblCasosNegativos = nullptr;
    QLabel* lblTotalNegativos = nullptr;
    QLabel* lblTotalCasos = nullptr;
    QLabel* LabelTotalSld = nullptr;
    ModeloSaldos* Modelo() const { return m_modelo; }
    app::PaginaSaldos& Controles() { return m_c; }

    // ---- behaviour ----
    // "&Ejecutar": on the "Saldos" page only; customers or suppliers as chosen, else the refusal.
    void CmdBuscaSaldos_Click();
    // The load with the page's filters. The user's right to the kind listed is checked here, so no
    // path (the name field, the mark buttons, a restored option) lists balances without it.
    void CargarDetallePlanilla();
    void InicializaGridSaldos();
    void Totalizar();
    void OptIconos_Click();
    void OptLista_Click();
    void lstClientes_DblClick();
    // The name field lost the focus: the pick list goes and a non-empty name loads.
    void NombrePerdioFoco();

    // The grid's mouse and key handling, by row and column of the grid.
    void MSFGSaldo_Click(int fila, int columna);
    void MSFGSaldo_DblClick(int fila);
    void MSFGSaldo_KeyPress(int tecla);
    void CabeceraSaldos_Click(int columna);
    void CmdMarcarTodos_Click();
    void CmdDesmarcarTodos_Click();
    void MarcarDesmarcar(const QString& marca);
    void OrdenarColumnaSaldos(int columna);
    void CmdExportarExcel_Click();

    // "Enviar Mensaje Cta.Cte": every ticked account, in grid order, gets its statement by e-mail.
    void CmdMail_Click();
    // The grid's mouse press: the right button pops the balances menu up and runs the chosen action
    // for the selected row (the press does not move the selection).
    void MSFGSaldo_MouseDown(int boton);
    // Runs the action of a command word of the balances menu for the selected row.
    void AccionMenuSaldos(const QString& palabra);

    // How many loads reached the database (tests).
    int Cargas = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void construye(QWidget* pagina);
    void aplicaVista();
    bool autorizado();
    void preparaCarpetaImagenes();
    QString celdaSeleccionada(int columna) const;

    app::frmMain& m_f;
    app::PaginaSaldos& m_c;
    ModeloSaldos* m_modelo = nullptr;
    bool m_cargando = false; // a load is running (opening its result lets window events run)
};

// The builder handed to the main window.
void ConstruyePaginaSaldos(app::frmMain& f, QWidget* pagina, app::PaginaSaldos& c);
// The balances page of a window built with it (nullptr for the frame's placeholder).
PaginaSaldosCuentas* PaginaDe(app::frmMain& f);

} // namespace accounts
