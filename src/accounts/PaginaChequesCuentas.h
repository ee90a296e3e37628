#pragma once
// The "Cheques" page of the main window: "Cheques Emitidos" above, "Cheques en Cartera" below, both
// read-only, reloaded by "&Actualizar" (and once by start-up when the user may see cheques).
//
//   app::setConstructorPaginaCheques(&accounts::ConstruyePaginaCheques);  // before frmMain is made
//   accounts::PaginaDeCheques(w)->CargarLstCheques();
#include "accounts/Cheques.h"
#include "app/PaginasMain.h"

#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTreeView>
#include <memory>

namespace app {
class frmMain;
}

namespace accounts {

class PaginaChequesCuentas : public QObject {
    Q_OBJECT
public:
    PaginaChequesCuentas(app::frmMain& f, QWidget* pagina, app::PaginaCheques& c);

    QPushButton* CmdActualizarCh = nullptr;
    QLabel* LblFinanciera = nullptr;
    QTreeView* Lvwch = nullptr;
    QLabel* Label22 = nullptr;
    QTreeView* Lvwch2 = nullptr;
    ModeloListaCheques* Emitidos() const { return m_emitidos; }
    ModeloListaCheques* Cartera() const { return m_cartera; }

    // Both lists; the portfolio list is loaded after the issued one unless the operator left that
    // load at an error.
    void CargarLstCheques();
    void CargarLstChequesCartera();

    // The progress of the loads (the sign with its cancel by default; tests give their own).
    AvanceCheques Avance;

private:
    void columnas(QTreeView* v, const ListaCheques& l);
    AvanceCheques avance();
    QDate hoy() const;

    ModeloListaCheques* m_emitidos = nullptr;
    ModeloListaCheques* m_cartera = nullptr;
    bool m_cargando = false;
};

void ConstruyePaginaCheques(app::frmMain& f, QWidget* pagina, app::PaginaCheques& c);
PaginaChequesCuentas* PaginaDeCheques(app::frmMain& f);

} // namespace accounts
