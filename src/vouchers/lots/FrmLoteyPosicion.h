#pragma once
// "Posiciones": the quantity of one article line distributed over the warehouse's positions (and
// lots). The work is LotePosicion's; the window shows its table and passes the buttons and the
// toolbar on.
#include "vouchers/lots/LotePosicion.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolBar;

namespace vouchers::lotes {

class VistaLotes;

class FrmLoteyPosicion : public QDialog {
    Q_OBJECT
public:
    explicit FrmLoteyPosicion(LotePosicion& datos, QWidget* parent = nullptr);

    QToolBar* Toolbar1 = nullptr;
    QLabel* lblArticulo = nullptr;
    VistaLotes* MSFlexGrid1 = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void Toolbar1_ButtonClick(int indice);

private:
    LotePosicion& m_datos;
};

} // namespace vouchers::lotes
