#pragma once
// The main window opened on the demo company as the program opens it, with the real AGENDA page
// handed over by the same constructor the program installs.
#include "app/Inicio.h"
#include "app/frmMain.h"
#include "calendar/PaginaCalendario.h"
#include "main/Instalacion.h"
#include "data/DB_Dll.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include <QLayout>
#include <memory>

namespace ventanaprincipal {

// The page handed to the main window as the program does it.
inline void instalaPagina(calendar::PaginaCalendario*& vista) {
    app::setConstructorPaginaAgenda(
        [&vista](QWidget* p, app::PaginaAgenda& c) { vista = agenda_main::ArmaPaginaAgenda(p, c); });
}

// The main window of ADMIN on the demo company, loaded as at start-up, with its AGENDA page.
inline std::unique_ptr<app::frmMain> abreVentana(calendar::PaginaCalendario*& vista) {
    instalaPagina(vista);
    app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=DEMO;@Usuario=ADMIN;@Password=ADMIN;"));
    data::resetBasesDeDatos();
    auto w = std::make_unique<app::frmMain>();
    w->Form_Load();
    return w;
}

} // namespace ventanaprincipal
