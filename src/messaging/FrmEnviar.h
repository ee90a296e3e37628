#pragma once
// The sending window: an e-mail through the installation's mail account, or a WhatsApp message.
// The window is thin: its state and commands are an Envio (Envio.h); each handler copies the boxes
// into it, runs the command and shows the result.
//
// Openers set the public properties of envio(), then call Cargar() (the window's load), fill the
// boxes they fill (envio().De, Para, ... then mostrar()), and either show the window or call
// cmdSend_Click().
//
// The WhatsApp frame, the address look-up and the opening of attachments and pictures plug in
// through extensions: functions run once per window when it is built, which add their controls to
// frameWhatsapp and set the command hooks below.
#include "messaging/Envio.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <functional>

namespace mensajeria {

class FrmEnviar : public QDialog {
    Q_OBJECT
public:
    explicit FrmEnviar(QWidget* parent = nullptr);
    ~FrmEnviar() override;

    Envio& envio() { return m_envio; }

    // The window's load (once); showing the window or sending runs it when the opener did not.
    void Cargar();
    bool cargado() const { return m_cargado; }
    // The mail of a voucher (CorreoComprobante.h) on this window.
    void VerificaeMail(QString& Cuenta, QString& TC, const QString& IdComprobante, bool& PorPantalla, bool& ForzarEnvio,
                       const QString& eMailFijo);
    // Boxes to Envio and back.
    void leer();
    void mostrar();

    // ---- controls, by their names ----
    QGroupBox* Frame1 = nullptr;
    QRadioButton* optMetodoEnvio[2] = {nullptr, nullptr};
    QLabel* Image1 = nullptr; // WhatsApp picture
    QLabel* Image2 = nullptr; // e-mail picture
    QCheckBox* ChkAutomatico = nullptr;
    QLabel* LblMailWSapp = nullptr;
    QGroupBox* Frame5_0 = nullptr;
    QLineEdit* txtFields[5] = {nullptr, nullptr, nullptr, nullptr, nullptr}; // De, Para, Asunto, (Mensaje), RutaImagen
    QPlainTextEdit* txtMensaje = nullptr; // txtFields(3), "Mensaje"
    QLineEdit* TxtNombre = nullptr;
    QLineEdit* TxtCargo = nullptr;
    QLineEdit* TxtTelefono = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* CmdConsultar = nullptr;
    QPushButton* cmdExit = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLineEdit* txtAttach = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QPushButton* CmdAbrir = nullptr;
    QTextBrowser* WebBrowser1 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLabel* lblProgress = nullptr;
    QListWidget* lstStatus = nullptr;
    QGroupBox* frameWhatsapp = nullptr;
    QVBoxLayout* layoutWhatsapp = nullptr; // extensions add their controls here
    QLineEdit* txtParaWhatsapp = nullptr;
    QPlainTextEdit* txtMensajeWhatsapp = nullptr;
    QFrame* frmEspera = nullptr;

    // ---- command hooks the extensions set ----
    std::function<void()> enviarWhatsapp; // F2 in WhatsApp mode
    std::function<void()> consultarContacto; // F5 in WhatsApp mode
    std::function<void()> consultarDestinatarios; // CmdConsultar, F5 in e-mail mode
    std::function<void()> abrirAdjunto; // CmdAbrir

    using Extension = std::function<void(FrmEnviar&)>;
    static void agregaExtension(Extension e);

    // The box bound to a data field ("De", "Para", "Asunto", "RutaImagen"; "Mensaje" is txtMensaje).
    QWidget* IndiceCampo(const QString& campo) const;

public slots:
    void cmdSend_Click();
    void cmdExit_Click();
    void cmdBrowse_Click();
    void optMetodoEnvio_Click(int Index);
    // The window's keys, by mode.
    void teclaF2();
    void teclaF5();
    void teclaEsc();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void despues(); // after a command: focus, closing
    void aplicaModo();
    void muestraCaja(QLineEdit* caja, const CajaContacto& c);

    Envio m_envio;
    bool m_cargado = false;
    bool m_ocupado = false;
    bool m_previewCargado = false;
};

} // namespace mensajeria
