#pragma once
// "Detalle de Saldos": the pending debits and credits of one account, their totals and the current
// balance; a right click on a voucher offers to print it again on the screen.
//
//   accounts::FrmDetalleSaldoAnterior w(padre);
//   w.pCuenta = "1120100001";
//   w.pEsProveedores = false;
//   w.Form_Load();
//   w.exec();
#include "accounts/DetalleSaldos.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace accounts {

class FrmDetalleSaldoAnterior : public QDialog {
    Q_OBJECT
public:
    explicit FrmDetalleSaldoAnterior(QWidget* parent = nullptr);

    QString pCuenta;
    bool pEsProveedores = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QTreeView* LvwPendientes = nullptr;
    QTreeView* LvwCreditos = nullptr;
    QLabel* LblPendientes = nullptr;
    QLabel* lblCreditosPendientes = nullptr;
    QLabel* LblSaldo = nullptr;
    QPushButton* CmdAceptar = nullptr;
    ModeloPendientes* ModeloDebitos() const { return m_debitos; }
    ModeloPendientes* ModeloCreditos() const { return m_creditos; }

    // Loads both lists (before the window is shown).
    void Form_Load();
    // The right-button press on a list: with a selected row, the reprint menu and its action.
    void LvwPendientes_MouseDown(int boton);
    void LvwCreditos_MouseDown(int boton);

private:
    void reimprime(QTreeView* lista, ModeloPendientes* modelo, int boton);
    ModeloPendientes* m_debitos = nullptr;
    ModeloPendientes* m_creditos = nullptr;
};

} // namespace accounts
