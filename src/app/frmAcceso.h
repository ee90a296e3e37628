#pragma once
// The connection dialog "Control de Acceso": user and password of the application user, database,
// server and platform, and the list of registered connections ("BASES.TXT"). "Conectar" accepts,
// "Registrar" tests the typed connection and registers it, "Crear Acceso Directo" puts a launcher
// of the program on the desktop. The prompts of the boxes are placeholders, never values.
#include "data/DB_Dll.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace app {

class frmAcceso : public QDialog {
    Q_OBJECT
public:
    explicit frmAcceso(QWidget* parent = nullptr);

    bool Aceptar = false;
    QLineEdit* TxtUserId;
    QLineEdit* TxtUserPassword;
    QLineEdit* TxtDbName;
    QLineEdit* TxtServidor;
    QLineEdit* TxtPuerto;
    QComboBox* CboPlataformaDB;
    QListWidget* lstBases;
    QPushButton* bcAceptar;
    QPushButton* bcCancelar;
    QPushButton* CmdRegistrar;
    QPushButton* CmdLineaComando;
    QLabel* Label8;

    void llenarlist();
    void AsignarDatosBase();
    // Shows the dialog modally with these values and reads the answer back (the connection hook of
    // the start-up and of the data-access class).
    static void Mostrar(data::DatosDialogoAcceso& datos);

public slots:
    void bcAceptar_Click();
    void bcCancelar_Click();
    void CmdRegistrar_Click();
    void CmdLineaComando_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_puerto;
    bool m_pruebaCancelada = false; // the last connection test was cancelled by the operator
    bool m_servidorInalcanzable = false; // the last connection test found no server answering
};

} // namespace app
