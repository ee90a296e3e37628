#pragma once
// The news editor "Novedades": one news record with its account, task, state, priority, detail,
// assigned user, maintained unit (with the visit calculator) and work stopwatch, and the
// follow-up entry ("Agendar:"). Opened without waiting, a new window each time; after a
// successful save it stays open, cleared for the next record.
//
//   auto* w = new news::FrmNovedades;   // w->ID = "0" for a new record, or a stored ID
//   w->Form_Load();
//   w->show();
#include "news/Cronometro.h"
#include "news/Novedades.h"
#include "ui/VentanasAbiertas.h"
#include <QComboBox>
#include <QDialog>
#include <QHash>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include "base/Reloj.h"
#include <QToolBar>
#include <QVariant>
#include <array>

namespace news {

class FrmNovedades : public QDialog, public ui::EdicionSinGuardar {
    Q_OBJECT
public:
    explicit FrmNovedades(QWidget* parent = nullptr);

    // ---- inputs ----
    QString ID = QStringLiteral("0");
    QString CodigoMant;
    QVariant FhUltimoMantenimiento, HsActuales, HsMantenimiento, HsSemanales, FhProximoMantenimiento,
        FhProximoMantenimientoEsp, FhUltimoMantenimientoEsp, HsMantenimientoEsp;
    bool ObligatorioMantenimiento = false;

    // ---- controls ----
    std::array<QWidget*, 19> txtFields{}; // by index; reach them by data field with Campo()
    QLabel *LblCuenta = nullptr, *lblTarea = nullptr, *lblEstado = nullptr;
    QRadioButton *optPri1 = nullptr, *optPri2 = nullptr, *optPri3 = nullptr, *optPri4 = nullptr;
    QComboBox* cboUsuarios = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QToolBar* TBar = nullptr;
    QToolBar* TbarTimer = nullptr;
    QLabel *lblInicio = nullptr, *lblFin = nullptr, *lblTimer = nullptr;
    QPushButton* CmdCalcularVisita = nullptr;
    QGroupBox* FrmMantenimiento = nullptr;
    base::Reloj* Timer1 = nullptr;

    QWidget* Campo(const QString& dataField) const;
    QString Texto(const QString& dataField) const;
    void PonTexto(const QString& dataField, const QString& texto);
    QAction* Boton(QToolBar* barra, const QString& clave) const;

    // ---- operations ----
    void Form_Load();
    void LimpiarNovedad();
    void CargarUsuarios();
    void CargarEstados();
    void CargarNovedad();
    // After another command stored a change of the record shown or of its unit: every value the
    // operator left as loaded shows what is stored, his changes stay; a record gone is let go and
    // the operator told.
    void RepasaNovedad();
    void MSFlexGrid1_Click(int fila);
    // Checks one field (Enter); answers false, with the operator told why, when it refuses.
    bool ValidarCampo(QWidget* campo);
    void ConsultarCampo();
    // F2: answers whether the record was saved.
    bool GrabaNovedad();
    void CmdCalcularVisita_Click();
    void TbarTimer_ButtonClick(const QString& clave);
    void Timer1_Timer();
    void TBar_ButtonClick(const QString& clave);

    // What the window holds, as the save takes it.
    Novedad Registro() const;

    // The operator changed the record since it was loaded or cleared (the stopwatch started counts).
    bool HayCambiosSinGuardar() const override;
    bool GuardaCambios() override { return GrabaNovedad(); }

    QWidget* CampoActual = nullptr;
    bool HuboError = false;
    Cronometro& Reloj() { return m_cronometro; }

signals:
    // A record was stored: the news list that shows it reads it again.
    void NovedadGrabada();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void construye();
    void bloqueMantenimiento();
    void disposicionMantenimiento(bool abierto);
    // Shows a unit's hours and dates in the block (and its account when asked); false when the unit
    // cannot be read.
    bool muestraUnidad(const QString& codigo, bool conCuenta);
    void quitaAsignadoOculto();
    // The account as the save takes it: checked again (confirmed with Enter or not), so that an
    // unknown one is refused and the name beside it is the name of the account saved.
    bool cuentaAlGrabar();
    bool m_cuentaTipeada = false; // the account was typed since its last check
    QHash<QString, QWidget*> m_porCampo; // the fields by data field, in capitals
    QString m_unidadMostrada; // the unit whose values the block shows
    int m_asignadoOculto = -1; // the combo entry added for a stored assignee the list does not hold
    void muestraCronometro();
    Cronometro m_cronometro;
    // What the window loaded (the record, or the cleared window, and the unit the block shows):
    // what the operator changed is what differs from it.
    base::Cargados::Valores valores() const;
    void tomaCargados();
    base::Cargados m_cargados;
    // Shows the values given (by field name) in the fields whose text differs.
    void ponValores(const base::Cargados::Valores& v);
    void ponAsignado(const QString& para);
};

} // namespace news
