#pragma once
// The window of the automatic e-mail events: one event of V_MA_EMAIL at a time, with the voucher
// types (and the cash-box closing) that trigger it. The work is an EventosCorreo; the window shows
// it and hands it the toolbar's actions.
#include "messaging/EventosCorreo.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

namespace mensajeria {

class frmeMail : public QDialog {
    Q_OBJECT
public:
    explicit frmeMail(QWidget* parent = nullptr);

    EventosCorreo& eventos() { return m_ev; }

    QToolBar* TbarAcciones = nullptr;
    QLineEdit* TxtFields[4] = {nullptr, nullptr, nullptr, nullptr}; // Evento, De, Para, Asunto
    QPlainTextEdit* TxtMensaje = nullptr; // TxtFields(4), "Mensaje"
    QCheckBox* ChkFields[2] = {nullptr, nullptr};
    QListWidget* LstCpte = nullptr;
    QStatusBar* sbStatusBar = nullptr;

    void leer();
    void mostrar();

public slots:
    void AccionBarra(const QString& accion);
    // Enter in an entry box: validation, then the next box.
    void Confirma(int indice);

private:
    void ConsultarEvento();
    void focoEvento();
    EventosCorreo m_ev;
    int m_actual = 0;
};

} // namespace mensajeria
