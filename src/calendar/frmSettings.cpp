/*
 * Shows the calendar control's display options for editing and writes them back on OK. The
 * constructor builds the widgets and loads them straight from the control and the page;
 * ApplySettings is the way back. Both directions use the table kDias and the same row arithmetic,
 * so a change on one side needs its counterpart on the other. The page's counter of running modal
 * forms is raised on construction and lowered on destruction.
 */
#include "calendar/frmSettings.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "calendar/PaginaAgenda.h"
#include "calendar/frmTimeZone.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace calendar {

using calendarcontrol::DisplayFlags;

namespace {

// bit is the day's place in the work-week mask and valor its number as first day of the week.
// Miercoles, at index 3, has bit 8 and valor 4.
struct DiaSemana {
    const char* caja;
    const char* primerDia;
    int bit;
    int valor;
};
// A day's position here is also the index of its check box and its row in the first-day combo, so
// the order must match in all three. Monday to Friday add up to 2+4+8+16+32 = 62.
const DiaSemana kDias[7] = {
    {"Domingo", "Sunday", 1, 1},      {"Lunes", "Monday", 2, 2},     {"Martes", "Tuesday", 4, 3},
    {"Miercoles", "Wednesday", 8, 4}, {"Jueves", "Thursday", 16, 5}, {"Viernes", "Friday", 32, 6},
    {"Sabado", "Saturday", 64, 7},
};
const int kEscalas[6] = {5, 6, 10, 15, 30, 60};

QCheckBox* caja(const char* nombre, const QString& texto, QWidget* padre) {
    auto* c = new QCheckBox(texto, padre);
    c->setObjectName(QString::fromLatin1(nombre));
    return c;
}

} // namespace

// Returns an invalid QTime for blank text and for text that base::IsDate refuses, so callers must
// test isValid before they use the result.
QTime HoraDelDia(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty() || !base::IsDate(t)) return QTime();
    return base::TimeValue(t);
}

