#pragma once
// The program's own message box for messages that go away by themselves: a title, a message and
// "&Aceptar"; with Espera above 0 it closes itself after that many seconds.
//
//   ui::FrmMsgBox m;
//   m.Mensaje = "Mensaje Enviado correctamente"; m.Titulo = "Aviso del mail"; m.Espera = 2;
//   m.exec();
//
// The wait is a timer: the rest of the program keeps running and "&Aceptar" closes the box at once.
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include "base/Reloj.h"

namespace ui {

class FrmMsgBox : public QDialog {
    Q_OBJECT
public:
    explicit FrmMsgBox(QWidget* parent = nullptr);

    // The controls, for the program and its tests.
    QLabel* LblMensaje() const { return m_LblMensaje; }
    QFrame* Line1() const { return m_Line1; }
    QLabel* Image1() const { return m_Image1; }
    QPushButton* CmdAceptar() const { return m_CmdAceptar; }

    QString Titulo;
    QString Mensaje;
    qint16 Espera = 0; // seconds; 0 or less waits for the operator

    // Puts Titulo and Mensaje into the window again, for a caller that changes them while shown.
    void ActualizarLeyenda();

    // Shows a message that closes by itself after `espera` seconds (0: waits for the operator).
    static void Mostrar(const QString& mensaje, const QString& titulo, int espera, QWidget* parent = nullptr);

public slots:
    void CmdAceptar_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_LblMensaje = nullptr;
    QFrame* m_Line1 = nullptr;
    QLabel* m_Image1 = nullptr;
    QPushButton* m_CmdAceptar = nullptr;
    void Form_Load();
    void Form_Activate();
    base::Reloj m_espera{this}; // the box's own: it runs while the box is shown inside an operation
    bool m_cargado = false;
};

} // namespace ui
