#pragma once
// "Cronograma": the schedule of one work order: its step (every N days, weeks, months or years),
// its repetitions, whether the order is the origin (master) of its schedule, and its occurrences.
// Saving writes the order's schedule row, rebuilds the occurrences, writes back the dates and
// numbers edited in the grid and generates the orders already due.
#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace workorders {

class EditorGrilla;

class FrmOTCronograma : public QDialog {
    Q_OBJECT
public:
    explicit FrmOTCronograma(QWidget* parent = nullptr);

    QString nroOt;
    bool Aceptar = false;
    // Something was stored ("Cargar >>>" or "F2 &Aceptar", the orders generated with it): the pages
    // that list orders read them again when the window closes.
    bool Grabado = false;

    QLabel* LblOT = nullptr;
    QLabel* LblCli = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label6 = nullptr;
    QList<QLineEdit*> TxtFields; // 0 "Crono", 1 "Repeticiones"
    QComboBox* CmbFrecuencia = nullptr;
    QCheckBox* ChkOrigen = nullptr;
    QPushButton* CmdCargar = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QLabel* lblArticulo = nullptr;
    QTableView* MSFlexGrid1 = nullptr;
    // The in-grid editor (its box is TxtEdit).
    EditorGrilla* Editor = nullptr;

    void CargarOT();
    void CargarGrid();
    void InicializaGrid();
    // The save. False when a grid cell is not valid (told to the operator; nothing written).
    bool ActualizaCronograma();
    bool CampoValida(QLineEdit* campo);
    void MsflexKey(int KeyCode);
    QStandardItemModel* Grilla() const { return m_modelo; }

public slots:
    void CmdCargar_Click();
    void CmdAceptar_Click();
    void CmdCancelar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The window loads when it is first shown, whoever opens it.
    void showEvent(QShowEvent* e) override;

private:
    QStandardItemModel* m_modelo = nullptr;
    // The step, unit, repetitions and origin mark as the window showed them when loaded (or after
    // its last save): the save stores only those the operator changed, and keeps the stored ones.
    struct Mostrado {
        bool cargado = false; // the load ran
        bool cronograma = false; // the order's schedule row was there when the window read it
        bool origen = false;
        QString crono, repeticiones, unidad;
    } m_mostrado;
    void recuerdaMostrado();
};

} // namespace workorders