// pagina must outlive the dialog: the control is fetched through it on each use, and the
// destructor lowers its counter.
frmSettings::frmSettings(PaginaAgenda& pagina, QWidget* parent) : QDialog(parent), m_pagina(pagina) {
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Ver Formato Dia / Semana / Mes "));
    auto* raiz = new QVBoxLayout(this);
    auto* arriba = new QHBoxLayout;
    raiz->addLayout(arriba);

    auto* semana = new QGroupBox(QStringLiteral("Semana de trabajo"), this);
    auto* gs = new QGridLayout(semana);
    for (int i = 0; i < 7; ++i) {
        chkWorkDay[i] = new QCheckBox(QString::fromLatin1(kDias[i].caja), semana);
        chkWorkDay[i]->setObjectName(QStringLiteral("chkWorkDay%1").arg(i));
        // Four boxes to a row: index 5 goes to row 5 / 4 = 1 and column 5 % 4 = 1.
        gs->addWidget(chkWorkDay[i], i / 4, i % 4);
    }
    cmbFirstDayOfWeek = new QComboBox(semana);
    cmbStartTime = new QComboBox(semana);
    cmbStartTime->setEditable(true);
    cmbEndTime = new QComboBox(semana);
    cmbEndTime->setEditable(true);
    gs->addWidget(new QLabel(QStringLiteral("Primer dia de la semana"), semana), 2, 0, 1, 2);
    gs->addWidget(cmbFirstDayOfWeek, 2, 2, 1, 2);
    gs->addWidget(new QLabel(QStringLiteral("Hora de Inicio"), semana), 3, 0);
    gs->addWidget(cmbStartTime, 3, 1);
    gs->addWidget(new QLabel(QStringLiteral("Hora de Fin"), semana), 3, 2);
    gs->addWidget(cmbEndTime, 3, 3);
    arriba->addWidget(semana, 2);

    auto* dia = new QGroupBox(QStringLiteral("Vista del Dia"), this);
    auto* gd = new QGridLayout(dia);
    cmbTimeScale = new QComboBox(dia);
    cmdTimeZone = new QPushButton(QStringLiteral("Zona horaria ..."), dia);
    gd->addWidget(new QLabel(QStringLiteral("Escala de tiempo"), dia), 0, 0);
    gd->addWidget(cmbTimeScale, 0, 1);
    gd->addWidget(cmdTimeZone, 1, 0, 1, 2);
    arriba->addWidget(dia, 1);

    auto* medio = new QHBoxLayout;
    raiz->addLayout(medio);
    auto* vs = new QGroupBox(QStringLiteral("Vista Semana"), this);
    auto* lvs = new QVBoxLayout(vs);
    chkShowTimeAsClockWeek = caja("chkShowTimeAsClockWeek", QStringLiteral("Mostrar la hora como el reloj"), vs);
    chkShowEndTimeWeek = caja("chkShowEndTimeWeek", QStringLiteral("Mostrar la hora final"), vs);
    lvs->addWidget(chkShowTimeAsClockWeek);
    lvs->addWidget(chkShowEndTimeWeek);
    lvs->addStretch();
    medio->addWidget(vs);
    auto* vm = new QGroupBox(QStringLiteral("Vista Mensual"), this);
    auto* lvm = new QGridLayout(vm);
    chkShowTimeAsClockMonth = caja("chkShowTimeAsClockMonth", QStringLiteral("Mostra hora como reloj"), vm);
    chkShowEndTimeMonth = caja("chkShowEndTimeMonth", QStringLiteral("Mostrar hora final"), vm);
    chkComperssWeekendDays = caja("chkComperssWeekendDays", QStringLiteral("Comprimir el fin de semana"), vm);
    cmbWeeksCount = new QComboBox(vm);
    lvm->addWidget(chkShowTimeAsClockMonth, 0, 0, 1, 2);
    lvm->addWidget(chkShowEndTimeMonth, 1, 0, 1, 2);
    lvm->addWidget(chkComperssWeekendDays, 2, 0, 1, 2);
    lvm->addWidget(new QLabel(QStringLiteral("Contar Semanas"), vm), 3, 0);
    lvm->addWidget(cmbWeeksCount, 3, 1);
    medio->addWidget(vm);

    auto* abajo = new QHBoxLayout;
    raiz->addLayout(abajo);
    auto* adic = new QGroupBox(QStringLiteral("Opciones Adicionales"), this);
    auto* la = new QGridLayout(adic);
    chkWVShowStartTimeAlways = caja("chkWVShowStartTimeAlways", QStringLiteral("Mostrar hora de inicio siempre"), adic);
    chkWVShowEndTimeAlways = caja("chkWVShowEndTimeAlways", QStringLiteral("Mostrar hora final siempre"), adic);
    chkMVShowStartTimeAlways = caja("chkMVShowStartTimeAlways", QStringLiteral("Mostrar hora inicio siempre"), adic);
    chkMVShowEndTimeAlways = caja("chkMVShowEndTimeAlways", QStringLiteral("Mostrar hora final siempre"), adic);
    la->addWidget(new QLabel(QStringLiteral("Week View:"), adic), 0, 0);
    la->addWidget(chkWVShowStartTimeAlways, 1, 0);
    la->addWidget(chkWVShowEndTimeAlways, 2, 0);
    la->addWidget(new QLabel(QStringLiteral("Vista Mes:"), adic), 0, 1);
    la->addWidget(chkMVShowStartTimeAlways, 1, 1);
    la->addWidget(chkMVShowEndTimeAlways, 2, 1);
    abajo->addWidget(adic);
    auto* otros = new QGroupBox(QStringLiteral("Otros"), this);
    auto* lo = new QGridLayout(otros);
    cmbToolTipsMode = new QComboBox(otros);
    cmbToolTipsMode->setEditable(true);
    chkOthEnableTooltip = caja("chkOthEnableTooltip", QStringLiteral("Habilitar nuevo tooltip"), otros);
    txtOthAddNew = new QLineEdit(otros);
    lo->addWidget(new QLabel(QStringLiteral("ToolTips:"), otros), 0, 0);
    lo->addWidget(cmbToolTipsMode, 0, 1);
    lo->addWidget(chkOthEnableTooltip, 1, 0, 1, 2);
    lo->addWidget(txtOthAddNew, 2, 0, 1, 2);
    abajo->addWidget(otros);

    auto* botones = new QHBoxLayout;
    raiz->addLayout(botones);
    Option1 = new QRadioButton(QStringLiteral("Restaurar las opciones originales"), this);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    botones->addWidget(Option1);
    botones->addStretch();
    botones->addWidget(cmdOk);
    botones->addWidget(cmdCancel);

    connect(cmdOk, &QPushButton::clicked, this, &frmSettings::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSettings::cmdCancel_Click);
    connect(cmdTimeZone, &QPushButton::clicked, this, &frmSettings::cmdTimeZone_Click);
    connect(Option1, &QRadioButton::clicked, this, &frmSettings::Option1_Click);
    connect(chkMVShowStartTimeAlways, &QCheckBox::clicked, this, &frmSettings::chkMVShowStartTimeAlways_Click);
    connect(chkWVShowStartTimeAlways, &QCheckBox::clicked, this, &frmSettings::chkWVShowStartTimeAlways_Click);

    // Form_Load
    calendarcontrol::CalendarControl* cal = CalendarControl();
    calendarcontrol::CalendarOptions& o = cal->options();
    for (int m : kEscalas) AddTimeScale(m);
    for (int i = 0; i < 7; ++i) AddCalendarDay(i, kDias[i].bit, QString::fromLatin1(kDias[i].primerDia), kDias[i].valor);
    cmbStartTime->setEditText(o.workDayStartTime.toString(QStringLiteral("HH:mm")));
    cmbEndTime->setEditText(o.workDayEndTime.toString(QStringLiteral("HH:mm")));
    chkShowTimeAsClockWeek->setChecked(o.weekViewShowTimeAsClock);
    chkShowEndTimeWeek->setChecked(o.weekViewShowEndTime);
    chkShowTimeAsClockMonth->setChecked(o.monthViewShowTimeAsClock);
    chkShowEndTimeMonth->setChecked(o.monthViewShowEndTime);
    chkComperssWeekendDays->setChecked(o.monthViewCompressWeekendDays);
    for (int w = 2; w <= 6; ++w) cmbWeeksCount->addItem(QString::number(w));
    // The list starts at 2 weeks, so the row is the count minus 2: 4 weeks gives row 2. A count
    // outside 2 to 6 gives -1, no choice, and ApplySettings then leaves the control's count alone.
    cmbWeeksCount->setCurrentIndex(
        cal->monthWeeksCount() - 2 >= 0 && cal->monthWeeksCount() <= 6 ? cal->monthWeeksCount() - 2 : -1);
    cmbToolTipsMode->addItem(QStringLiteral("Standard"), 0);
    cmbToolTipsMode->addItem(QStringLiteral("Custom"), 1);
    cmbToolTipsMode->addItem(QStringLiteral("Disabled"), 2);
    // Adding the first entry makes it current; clearing that keeps a page mode that matches no
    // entry from showing as "Standard".
    cmbToolTipsMode->setCurrentIndex(-1);
    for (int i = 0; i < cmbToolTipsMode->count(); ++i)
        if (cmbToolTipsMode->itemData(i).toInt() == m_pagina.ToolTips_Mode()) {
            cmbToolTipsMode->setCurrentIndex(i);
            break;
        }
    chkWVShowStartTimeAlways->setChecked(o.displayFlags.isSet(DisplayFlags::WeekViewStartTimeAlways));
    chkWVShowEndTimeAlways->setChecked(o.displayFlags.isSet(DisplayFlags::WeekViewEndTimeAlways));
    chkMVShowStartTimeAlways->setChecked(o.displayFlags.isSet(DisplayFlags::MonthViewStartTimeAlways));
    chkMVShowEndTimeAlways->setChecked(o.displayFlags.isSet(DisplayFlags::MonthViewEndTimeAlways));
    // setChecked does not emit clicked, so both handlers are called by hand once the flags are
    // loaded. An end-time flag without its start-time flag is thus shown cleared and disabled.
    chkMVShowStartTimeAlways_Click();
    chkWVShowStartTimeAlways_Click();
    // Counts this dialog as running until it is destroyed; m_cargado records that the counter was
    // raised, so the destructor lowers it only in that case.
    ++m_pagina.ModalFormsRunningCounter;
    m_cargado = true;
    chkOthEnableTooltip->setChecked(o.addNewTooltipEnabled);
    txtOthAddNew->setText(o.addNewTooltipText);
}

