#pragma once
// Quick entry of a customer or a supplier: the operator types the data (or fetches them from the
// tax agency with [F7]) and either stores a habitual account ([F2]) or settles for the generic
// occasional account of the kind ([F3]).
//
// Protocol of the caller: set esCliente (and EsDesdeMaestro), optionally write into the fields
// through Campo(name) (which loads the dialog, so the mode must be set first), exec() the dialog,
// then read Aceptar and gCodigo. [F2]/[F3] hide the dialog and keep what was typed for the next
// showing; [ESC] discards it (the next showing starts afresh).
#include "lookups/AltaCuentas.h"

#include <QDialog>
#include <QSet>
#include <array>
#include <functional>
#include <tuple>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace inhouse {
class BusquedaCodigo;
}

namespace lookups {

class FrmCliEventual : public QDialog {
    Q_OBJECT
public:
    explicit FrmCliEventual(QWidget* parent = nullptr);
    ~FrmCliEventual() override;

    // --- public variables ---
    bool Aceptar = false;
    QString gCodigo;
    bool esCliente = false;
    bool EsDesdeMaestro = false;
    bool EsEventual = false; // kept for the suite's callers; no behaviour
    bool Automatico = false; // likewise

    // --- controls ---
    std::array<QLineEdit*, 11> txtFields{};
    std::array<QLabel*, 4> lblDetalle{}; // 0 document type, 1 province, 3 VAT condition (2 unused)
    QFrame* Frame1 = nullptr;
    QLabel* LblProceso = nullptr;
    QPushButton* CmdValidaCuit = nullptr;
    QPushButton* CmdConstancia = nullptr;
    QPushButton* CmdEventual = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* cmdConsultar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    inhouse::BusquedaCodigo* BusquedaCodigo1 = nullptr;

    // The entry field bound to a data field (loads the dialog first).
    QLineEdit* Campo(const QString& dataField);
    // Runs the load now when it has not run (the first showing does it otherwise).
    void Carga();

    // --- procedures of the dialog ---
    void CampoValida(QLineEdit* campo);
    void Consultar();
    void AgregarCliente(bool EsGenerica);
    void AgregarProveedor(bool EsGenerica);
    // The result of the last store ([F2] or [F3]).
    const Alta& UltimaAlta() const { return m_ultimaAlta; }

    // Tests replace what opens the registration-certificate page (nullptr: the desktop's browser).
    static void setAbreDireccion(std::function<bool(const QUrl&)> abre);

public slots:
    void CmdAceptar_Click();
    void CmdEventual_Click();
    void CmdCancelar_Click();
    void cmdConsultar_Click();
    void CmdValidaCuit_Click();
    void CmdConstancia_Click();
    void BusquedaCodigo1_CodigoElegido();
    void BusquedaCodigo1_LostFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Form_Load();
    void Form_Activate();
    void aplicaModo();
    void descartaDatosAfipAjenos();
    bool Form_KeyDown(int tecla);
    void txtFields_GotFocus(int indice);
    void txtFields_KeyDown(int indice, int codigo);
    void txtFields_KeyUp(int indice, QKeyEvent* e);
    void txtFields_LostFocus(int indice);
    void confirmaCampo(int indice);
    void muestraProceso(const QString& texto);
    void ajustaProceso();
    void agrega(bool cliente, bool generica);
    bool camposCodificadosValidos();
    DatosCuenta datos();
    QString texto(const QString& dataField);
    void pone(const QString& dataField, const QString& valor);
    int indice(const QString& dataField) const;

    bool m_cargado = false;
    int m_actual = 0;
    bool m_errorCampo = false;
    QSet<int> m_marcados; // fields that got the focus and were not validated since
    Alta m_ultimaAlta;
    // The mode the window shows (applied from the flags at each showing).
    bool m_maestro = false;
    bool m_cliente = false;
    // What the last tax-agency look-up wrote: the CUIT it was for, and each field's text before
    // and after, so that a changed CUIT takes back what still stands as the look-up left it.
    QString m_cuitAfip;
    QList<std::tuple<QString, QString, QString>> m_llenadoAfip; // data field, before, after
};

// True for the suite's point-of-sale and kitchen-order programs, where [F2] is disabled; this
// program is none of them.
bool EsProgramaPuntoDeVenta();

} // namespace lookups
