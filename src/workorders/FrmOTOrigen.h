#pragma once
// "Orden de Trabajo Origen": asks for the origin work order (the master of the schedule) of the
// orders chosen in the work-order list. Checks that the origin exists, belongs to the account and
// has a schedule of its own, marks that schedule principal and reports Aceptar; the list records
// the origin in its orders afterwards.
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace workorders {

// The accept's checks and its one write. Answers true when the origin may be used; otherwise
// Mensaje holds the refusal ("ATENCION"). An origin whose schedule row is itself an occurrence of
// another schedule is refused, so no second master is made of it. A database error while marking
// the schedule principal does not refuse the origin: its description goes to AvisoMarca, for the
// operator to read, and nothing of the mark is written.
bool AceptaOrigenOT(const QString& Cuenta, const QString& Origen, QString& Mensaje, QString* AvisoMarca = nullptr);

class FrmOTOrigen : public QDialog {
    Q_OBJECT
public:
    explicit FrmOTOrigen(QWidget* parent = nullptr);

    bool Aceptar = false;

    // 0 SUCURSAL, 1 NUMERO, 2 LETRA, 3 CUENTA.
    QList<QLineEdit*> txtFields;
    QLabel* lbldesc = nullptr;
    QPushButton* cmdAceptar = nullptr;
    QPushButton* CmdConsultar = nullptr;
    QPushButton* cmdCancelar = nullptr;

    void Form_Load();
    // Checks one field (formats branch and number, looks the account up); false when it failed.
    bool CampoValida(QLineEdit* campo);
    // F5 (and "Consultar"): by the tag of the field that last had the focus, the customers or the
    // customer's orders that head a schedule; the choice goes into the fields.
    void ConsultarOT();

    // The field that last got the focus (none before the first).
    QLineEdit* UltimoCampo = nullptr;

public slots:
    void cmdAceptar_Click();
    void cmdCancelar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

} // namespace workorders
