/*
 * Builds the options dialog, fills it from the settings in force and writes them back on OK. The
 * settings live in two places: the control, through its options() structure and its reminder
 * switch, and fields of the page m_pagina. The constructor creates the widgets, connects the
 * signals, loads the values and finally raises the page's ModalFormsRunningCounter, which the
 * destructor lowers. Neither the options nor the page's switches change until btnOK_Click runs, so
 * Cancel has nothing to undo. An option takes three matching pieces: a widget, a load line and a
 * save line.
 */
#include "calendar/frmAdvancedOptions.h"
#include "calendar/PaginaAgenda.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calendar {

namespace TM = calendarcontrol::TimeMark;

// The sequence matters: the widgets come first because the connections and the load below
// dereference them. The page is held by reference and must outlive the dialog, since the
// destructor still writes to it.
frmAdvancedOptions::frmAdvancedOptions(PaginaAgenda& pagina, QWidget* parent) : QDialog(parent), m_pagina(pagina) {
    setObjectName(QStringLiteral("frmAdvancedOptions"));
    setWindowTitle(QStringLiteral("Advanced Calendar Control options"));
    auto* raiz = new QVBoxLayout(this);
    // Each call appends its box to the root layout, so the order of the calls is the order on
    // screen.
    auto grupo = [&](const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        raiz->addWidget(g);
        return g;
    };
    auto* ed = grupo(QStringLiteral("Opciones Estandar de Edición de Eventos"));
    auto* led = new QVBoxLayout(ed);
    // Takes a QBoxLayout, where adding a widget means appending it; the scrolling group needs rows
    // and columns, so its boxes are created by hand.
    auto caja = [](const QString& t, QWidget* padre, QBoxLayout* l) {
        auto* c = new QCheckBox(t, padre);
        l->addWidget(c);
        return c;
    };
    chkEditSubject_ByMouseClick = caja(QStringLiteral("Enable in-place edit event subject - by Mouse Click"), ed, led);
    chkEditSubject_AfterResize = caja(QStringLiteral("Enable in-place edit event subject - After Event Resize"), ed, led);
    chkEditSubject_ByF2 = caja(QStringLiteral("Enable in-place edit event subject - by F2"), ed, led);
    chkEditSubject_ByTab = caja(QStringLiteral("Enable in-place edit event subject - by TAB"), ed, led);
    chkInplaceCreateEvent = caja(QStringLiteral("Enable in-place Create Event"), ed, led);
    auto* t7 = grupo(QStringLiteral("Tema de Office 2007"));
    auto* lt7 = new QVBoxLayout(t7);
    chkEnablePrevNextEventButtons = caja(QStringLiteral("Enable Prev/Next Appointment buttons"), t7, lt7);
    // These two boxes belong to no group: the dialog itself is their parent and a plain nested
    // layout holds them.
    auto* suelto = new QVBoxLayout;
    raiz->addLayout(suelto);
    chkUseOutlookFontGlyphs = caja(QStringLiteral("Use \"MS Outlook\" font glyphs"), this, suelto);
    chkShowMinutes = caja(QStringLiteral("Show minutes on TimeScale (DayView)"), this, suelto);
    auto* marca = grupo(QStringLiteral("Current Time Mark (Day View)"));
    auto* lm = new QHBoxLayout(marca);
    // Radio buttons with the same parent exclude one another in Qt, so sharing marca is what keeps
    // a single choice here. The Print box is independent of them.
    optTimeMarkNone = new QRadioButton(QStringLiteral("None"), marca);
    optTimeMarkForToday = new QRadioButton(QStringLiteral("For Today only"), marca);
    optTimeMarkAlways = new QRadioButton(QStringLiteral("Always"), marca);
    chkTimeMarkPrint = new QCheckBox(QStringLiteral("Print"), marca);
    // The casts give the braced list one element type; with mixed pointer types the loop would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(optTimeMarkNone), static_cast<QWidget*>(optTimeMarkForToday),
                       static_cast<QWidget*>(optTimeMarkAlways), static_cast<QWidget*>(chkTimeMarkPrint)})
        lm->addWidget(w);
    auto* scroll = grupo(QStringLiteral("Posibilidades de Scroll"));
    auto* ls = new QGridLayout(scroll);
    chkScrollingV_DayView = new QCheckBox(QStringLiteral("Enable Vertical scrolling"), scroll);
    chkScrollingH_DayView = new QCheckBox(QStringLiteral("Enable Horizontal scrolling"), scroll);
    chkScrollingV_WeekView = new QCheckBox(QStringLiteral("Enable Vertical scrolling"), scroll);
    chkScrollingV_MonthView = new QCheckBox(QStringLiteral("Enable Vertical scrolling"), scroll);
    ls->addWidget(new QLabel(QStringLiteral("Day View:"), scroll), 0, 0);
    ls->addWidget(chkScrollingV_DayView, 0, 1);
    ls->addWidget(chkScrollingH_DayView, 1, 1);
    ls->addWidget(new QLabel(QStringLiteral("Week View:"), scroll), 2, 0);
    ls->addWidget(chkScrollingV_WeekView, 2, 1);
    ls->addWidget(new QLabel(QStringLiteral("Month View:"), scroll), 3, 0);
    ls->addWidget(chkScrollingV_MonthView, 3, 1);
    chkEnableReminders = caja(QStringLiteral("Enable Reminders"), this, raiz);
    auto* demo = grupo(QStringLiteral("Customization demo options"));
    auto* ld = new QVBoxLayout(demo);
    chkDisableDragging_ForRecurrenceEvents =
        caja(QStringLiteral("Disable Dragging operations for Recurrence events "), demo, ld);
    chkDisableInPlaceCreateEvents_ForSaSu =
        caja(QStringLiteral("Disable in-place event creation for Sundays and Saturdays"), demo, ld);
    chkUseBuiltInDialogs = caja(QStringLiteral("Use built-in calendar dialogs"), demo, ld);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    botones->addWidget(btnOK);
    botones->addWidget(btnCancel);
    raiz->addLayout(botones);
    connect(btnOK, &QPushButton::clicked, this, &frmAdvancedOptions::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmAdvancedOptions::btnCancel_Click);
    // toggled fires for the button going off as well as for the one going on, so one change runs
    // the slot twice. It only derives the enabled state again, so the repeat changes nothing.
    for (QRadioButton* b : {optTimeMarkNone, optTimeMarkForToday, optTimeMarkAlways})
        connect(b, &QRadioButton::toggled, this, &frmAdvancedOptions::optTimeMark_Click);

    // Form_Load
    calendarcontrol::CalendarControl* cal = CalendarControl();
    const calendarcontrol::CalendarOptions& o = cal->options();
    chkEditSubject_ByMouseClick->setChecked(o.editSubjectByMouseClick);
    chkEditSubject_AfterResize->setChecked(o.editSubjectAfterResize);
    chkEditSubject_ByF2->setChecked(o.editSubjectByF2);
    chkEditSubject_ByTab->setChecked(o.editSubjectByTab);
    chkInplaceCreateEvent->setChecked(o.inplaceCreateEvent);
    chkUseOutlookFontGlyphs->setChecked(o.useOutlookFontGlyphs);
    chkShowMinutes->setChecked(o.timeScaleShowMinutes);
    // These restrictions and the scrolling switches are read from the page's own fields, not from
    // the control.
    chkDisableDragging_ForRecurrenceEvents->setChecked(m_pagina.DisableDragging_ForRecurrenceEvents);
    chkDisableInPlaceCreateEvents_ForSaSu->setChecked(m_pagina.DisableInPlaceCreateEvents_ForSaSu);
    chkScrollingV_DayView->setChecked(m_pagina.EnableScrollV_DayView);
    chkScrollingH_DayView->setChecked(m_pagina.EnableScrollH_DayView);
    chkScrollingV_WeekView->setChecked(m_pagina.EnableScrollV_WeekView);
    chkScrollingV_MonthView->setChecked(m_pagina.EnableScrollV_MonthView);
    chkEnableReminders->setChecked(cal->remindersEnabled());
    chkEnablePrevNextEventButtons->setChecked(o.prevNextEventButtons);
    // The mark is a set of flags: Today or Always, with Print on top. Always is tested first and
    // wins if both bits are set; a value with neither, such as 0, selects None.
    const int m = o.currentTimeMark;
    if (m & TM::Always) optTimeMarkAlways->setChecked(true);
    else if (m & TM::Today) optTimeMarkForToday->setChecked(true);
    else optTimeMarkNone->setChecked(true);
    chkTimeMarkPrint->setChecked((m & TM::Print) != 0);
    // Sets the Print box's initial state whichever of the buttons was selected above.
    optTimeMark_Click();
    chkUseBuiltInDialogs->setChecked(m_pagina.g_bUseBuiltInCalendarDialogs);
    // Raised once the dialog is complete. The destructor lowers it, so the count covers the life
    // of the object and not just its time on screen.
    ++m_pagina.ModalFormsRunningCounter;
}

