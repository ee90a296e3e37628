#pragma once
// "Cambiar Fechas Orden de Trabajo": asks for a new date and time of a work order. Writes nothing:
// the work-order list reads Aceptar, FhFecha and FhHora after it closes and records the dates.
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace workorders {

class FrmFechas : public QDialog {
    Q_OBJECT
public:
    explicit FrmFechas(QWidget* parent = nullptr);

    QString FhFecha;
    QString FhHora;
    bool Aceptar = false;

    // Shows FhFecha and FhHora in the fields (what loading does).
    void Form_Load();

    QLabel* LblFecha = nullptr;
    QLabel* LblHora = nullptr;
    QLabel* Label1 = nullptr;
    QList<QLineEdit*> txtFields; // 0 the date, 1 the time
    QToolButton* ImgConsulta = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void ImgConsulta_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

} // namespace workorders