frmSettings::~frmSettings() {
    if (m_cargado) --m_pagina.ModalFormsRunningCounter;
}

calendarcontrol::CalendarControl* frmSettings::CalendarControl() const { return m_pagina.Calendario(); }

// The minutes are kept as item data, which ApplySettings reads back. With a scale of 15 the third
// call finds the match while the list has three entries, so row 2 becomes current.
void frmSettings::AddTimeScale(int minutes) {
    cmbTimeScale->addItem(QString::number(minutes) + QStringLiteral(" minutes"), minutes);
    if (CalendarControl()->timeScale() == minutes) cmbTimeScale->setCurrentIndex(cmbTimeScale->count() - 1);
}

// Must be called in table order, since the caption's row has to equal index for ApplyCalendarDay.
// With a mask of 62, bit 1 gives 0 and leaves Domingo clear, while bit 2 ticks Lunes.
void frmSettings::AddCalendarDay(int index, int bit, const QString& caption, int value) {
    const calendarcontrol::CalendarOptions& o = CalendarControl()->options();
    chkWorkDay[index]->setChecked((o.workWeekMask & bit) != 0);
    cmbFirstDayOfWeek->addItem(caption);
    if (o.firstDayOfTheWeek == value) cmbFirstDayOfWeek->setCurrentIndex(cmbFirstDayOfWeek->count() - 1);
}

