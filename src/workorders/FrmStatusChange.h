#pragma once
// "Cambio de Estado": moves a work order, or one of its task lines, to another state. Lists the
// catalogue's states in their colours, checks the change against the transition rule, records the
// movement and, for a finishing state ("F" or "T"), finishes the whole order.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class FrmStatusChange : public QDialog {
    Q_OBJECT
public:
    explicit FrmStatusChange(QWidget* parent = nullptr);

    QString pOT; // the order's IdComprobante (13 characters)
    QString pTarea; // the task code; empty for the whole order
    QString pCuenta; // replaced at load with the order's account
    // The task line's own sequence, when the dialog was opened for one line of the list: the rule
    // judges that line's state and the movement is recorded for it. 1 for the whole order.
    float pSecuencia = 1;
    // The list row the dialog was opened for (its ID; a worked-hours row when pLineaDiario), empty
    // for the whole order: the movement is stored only while the order and that row still exist.
    QString pIdLinea;
    bool pLineaDiario = false;
    // A movement was stored while the dialog was open (the pages that show the order reload).
    bool Grabado = false;

    QLabel* lblTitulo = nullptr;
    QPushButton* CmdHistorial = nullptr;
    QPushButton* cmdGuardar = nullptr;
    QPushButton* cmdSalir = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* txtIdStatus = nullptr;
    QLineEdit* txtDesc = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QLabel* Label1 = nullptr;
    QPlainTextEdit* txtDetalle = nullptr;

    // Load: the order's account, the title and the state list (run once, when first shown).
    void Form_Load();
    // Records the movement and finishes the order for a finishing state. Answers whether the
    // movement was stored.
    // Rechazo receives the transition rule's refusal, judged inside the movement's write.
    bool GrabarEstado(QString* Rechazo = nullptr);

public slots:
    void cmdGuardar_Click();
    void CmdHistorial_Click();
    void cmdSalir_Click();
    void MSFlexGrid1_Click();
    void txtIdStatus_Validate();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void LlenaLista();
    bool m_cargado = false;
};
