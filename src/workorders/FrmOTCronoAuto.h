#pragma once
// "Generar Ordenes de Trabajo segun cronogramas": lists the schedule masters whose template order
// exists and generates the work orders of their pending occurrences up to a horizon date.
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace workorders {

class EditorGrilla;

class FrmOTCronoAuto : public QDialog {
    Q_OBJECT
public:
    explicit FrmOTCronoAuto(QWidget* parent = nullptr);

    bool Aceptar = false;

    QLabel* LblFecha = nullptr;
    QList<QLineEdit*> txtfields; // 0 the horizon date
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QPushButton* CmdExcel = nullptr;
    // The in-grid editor (its box is TxtEdit); what it changes is shown only, never saved.
    EditorGrilla* Editor = nullptr;
    QLabel* lblArticulo = nullptr;
    QTableView* MSFlexGrid1 = nullptr;
    QLabel* LblGenerando = nullptr;

    void Form_Load();
    void CargarOT();
    void InicializaGrid();
    bool CampoValida(QLineEdit* campo);
    // The order numbers of the listed schedules, in grid order.
    QStringList OrdenesListadas() const;

    // After a generation: the orders made, and the occurrences that could not be made.
    int Generadas = 0;
    int Fallidas = 0;

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();
    void CmdExcel_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QStandardItemModel* m_modelo = nullptr;
};

} // namespace workorders
