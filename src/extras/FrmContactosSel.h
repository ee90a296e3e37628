#pragma once
// Picks the contacts of one account an e-mail goes to: the account's contacts with their
// addresses, each with a check box; "Aceptar" hands back the ticked addresses joined by ";".
// Without an account loaded there is nothing to send to: "Aceptar" then answers not accepted, so
// a caller never sends a mail to nobody.
#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

namespace extras {

class FrmContactosSel : public QDialog {
    Q_OBJECT
public:
    explicit FrmContactosSel(QWidget* parent = nullptr);

    QString jCliente;
    bool jAceptar = false;
    QString jEmails;

    void Form_Load();
    void CmdAceptar_Click();
    void CmdCancelar_Click();

    QLabel* LblTitulo = nullptr;
    QListWidget* LstContactos = nullptr;
    QPushButton* CmdAceptar = nullptr;
    QPushButton* CmdCancelar = nullptr;
    QLabel* Label2 = nullptr;

private:
    bool m_cuentaCargada = false; // the load went past the account check
};

} // namespace extras
