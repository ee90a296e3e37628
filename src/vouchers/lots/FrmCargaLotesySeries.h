#pragma once
// "Números de Serie" / "Números de Lote": the lots, serials or size-colour texts of one article
// line, or the distribution of its outgoing quantity over the stock. The work is CargaLotesSeries's;
// the window shows its table and passes the buttons, the toolbar and F2 on.
#include "vouchers/lots/CargaLotesSeries.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QToolBar;

namespace vouchers::lotes {

class VistaLotes;

class FrmCargaLotesySeries : public QDialog {
    Q_OBJECT
public:
    explicit FrmCargaLotesySeries(CargaLotesSeries& datos, QWidget* parent = nullptr);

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
    CargaLotesSeries& m_datos;
};

} // namespace vouchers::lotes
