#pragma once
// The older mailer ("Enviar E-Mail"): hands an e-mail to the suite's external mail program instead
// of sending it itself. It writes the request file "cfgMail.txt", starts the mail program with
// that file and archives the attachment archive "Archivos.ZIP" in a dated folder
// "E-MAILS/ENVIOS/<date>/<time>". The program folder may be read-only: the request, the archive
// and the attachment folder live in the data folder.
#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QGroupBox;

namespace mensajeria {

// The request: DESTINATARIO, ASUNTO, one MENSAJE line per line of the message, ARCHIVO; each line
// ended by CR LF.
QString TextoPedidoMail(const QString& direccion, const QString& asunto, const QString& mensaje,
                        const QString& carpetaAdjuntos);
// "<base>/E-MAILS/ENVIOS/<dd-mm-yyyy>/<hh.mm.ss>" for the workstation's date and time.
QString CarpetaArchivoMail(const QString& base, const QDateTime& momento);

// Starts the external mail program (program, arguments); answers whether it started. Tests
// replace it.
using IniciaProgramaMail = std::function<bool(const QString&, const QStringList&)>;
void setIniciaProgramaMail(IniciaProgramaMail f);

class frmMailI4 : public QDialog {
    Q_OBJECT
public:
    explicit frmMailI4(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLineEdit* txtMails0 = nullptr; // txtMails(0): the address
    QLineEdit* txtMails1 = nullptr; // txtMails(1): the subject
    QPlainTextEdit* txtMails2 = nullptr; // txtMails(2): the message
    QPushButton* cmdAceptar = nullptr;
    QPushButton* cmdCancelar = nullptr;

    // The name of the suite's mail program in the program folder.
    static QString ProgramaMail() { return QStringLiteral("I4Mail.exe"); }

public slots:
    void cmdAceptar_Click();
    void cmdCancelar_Click();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

} // namespace mensajeria
