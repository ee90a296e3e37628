#pragma once
// The column chooser of the paged grid: the grid's columns with check boxes, in an order the
// operator can change; "Aplicar" hands back the checked ones and the order of all of them.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace controls {

class FrmCampos : public QDialog {
    Q_OBJECT
public:
    explicit FrmCampos(QWidget* parent = nullptr);

    // Set by the grid before Form_Load.
    QString gCampos; // every column followed by "|", key column last
    QString gCamposSel; // the chosen ones, ", " between them, key last
    QString gOrdinalSel; // positions of the chosen entries, "|" between them and after the last
    // Written on apply.
    QString gCamposOrden;
    bool cancelar = false;

    void Form_Load();
    void CmdAplica_Click();
    void CmdAll_Click();
    void ImgSube_Click();
    void ImgBaja_Click();
    void ImgCancelar_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* ImgCancelar = nullptr;
    QListWidget* LstLista = nullptr;
    QToolButton* ImgSube = nullptr;
    QToolButton* ImgBaja = nullptr;
    QPushButton* CmdAll = nullptr;
    QPushButton* CmdAplica = nullptr;

private:
    void mueve(int hacia);
    QString m_clave; // the key column, held back from the list
};

} // namespace controls