// Only adds bits, so ApplySettings has to zero the mask before the seven calls. Lunes and
// Miercoles ticked give 2 | 8 = 10; no ticks leave 0.
void frmSettings::ApplyCalendarDay(int index, int bit, int value) {
    calendarcontrol::CalendarOptions& o = CalendarControl()->options();
    if (chkWorkDay[index]->isChecked()) o.workWeekMask |= bit;
    if (cmbFirstDayOfWeek->currentIndex() == index) o.firstDayOfTheWeek = value;
}

// Returns false, with a message and the focus on the box concerned, when a time cannot be read,
// and cmdOk_Click then stays open. If both are unreadable, the start time is the one reported.
bool frmSettings::ApplySettings() {
    // The times first: a text that is no time of day leaves everything as it was.
    const QTime inicio = HoraDelDia(cmbStartTime->currentText());
    const QTime fin = HoraDelDia(cmbEndTime->currentText());
    if (!inicio.isValid() || !fin.isValid()) {
        // Both texts go into one arg call, which fills the markers in a single pass, so a "%2"
        // typed by the user is shown as typed.
        base::MsgBox(QStringLiteral("La hora de %1 \"%2\" no es válida. Ingrese una hora como 08:30.")
                         .arg(!inicio.isValid() ? QStringLiteral("inicio") : QStringLiteral("fin"),
                              !inicio.isValid() ? cmbStartTime->currentText() : cmbEndTime->currentText()),
                     base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        (!inicio.isValid() ? cmbStartTime : cmbEndTime)->setFocus();
        return false;
    }
    calendarcontrol::CalendarControl* cal = CalendarControl();
    calendarcontrol::CalendarOptions& o = cal->options();
    // Read before the options change and set again after them, so the control is put back on the
    // view type it had.
    const int vista = cal->viewType();
    o.workWeekMask = 0;
    for (int i = 0; i < 7; ++i) ApplyCalendarDay(i, kDias[i].bit, kDias[i].valor);
    // A list with nothing chosen (a scale or count the lists do not offer) keeps the control's.
    if (cmbTimeScale->currentIndex() >= 0) cal->setTimeScale(cmbTimeScale->currentData().toInt());
    o.weekViewShowTimeAsClock = chkShowTimeAsClockWeek->isChecked();
    o.weekViewShowEndTime = chkShowEndTimeWeek->isChecked();
    o.monthViewShowTimeAsClock = chkShowTimeAsClockMonth->isChecked();
    o.monthViewShowEndTime = chkShowEndTimeMonth->isChecked();
    o.monthViewCompressWeekendDays = chkComperssWeekendDays->isChecked();
    if (cmbWeeksCount->currentIndex() >= 0) cal->setMonthWeeksCount(cmbWeeksCount->currentIndex() + 2);
    o.workDayStartTime = inicio;
    o.workDayEndTime = fin;
    if (chkWVShowStartTimeAlways->isChecked()) o.displayFlags.setFlag(DisplayFlags::WeekViewStartTimeAlways);
    if (chkWVShowEndTimeAlways->isChecked()) o.displayFlags.setFlag(DisplayFlags::WeekViewEndTimeAlways);
    if (chkMVShowStartTimeAlways->isChecked()) o.displayFlags.setFlag(DisplayFlags::MonthViewStartTimeAlways);
    if (chkMVShowEndTimeAlways->isChecked()) o.displayFlags.setFlag(DisplayFlags::MonthViewEndTimeAlways);
    cal->setViewType(vista);
    // A mode typed over (no entry chosen) keeps the page's.
    const int modo = cmbToolTipsMode->findText(cmbToolTipsMode->currentText());
    // The text is looked up instead of the current row, because typing into an editable combo need
    // not change the row. "Custom" is found at row 1, whose data is mode 1.
    if (modo >= 0) m_pagina.setToolTips_Mode(cmbToolTipsMode->itemData(modo).toInt());
    o.addNewTooltipEnabled = chkOthEnableTooltip->isChecked();
    o.addNewTooltipText = txtOthAddNew->text();
    return true;
}

void frmSettings::cmdOk_Click() {
    if (!ApplySettings()) return;
    // The options are written one by one, so the view is refreshed once, after the last of them.
    CalendarControl()->refreshView();
    accept();
}

void frmSettings::cmdCancel_Click() { reject(); }

void frmSettings::cmdTimeZone_Click() {
    // The kit's own time-zone dialog is this program's frmTimeZone as well.
    frmTimeZone f(CalendarControl(), &m_pagina.ModalFormsRunningCounter, this);
    // f lives in this call's frame, so a MostrarModal that is set must be done with it when it
    // returns. frmTimeZone receives the address of the same counter that this dialog raised.
    if (m_pagina.MostrarModal) m_pagina.MostrarModal(f);
    else f.exec();
}

void frmSettings::Option1_Click() { CalendarControl()->options().displayFlags.setValue(0); }

// The end time can be chosen only along with the start time. A disabled box is also cleared, so
// that ApplySettings does not set its flag for a choice the user can no longer reach.
void frmSettings::chkMVShowStartTimeAlways_Click() {
    chkMVShowEndTimeAlways->setEnabled(chkMVShowStartTimeAlways->isChecked());
    if (!chkMVShowEndTimeAlways->isEnabled()) chkMVShowEndTimeAlways->setChecked(false);
}

// The same dependence for the week view. Clearing the end-time box emits no clicked signal, so no
// other handler runs.
void frmSettings::chkWVShowStartTimeAlways_Click() {
    chkWVShowEndTimeAlways->setEnabled(chkWVShowStartTimeAlways->isChecked());
    if (!chkWVShowEndTimeAlways->isEnabled()) chkWVShowEndTimeAlways->setChecked(false);
}

} // namespace calendar
