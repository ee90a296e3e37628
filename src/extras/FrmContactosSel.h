#pragma once
// Picks the contacts of one account an e-mail goes to: the account's contacts with their
// addresses, each with a check box; "Aceptar" hands back the ticked addresses joined by ";".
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
};

} // namespace extras
