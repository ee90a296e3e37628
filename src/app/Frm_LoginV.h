#pragma once
// The change-of-user dialog "Introduzca contraseña": the users of the agenda's family (not groups)
// in a list, a password box, Aceptar and Cancelar. Accepted, it sets the application user and the
// cash box of the login state; the caller reads cancelar and Usuario after it closes.
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace app {

class Frm_LoginV : public QDialog {
    Q_OBJECT
public:
    explicit Frm_LoginV(QWidget* parent = nullptr);

    bool OK = false;
    bool cancelar = false;
    QString Usuario;
    QString Clave;

    QListWidget* LstUsuarios;
    QLineEdit* txtContrasenia;
    QPushButton* CmdAceptar;
    QPushButton* CmdCancelar;

    // Fills the list (the first user selected) and centres the dialog.
    void Form_Load();

public slots:
    void CmdAceptar_Click();
    void CmdCancelar_Click();
};

} // namespace app
