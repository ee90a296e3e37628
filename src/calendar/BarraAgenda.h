#pragma once
// The toolbar of the AGENDA page (Toolbar4): the four views, cut/copy/paste on the calendar, the
// provider chooser, page set-up, preview and print, the agenda search and the sharing of the
// agenda. After every click, whatever the button, cut/copy/paste follow what the calendar's view
// allows now. The commands that belong to the page's menus are hooks the page sets.
#include <QToolBar>
#include <functional>

class QAction;

namespace calendar {

class PaginaAgenda;

class BarraAgenda : public QToolBar {
    Q_OBJECT
public:
    explicit BarraAgenda(PaginaAgenda& pagina, QWidget* parent = nullptr);

    // The button at `indice` (from 1, as the toolbar numbers them; separators included).
    QAction* Boton(int indice) const;
    void ButtonClick(int indice);
    void ActualizarBotonesEdicion();
    // Shows pressed the view button of the calendar's view (none for the timeline).
    void MarcaVista();
    // The agenda search (button 18).
    void BuscarEnAgenda();

    std::function<void()> mnuOpenDataProvider_Click;
    std::function<void()> mnuPageSetup_Click;
    std::function<void()> mnuPrintPreview_Click;
    std::function<void()> mnuPrintCalendar_Click;
    std::function<void()> CompartirAgenda;

private:
    PaginaAgenda& m_pagina;
    QList<QAction*> m_botones; // position i-1 holds button i
};

} // namespace calendar
