#pragma once
// "Insertar Tareas": adds one task line (technician, task, description, estimated time and
// observations) to an open work order that the caller names. Its only write is one row of
// V_MV_CPTETAREAS; "Borrar" removes every task line of the order after two questions, never the
// lines of an order that has been invoiced.
//
// Caller: make the window, set SUCURSAL, NUMERO, LETRA and IDCOMPLEMENTO ("0"), call
// TxtFields_KeyDown(2, 13, 0) (loads the order and enables the entry), then exec().
#include <QDialog>
#include <QList>
#include <memory>

namespace ado {
class Recordset;
}
namespace inhouse {
class BusquedaCodigo;
}
class BarraAcciones;
class QLabel;
class QCheckBox;
class QGroupBox;

class frmTareaAdd : public QDialog {
    Q_OBJECT
public:
    explicit frmTareaAdd(QWidget* parent = nullptr);
    ~frmTareaAdd() override;

    // The daily-task report program of the suite that "Reporte" starts (a file of the program folder).
    static QString& ProgramaReporte();

    BarraAcciones* TbarAcciones = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QList<QWidget*> txtFields; // by DataField; Observaciones is a multi-line box
    QList<QLabel*> lbldesc; // 0: technician's name, 1: customer's name
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QCheckBox* Chkfinalizada = nullptr;
    inhouse::BusquedaCodigo* BusquedaCodigo1 = nullptr;

    // A field's element and its text, by DataField (case ignored).
    QWidget* Campo(const QString& dataField) const;
    QString Texto(const QString& dataField) const;
    void PonTexto(const QString& dataField, const QString& texto);
    int Indice(const QString& dataField) const;

    // --- behaviour ---
    void TxtFields_KeyDown(int Index, int KeyCode, int Shift);
    void CampoValida(QWidget* campo);
    bool Datosvalidos();
    // Refreshes every description label; a missing code is told only for the field being validated
    // (all of them when none is given).
    void VerRelacion(QWidget* validado = nullptr);
    // The field is being left: the labels that describe it show the name of the code it holds
    // ("..." for none or an unknown one). Nothing is checked or said.
    void NombreDeCampo(QWidget* campo);
    void ConsultarCampo();
    void Inicializa();
    void DetalleOn(bool Off);
    void GrabaTarea();

    bool Borrando = false;
    bool Modificando = false;
    bool Grabando = false;
    bool HayError = false;
    QWidget* ControlActivo = nullptr;
    int IndiceActivo = -1;

public slots:
    void TbarAcciones_AccionBarra(const QString& Accion);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Form_Load();
    void AbrirRecordset(const QString& tabla);
    bool Form_KeyDown(int tecla);
    void CargaOrden(QWidget* campo);
    void aviso(const QString& texto);
    void CodigoElegido();
    QString m_tablaActiva;
    std::shared_ptr<ado::Recordset> RsTablaActiva;
};