frmAdvancedOptions::~frmAdvancedOptions() { --m_pagina.ModalFormsRunningCounter; }

// The method bears the name of the control's class and hides it inside this one, so the type is
// written with its namespace.
calendarcontrol::CalendarControl* frmAdvancedOptions::CalendarControl() const { return m_pagina.Calendario(); }

// Disabling leaves the tick in place: going to None and back to Always brings the earlier Print
// choice back.
void frmAdvancedOptions::optTimeMark_Click() { chkTimeMarkPrint->setEnabled(!optTimeMarkNone->isChecked()); }

// Copies the widgets to the control's options and the page's fields, then has the view redrawn
// once, after the last change.
void frmAdvancedOptions::btnOK_Click() {
    calendarcontrol::CalendarControl* cal = CalendarControl();
    calendarcontrol::CalendarOptions& o = cal->options();
    o.editSubjectByMouseClick = chkEditSubject_ByMouseClick->isChecked();
    o.editSubjectAfterResize = chkEditSubject_AfterResize->isChecked();
    o.editSubjectByF2 = chkEditSubject_ByF2->isChecked();
    o.editSubjectByTab = chkEditSubject_ByTab->isChecked();
    o.inplaceCreateEvent = chkInplaceCreateEvent->isChecked();
    o.useOutlookFontGlyphs = chkUseOutlookFontGlyphs->isChecked();
    o.timeScaleShowMinutes = chkShowMinutes->isChecked();
    o.prevNextEventButtons = chkEnablePrevNextEventButtons->isChecked();
    // None stores plain 0, whatever tick the disabled Print box still carries.
    if (optTimeMarkNone->isChecked()) o.currentTimeMark = 0;
    else {
        o.currentTimeMark = optTimeMarkForToday->isChecked() ? TM::Today : TM::Always;
        // The line above has just assigned a single flag, so adding Print sets one more bit: Today
        // with the tick gives Today + Print, which the constructor splits again with &.
        if (chkTimeMarkPrint->isChecked()) o.currentTimeMark += TM::Print;
    }
    m_pagina.DisableDragging_ForRecurrenceEvents = chkDisableDragging_ForRecurrenceEvents->isChecked();
    m_pagina.DisableInPlaceCreateEvents_ForSaSu = chkDisableInPlaceCreateEvents_ForSaSu->isChecked();
    m_pagina.EnableScrollV_DayView = chkScrollingV_DayView->isChecked();
    m_pagina.EnableScrollH_DayView = chkScrollingH_DayView->isChecked();
    m_pagina.EnableScrollV_WeekView = chkScrollingV_WeekView->isChecked();
    m_pagina.EnableScrollV_MonthView = chkScrollingV_MonthView->isChecked();
    // The page's fields keep the scrolling choice for the next opening; these calls are what hand
    // it to the control.
    cal->setDayViewVScroll(m_pagina.EnableScrollV_DayView);
    cal->setDayViewHScroll(m_pagina.EnableScrollH_DayView);
    cal->setWeekViewVScroll(m_pagina.EnableScrollV_WeekView);
    cal->setMonthViewVScroll(m_pagina.EnableScrollV_MonthView);
    cal->enableReminders(chkEnableReminders->isChecked());
    // The kit's dialogs are the program's own here: the switch is kept for the page to read.
    m_pagina.g_bUseBuiltInCalendarDialogs = chkUseBuiltInDialogs->isChecked();
    cal->redrawView();
    accept();
}

void frmAdvancedOptions::btnCancel_Click() { reject(); }

} // namespace calendar
