#pragma once
// The agenda notice: a technician changed the state of a work order. The main window's poll fills
// it and shows it with MostrarNotificacion; its close timer (or the "cerrar" link) closes it the
// same way. "Ver Orden de Trabajo >>" asks the main window to load the order's first task.
//
//   auto* n = new ui::FrmNotificacionAgenda();          // deletes itself when closed
//   n->LblTitulo->setText(...); n->nIdComprobante = ...; ...
//   n->TimerCerrarNoti = &frmMain->TimerCerrarNoti;
//   QObject::connect(n, &ui::FrmNotificacionAgenda::AsignarDatos, frmMain, &frmMain::AsignarDatos);
//   ui::MostrarNotificacion(n, 0, 220, 5, 4275, 2205);
#include "ui/Enlace.h"

#include <QLabel>
#include <QPointer>
#include "base/Reloj.h"
#include <QWidget>

namespace ui {

class FrmNotificacionAgenda : public QWidget {
    Q_OBJECT
public:
    explicit FrmNotificacionAgenda(QWidget* parent = nullptr);

    // The controls, for the program and its tests.
    QLabel* Image1() const { return m_Image1; }
    Enlace* lblCerrar() const { return m_lblCerrar; }
    Enlace* Lblver() const { return m_Lblver; }

    QString nIdComprobante; // the work order's IdComprobante
    QString nIdComplemento; // its IdComplemento
    QString nCliente; // its account

    // The main window's close timer; "cerrar" stops it.
    QPointer<base::Reloj> TimerCerrarNoti;

    // Filled in by the main window, which still reaches them as members.
    QLabel* LblTitulo = nullptr;
    QLabel* LblSubtitulo = nullptr;
    QLabel* LblDesc = nullptr;

    // The ID of the first task of the notice's work order ("" when it has none). Values travel as
    // parameters of the statement, never inside its text.
    QString PrimeraTareaDeLaOrden() const;

signals:
    // Load the task into the task-entry panel of the main window (Fila 0).
    void AsignarDatos(QString ID, long Fila);

public slots:
    void lblCerrar_Click();
    void Lblver_Click();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* m_Image1 = nullptr;
    Enlace* m_lblCerrar = nullptr;
    Enlace* m_Lblver = nullptr;
};

} // namespace ui
