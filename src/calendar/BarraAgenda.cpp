/*
 * Builds the toolbar from a table of twenty entries and turns a click into a call on the page's
 * calendar or on a hook. A button is known by its place in the table, counted from 1, and
 * ButtonClick chooses the action by that number. The calendar is asked of the page anew in each
 * method and may be null, in which case its commands do nothing. A click ends by bringing cut,
 * copy and paste up to date, directly or through the search.
 */
#include "calendar/BarraAgenda.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/FrmBuscarAg.h"
#include "calendar/PaginaAgenda.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include <QActionGroup>
#include <QStyle>
#include <QToolButton>

namespace calendar {

namespace {

struct DefBoton {
    const char* texto; // empty: separator or placeholder
    int icono; // QStyle standard pixmap, -1 none
    bool grupo;
};

} // namespace

BarraAgenda::BarraAgenda(PaginaAgenda& pagina, QWidget* parent) : QToolBar(parent), m_pagina(pagina) {
    setObjectName(QStringLiteral("Toolbar4"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The order is part of the logic: Buscar stands at position 17 counted from 0, so it is button
    // 18 in ButtonClick, and the view and edit buttons are reached at the fixed positions 0 to 3
    // and 5 to 7.
    const DefBoton botones[20] = {
        {"Dia", -1, true},
        {"Semana Trabajo", -1, true},
        {"Semana", -1, true},
        {"Mes", -1, true},
        {"", -1, false},
        {"Cortar", -1, false},
        {"Copiar", -1, false},
        {"Pegar", -1, false},
        {"", -1, false},
        {"", -1, false}, // placeholder
        {"", -1, false},
        {"Abrir Proveedor", QStyle::SP_DialogOpenButton, false},
        {"", -1, false},
        {"Configurar Pagina", QStyle::SP_FileDialogDetailedView, false},
        {"Vista Previa", QStyle::SP_FileDialogContentsView, false},
        {"Imprimir", QStyle::SP_DialogSaveButton, false},
        {"", -1, false},
        {"Buscar", QStyle::SP_FileDialogStart, false},
        {"", -1, false},
        {"Compartir", QStyle::SP_DirLinkIcon, false},
    };
    auto* vistas = new QActionGroup(this);
    vistas->setExclusive(true);
    for (int i = 0; i < 20; ++i) {
        const DefBoton& b = botones[i];
        QAction* a = nullptr;
        if (*b.texto == 0) {
            // Separators are actions too and join m_botones, which keeps position and button
            // number one apart.
            a = addSeparator();
        } else {
            a = addAction(QString::fromUtf8(b.texto));
            a->setToolTip(QString::fromUtf8(b.texto));
            if (b.icono >= 0) {
                // Buttons with a picture show only it (the text is their tool tip), so that the bar
                // fits beside the agenda chooser.
                a->setIcon(style()->standardIcon(QStyle::StandardPixmap(b.icono)));
                // The tool button exists only once the action is on the bar; its own style
                // overrides the bar's text beside the icon.
                if (auto* boton = qobject_cast<QToolButton*>(widgetForAction(a)))
                    boton->setToolButtonStyle(Qt::ToolButtonIconOnly);
            }
            if (b.grupo) {
                a->setCheckable(true);
                vistas->addAction(a);
            }
        }
        const int indice = i + 1;
        // setChecked emits toggled and not triggered, so marking a view from code does not run
        // ButtonClick.
        connect(a, &QAction::triggered, this, [this, indice] { ButtonClick(indice); });
        m_botones << a;
    }
    if (m_pagina.Calendario()) {
        const int v = m_pagina.Calendario()->viewType();
        if (v >= 0 && v <= 3) m_botones[v]->setChecked(true);
    }
    ActualizarBotonesEdicion();
}

QAction* BarraAgenda::Boton(int indice) const { return m_botones.value(indice - 1); }

void BarraAgenda::ButtonClick(int indice) {
    calendarcontrol::CalendarControl* cal = m_pagina.Calendario();
    auto corre = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (indice) {
    case 1:
    case 2:
    case 3:
    case 4:
        // Button 3 sets view type 2: the first four buttons stand in the order of the view types.
        if (cal) cal->setViewType(indice - 1);
        m_botones[indice - 1]->setChecked(true);
        break;
    case 6:
        if (cal) cal->activeView().cut();
        break;
    case 7:
        if (cal) cal->activeView().copy();
        break;
    case 8:
        if (cal) cal->activeView().paste();
        break;
    case 12: corre(mnuOpenDataProvider_Click); break;
    case 14: corre(mnuPageSetup_Click); break;
    case 15: corre(mnuPrintPreview_Click); break;
    case 16: corre(mnuPrintCalendar_Click); break;
    case 18: BuscarEnAgenda(); return; // refreshes the buttons itself
    case 20: corre(CompartirAgenda); break;
    default: break;
    }
    ActualizarBotonesEdicion();
}

void BarraAgenda::MarcaVista() {
    calendarcontrol::CalendarControl* cal = m_pagina.Calendario();
    const int v = cal ? cal->viewType() : -1;
    if (v >= 0 && v <= 3) m_botones[v]->setChecked(true);
}

void BarraAgenda::ActualizarBotonesEdicion() {
    calendarcontrol::CalendarControl* cal = m_pagina.Calendario();
    // Position 5 holds button 6. Without a calendar all three are disabled.
    m_botones[5]->setEnabled(cal && cal->activeView().canCut());
    m_botones[6]->setEnabled(cal && cal->activeView().canCopy());
    m_botones[7]->setEnabled(cal && cal->activeView().canPaste());
}

void BarraAgenda::BuscarEnAgenda() {
    calendarcontrol::CalendarControl* cal = m_pagina.Calendario();
    FrmBuscarAg f(window());
    f.FechaDevuelta.clear();
    const QDate desde = cal ? cal->activeView().day(0) : QDate();
    f.FechaDesde = desde.toString(QStringLiteral("dd/MM/yyyy"));
    f.Form_Load();
    // Form_Load ran while NombreAgenda was still empty, so the caption is written again here with
    // the agenda. NombreAgenda must be set before the window is shown, because the search reads
    // it.
    f.LblDesde->setText(QStringLiteral("Desde el ") + f.FechaDesde + QStringLiteral(" en agenda ") + gNombreAgenda());
    f.NombreAgenda = gNombreAgenda();
    if (m_pagina.MostrarModal) m_pagina.MostrarModal(f);
    else f.exec();
    if (!f.FechaDevuelta.isEmpty() && cal) {
        cal->setViewType(calendarcontrol::DayView);
        m_botones[0]->setChecked(true);
        // The format is the one cmdBuscar_Click writes in its first column; text that does not
        // parse leaves the date where it was.
        const QDateTime cuando = QDateTime::fromString(f.FechaDevuelta, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // The day is selected too, so that what is typed or pasted next goes to the day now shown.
        if (cuando.isValid()) cal->activeView().showDay(cuando.date(), true);
    }
    ActualizarBotonesEdicion();
}

} // namespace calendar
