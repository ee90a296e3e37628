/*
 * Edits the repeat rule of a calendar appointment in a modal form. Form_Load takes the event found
 * in m_pMasterEvent, swaps it for a copy and gets that copy's pattern into m_pEditPattern, making
 * one if the event does not repeat yet. UpdateControlsFromPattern then shows the pattern, and OK
 * writes the controls back through UpdatePatternFromControls before storing the pattern in the
 * copy. After an accepted close m_pMasterEvent is the changed copy; after a rejected one it is the
 * caller's own event again. Both the event and SeleccionInicio must be set before Form_Load runs.
 */
#include "calendar/frmEditRecurrence.h"
#include "calendar/Utils.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <cmath>

namespace calendar {

using namespace calendarcontrol;

namespace {

// Day masks in the order of the two day lists below: one bit per weekday, Sunday 1 up to Saturday
// 64. The first three entries are groups: 127 is every day, 62 is Monday to Friday (2+4+8+16+32)
// and 65 is Saturday plus Sunday (64+1). The three tables are matched by index alone, so a change
// of order in one must be made in all.
const int kMascaras[10] = {127, 62, 65, 1, 2, 4, 8, 16, 32, 64};
const char* const kDiasMes[10] = {"dia",    "semana",    "fin de semana", "domingo", "lunes",
                                  "martes", "miercoles", "jueves",        "viernes", "sabado"};
// Same days in the same order as kDiasMes, with the capitals used on the yearly page.
const char* const kDiasAnio[10] = {"Dia",    "Semana",    "Fin de Semana", "Domingo", "Lunes",
                                   "Martes", "Miercoles", "Jueves",        "Viernes", "Sabado"};
// The position plus 1 is the pattern's whichDay: "primero" is 1 and "ultimo" is 5.
const char* const kOrdinales[5] = {"primero", "segundo", "tercero", "cuarto", "ultimo"};
// The position plus 1 is the pattern's monthOfYear, so "Marzo" at index 2 is month 3.
const char* const kMeses[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

// Text form of the dates put into the two date boxes. OK reads that text back with base::IsDate
// and base::CDate, so the form chosen here has to stay one they accept. An invalid date gives an
// empty text.
QString fecha(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// Rounds to the nearest whole number, so 2.5 becomes 2 and 3.5 becomes 4, while 2.6 becomes 3.
int entero(double v) { return int(std::nearbyint(v)); } // half to even under the default rounding mode

} // namespace

// Finds the list position for a pattern's day mask, looking at the seven day bits alone. 62 gives
// 1 ("semana") and 32 gives 8 ("viernes").
int frmEditRecurrence::WhichDayMask2index(int nWDay) {
    const int m = nWDay & 127;
    for (int i = 0; i < 10; ++i)
        if (kMascaras[i] == m) return i;
    // A combination with no entry of its own, such as 6 (Monday and Tuesday), is shown as the
    // first entry, "dia".
    return 0;
}

// Reverse of WhichDayMask2index: position 8 gives 32. A list without a selection reports -1 and
// yields 0, a mask with no day in it.
int frmEditRecurrence::index2WhichDayMask(int nIndex) { return nIndex >= 0 && nIndex < 10 ? kMascaras[nIndex] : 0; }

// Builds the controls and connects them, but leaves most lists empty: their items and the values
// of the event come with Form_Load. Every widget hangs from the dialog through its parent, so Qt
// deletes them with it.
frmEditRecurrence::frmEditRecurrence(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmEditRecurrence"));
    setWindowTitle(QStringLiteral("Edit Recurrence"));
    auto* raiz = new QVBoxLayout(this);

    auto* tiempo = new QGroupBox(QStringLiteral("Tiempo de la Cita"), this);
    auto* lt = new QHBoxLayout(tiempo);
    cmbEventStartTime = new QComboBox(tiempo);
    // Editable because a pattern may start at a time the half-hour list lacks, such as 09:10.
    // UpdateControlsFromPattern shows it with setEditText, which works on editable boxes only. The
    // duration box is editable for the same reason.
    cmbEventStartTime->setEditable(true);
    txtEventEndTime = new QLabel(tiempo);
    txtEventEndTime->setFrameShape(QFrame::Box);
    txtEventEndTime->setMinimumWidth(60);
    cmbEventDuration = new QComboBox(tiempo);
    cmbEventDuration->setEditable(true);
    cmbEventDuration->setMinimumWidth(170);
    lt->addWidget(new QLabel(QStringLiteral("Inicio:"), tiempo));
    lt->addWidget(cmbEventStartTime);
    lt->addWidget(new QLabel(QStringLiteral("Fin:"), tiempo));
    lt->addWidget(txtEventEndTime);
    lt->addWidget(new QLabel(QStringLiteral("Duracion:"), tiempo));
    lt->addWidget(cmbEventDuration, 1);
    raiz->addWidget(tiempo);

    auto* patron = new QGroupBox(QStringLiteral("Intervalo de repeticion"), this);
    auto* lp = new QHBoxLayout(patron);
    auto* tipos = new QVBoxLayout;
    optRecDaily = new QRadioButton(QStringLiteral("Diario"), patron);
    optRecWeekly = new QRadioButton(QStringLiteral("Semanal"), patron);
    optRecMonthly = new QRadioButton(QStringLiteral("Mensual"), patron);
    optRecYearly = new QRadioButton(QStringLiteral("Anual"), patron);
    // Radio buttons with the same parent exclude each other. These four belong to the group box,
    // while the pairs inside the pages belong to their own page, so choosing "Semanal" does not
    // disturb the choice made on the monthly page.
    for (QRadioButton* b : {optRecDaily, optRecWeekly, optRecMonthly, optRecYearly}) tipos->addWidget(b);
    tipos->addStretch();
    lp->addLayout(tipos);
    auto* linea = new QFrame(patron);
    linea->setFrameShape(QFrame::VLine);
    lp->addWidget(linea);
    auto* paginas = new QWidget(patron);
    // Shows one page at a time. The pages must be added in the order daily, weekly, monthly,
    // yearly, as ShowPatternPage turns page numbers 1 to 4 into positions 0 to 3.
    auto* pila = new QStackedLayout(paginas);
    lp->addWidget(paginas, 1);

    pageDaily = new QGroupBox(paginas);
    pageDaily->setFlat(true);
    auto* ld = new QGridLayout(pageDaily);
    optDailyEveryNdays = new QRadioButton(QStringLiteral("Cada"), pageDaily);
    optDailyEveryNdays->setChecked(true);
    txtDailyEveryNdays = new QLineEdit(QStringLiteral("1"), pageDaily);
    optDailyEveryWorkDay = new QRadioButton(QStringLiteral("Cada dia laboral"), pageDaily);
    ld->addWidget(optDailyEveryNdays, 0, 0);
    ld->addWidget(txtDailyEveryNdays, 0, 1);
    ld->addWidget(new QLabel(QStringLiteral("dia(s)"), pageDaily), 0, 2);
    ld->addWidget(optDailyEveryWorkDay, 1, 0, 1, 3);
    ld->setRowStretch(2, 1);
    pila->addWidget(pageDaily);

    pageWeekly = new QGroupBox(paginas);
    pageWeekly->setFlat(true);
    auto* lw = new QGridLayout(pageWeekly);
    txtWeeklyNWeeks = new QLineEdit(QStringLiteral("1"), pageWeekly);
    lw->addWidget(new QLabel(QStringLiteral("Repetir cada"), pageWeekly), 0, 0);
    lw->addWidget(txtWeeklyNWeeks, 0, 1);
    lw->addWidget(new QLabel(QStringLiteral("semana(s)  los:"), pageWeekly), 0, 2, 1, 2);
    chkWeeklyMonday = new QCheckBox(QStringLiteral("Lunes"), pageWeekly);
    chkWeeklyMonday->setChecked(true);
    chkWeeklyTusday = new QCheckBox(QStringLiteral("Martes"), pageWeekly);
    chkWeeklyWednesday = new QCheckBox(QStringLiteral("Miercoles"), pageWeekly);
    chkWeeklyThursday = new QCheckBox(QStringLiteral("Jueves"), pageWeekly);
    chkWeeklyFriday = new QCheckBox(QStringLiteral("Viernes"), pageWeekly);
    chkWeeklySaturday = new QCheckBox(QStringLiteral("Sabado"), pageWeekly);
    chkWeeklySunday = new QCheckBox(QStringLiteral("Domingo"), pageWeekly);
    // Screen order, Monday first. The mask bits start at Sunday instead, so code that reads or
    // sets the days has to use diasSemana and not this list.
    const QList<QCheckBox*> cajas{chkWeeklyMonday, chkWeeklyTusday,   chkWeeklyWednesday, chkWeeklyThursday,
                                  chkWeeklyFriday, chkWeeklySaturday, chkWeeklySunday};
    // Four boxes to a row below the interval line: Monday to Thursday fill row 1, and Friday (i =
    // 4) starts row 2 at column 0.
    for (int i = 0; i < cajas.size(); ++i) lw->addWidget(cajas[i], 1 + i / 4, i % 4);
    lw->setRowStretch(3, 1);
    pila->addWidget(pageWeekly);

    pageMonthly = new QGroupBox(paginas);
    pageMonthly->setFlat(true);
    auto* lm = new QGridLayout(pageMonthly);
    optMonthlyDay = new QRadioButton(QStringLiteral("Dia"), pageMonthly);
    optMonthlyDay->setChecked(true);
    cmbMonthlyDayOfMonth = new QComboBox(pageMonthly);
    txtMonthlyEveryMonth = new QLineEdit(QStringLiteral("1"), pageMonthly);
    txtMonthlyEveryMonth->setMaxLength(3);
    optMonthlyThe = new QRadioButton(QStringLiteral("El"), pageMonthly);
    cmbMonthlyDay = new QComboBox(pageMonthly);
    cmbMonthlyDayOfWeek = new QComboBox(pageMonthly);
    txtMonthlyOfEveryTheMonths = new QLineEdit(QStringLiteral("1"), pageMonthly);
    lm->addWidget(optMonthlyDay, 0, 0);
    lm->addWidget(cmbMonthlyDayOfMonth, 0, 1);
    lm->addWidget(new QLabel(QStringLiteral("de cada"), pageMonthly), 0, 3);
    lm->addWidget(txtMonthlyEveryMonth, 0, 4);
    lm->addWidget(new QLabel(QStringLiteral("Mes(es)"), pageMonthly), 0, 5);
    lm->addWidget(optMonthlyThe, 1, 0);
    lm->addWidget(cmbMonthlyDay, 1, 1);
    lm->addWidget(cmbMonthlyDayOfWeek, 1, 2);
    lm->addWidget(new QLabel(QStringLiteral("de cada"), pageMonthly), 1, 3);
    lm->addWidget(txtMonthlyOfEveryTheMonths, 1, 4);
    lm->addWidget(new QLabel(QStringLiteral("Mes(es)"), pageMonthly), 1, 5);
    lm->setRowStretch(2, 1);
    pila->addWidget(pageMonthly);

    pageYearly = new QGroupBox(paginas);
    pageYearly->setFlat(true);
    auto* ly = new QGridLayout(pageYearly);
    optYearlyDay = new QRadioButton(QStringLiteral("Dia"), pageYearly);
    optYearlyDay->setChecked(true);
    // On the "Dia" line cmbYearlyEveryDate holds the month names and cmbYearlyDate the days 1 to
    // 31, as FillYearlyCombos fills them.
    cmbYearlyEveryDate = new QComboBox(pageYearly);
    cmbYearlyDate = new QComboBox(pageYearly);
    optYearlyThe = new QRadioButton(QStringLiteral("El"), pageYearly);
    cmdYearlyThePartOfWeek = new QComboBox(pageYearly);
    cmbYearlyTheDay = new QComboBox(pageYearly);
    cmbYearlyTheMonth = new QComboBox(pageYearly);
    ly->addWidget(optYearlyDay, 0, 0);
    ly->addWidget(cmbYearlyEveryDate, 0, 1);
    ly->addWidget(cmbYearlyDate, 0, 2);
    ly->addWidget(optYearlyThe, 1, 0);
    ly->addWidget(cmdYearlyThePartOfWeek, 1, 1);
    ly->addWidget(cmbYearlyTheDay, 1, 2);
    ly->addWidget(new QLabel(QStringLiteral("de"), pageYearly), 1, 3);
    ly->addWidget(cmbYearlyTheMonth, 1, 4);
    ly->setRowStretch(2, 1);
    pila->addWidget(pageYearly);
    raiz->addWidget(patron);

    auto* rango = new QGroupBox(QStringLiteral("Intervalo de Repeticion"), this);
    auto* lr = new QGridLayout(rango);
    ddPatternStartDate = new QComboBox(rango);
    // Both date boxes get no list items: the date is typed or set as text, which needs them
    // editable.
    ddPatternStartDate->setEditable(true);
    optPatternNoEnd = new QRadioButton(QStringLiteral("Sin Fecha Final"), rango);
    optPatternEndAfter = new QRadioButton(QStringLiteral("terminar despues de "), rango);
    txtPatternEndAfter = new QLineEdit(QStringLiteral("10"), rango);
    optPatternEndByDate = new QRadioButton(QStringLiteral("Terminar por"), rango);
    ddPatternEndDate = new QComboBox(rango);
    ddPatternEndDate->setEditable(true);
    // The boxes have no items to size them by: each is made wide enough for a whole date
    // ("28/12/2026"), or the day scrolls out of sight.
    for (QComboBox* c : {ddPatternStartDate, ddPatternEndDate}) {
        c->setMinimumContentsLength(12);
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    lr->addWidget(new QLabel(QStringLiteral("Inicio:"), rango), 0, 0);
    lr->addWidget(ddPatternStartDate, 0, 1);
    lr->addWidget(optPatternNoEnd, 0, 2, 1, 2);
    lr->addWidget(optPatternEndAfter, 1, 2);
    lr->addWidget(txtPatternEndAfter, 1, 3);
    lr->addWidget(new QLabel(QStringLiteral("Repeticiones"), rango), 1, 4);
    lr->addWidget(optPatternEndByDate, 2, 2);
    lr->addWidget(ddPatternEndDate, 2, 3, 1, 2);
    raiz->addWidget(rango);

    auto* botones = new QHBoxLayout;
    btnRemoveRecurrence = new QPushButton(QStringLiteral("Borrar Repeticion"), this);
    botones->addWidget(btnRemoveRecurrence);
    botones->addStretch();
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    // Enter in a text field presses OK.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    botones->addWidget(btnOK);
    botones->addWidget(btnCancel);
    raiz->addLayout(botones);

    connect(btnOK, &QPushButton::clicked, this, &frmEditRecurrence::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmEditRecurrence::btnCancel_Click);
    connect(btnRemoveRecurrence, &QPushButton::clicked, this, &frmEditRecurrence::btnRemoveRecurrence_Click);
    // Connected to clicked, which setChecked does not emit, so ShowPatternPage can set these
    // buttons without calling itself again.
    connect(optRecDaily, &QRadioButton::clicked, this, [this] { ShowPatternPage(1); });
    connect(optRecWeekly, &QRadioButton::clicked, this, [this] { ShowPatternPage(2); });
    connect(optRecMonthly, &QRadioButton::clicked, this, [this] { ShowPatternPage(3); });
    connect(optRecYearly, &QRadioButton::clicked, this, [this] { ShowPatternPage(4); });
    // The start time is taken when an entry is picked or the typed text is finished, not at each
    // key, because ActualizaFin writes it into the pattern: a half-typed "1:3" would otherwise be
    // stored as 01:03.
    connect(cmbEventStartTime, qOverload<int>(&QComboBox::activated), this, &frmEditRecurrence::ActualizaFin);
    // The duration may be followed key by key, since ActualizaFin uses it for the end label alone
    // and does not store it.
    connect(cmbEventDuration, &QComboBox::currentTextChanged, this, &frmEditRecurrence::ActualizaFin);
    connect(cmbEventStartTime->lineEdit(), &QLineEdit::editingFinished, this, &frmEditRecurrence::ActualizaFin);
}

// The weekday boxes in mask order: position i stands for bit 1 << i, from Sunday (1) to Saturday
// (64). Loading and saving the weekly mask both rely on this order.
QList<QCheckBox*> frmEditRecurrence::diasSemana() const {
    return {chkWeeklySunday,   chkWeeklyMonday, chkWeeklyTusday,  chkWeeklyWednesday,
            chkWeeklyThursday, chkWeeklyFriday, chkWeeklySaturday};
}

// Prepares the dialog for the event in m_pMasterEvent and may run again on the same window, since
// the flags are reset and the lists are filled only while empty. Without an event it stops early,
// and OK then closes the dialog like Cancel.
void frmEditRecurrence::Form_Load() {
    m_bPatternCreated = false;
    m_bUpdateFromEvent = false;
    Aceptado = false;
    // Kept so that reject can hand the caller's own event back after m_pMasterEvent has been
    // replaced by a copy.
    m_original = m_pMasterEvent;
    if (!m_pMasterEvent) return;
    // The dialog edits copies; the caller's event stays as it is until OK.
    if (m_pMasterEvent->recurrenceState() == RecurrenceMaster) {
        // The whole series was opened: its pattern is taken from the copy, not from the caller's
        // event.
        m_pMasterEvent = m_pMasterEvent->cloneEvent();
        m_pEditPattern = m_pMasterEvent->recurrencePattern();
    } else if (m_pMasterEvent->recurrenceState() != RecurrenceNotRecurring) {
        // One occurrence of a series was opened. The rule belongs to the series, so the dialog
        // goes on with a copy of the occurrence's master, and m_bUpdateFromEvent records that the
        // event changed is not the one passed in.
        EventPtr copia = m_pMasterEvent->cloneEvent();
        EventPtr maestro = copia->masterEvent();
        if (maestro) {
            m_pMasterEvent = maestro->cloneEvent();
            m_pEditPattern = m_pMasterEvent->recurrencePattern();
            m_bUpdateFromEvent = true;
        }
    } else {
        m_pMasterEvent = m_pMasterEvent->cloneEvent();
        // Start and end are read before makeRecurring, while the event is still a single
        // appointment; they become the first values of the new pattern.
        const QDateTime inicio = m_pMasterEvent->startTime(), fin = m_pMasterEvent->endTime();
        // Whole minutes between start and end, whichever comes first: 09:00 to 10:30 is 5400
        // seconds, so 90. Left-over seconds are dropped.
        const int minutos = int(qAbs(inicio.secsTo(fin)) / 60);
        m_pEditPattern = m_pMasterEvent->makeRecurring();
        m_bPatternCreated = true;
        if (m_pEditPattern) {
            m_pEditPattern->setStartTime(inicio.time());
            m_pEditPattern->setDuration(minutos);
            m_pEditPattern->setStartDate(inicio.date());
            m_pMasterEvent->updateRecurrence(m_pEditPattern);
        }
    }
    ShowPatternPage(1);
    optPatternNoEnd->setChecked(true);
    // A pattern made a moment ago for this dialog is no repetition the user could remove, so the
    // button works only for an event that already repeated.
    btnRemoveRecurrence->setEnabled(!m_bPatternCreated);
    // Filling the lists is no choice of the user: the pattern keeps its times.
    cmbEventStartTime->blockSignals(true);
    cmbEventDuration->blockSignals(true);
    // Every half hour from "00:00" to "24:00", 49 entries. ActualizaFin reads the last one as
    // 00:00.
    if (cmbEventStartTime->count() == 0)
        for (int m = 0; m <= 1440; m += 30)
            cmbEventStartTime->addItem(
                QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0')));
    if (cmbEventDuration->count() == 0)
        cmbEventDuration->addItems({QStringLiteral("5 minutos"), QStringLiteral("10 minutos"), QStringLiteral("15 minutos"),
                                    QStringLiteral("30 minutos"), QStringLiteral("60 minutos (1 hora)"),
                                    QStringLiteral("120 minutos (2 horas)"), QStringLiteral("180 minutos (3 horas)"),
                                    QStringLiteral("240 minutos (4 horas)"), QStringLiteral("1440 minutos (1 dia)"),
                                    QStringLiteral("2880 minutos (2 dias)")});
    // Adding items to an empty box selects the first one. The selection is cleared while signals
    // are still blocked, so that neither "00:00" nor "5 minutos" passes for the event's own value.
    cmbEventStartTime->setCurrentIndex(-1);
    cmbEventDuration->setCurrentIndex(-1);
    cmbEventStartTime->blockSignals(false);
    cmbEventDuration->blockSignals(false);
    // The lists must have their items before UpdateControlsFromPattern, which selects by position.
    // They start on the day of SeleccionInicio, and the pattern then overrides the fields its own
    // type uses.
    FillMonthlyCombos();
    FillYearlyCombos();
    if (m_pEditPattern) UpdateControlsFromPattern();
}

// Brings the type buttons and the visible page in step; page is 1 daily, 2 weekly, 3 monthly, 4
// yearly. Checking one button makes Qt clear the others of the group. For the stack the number is
// held within 1 to 4, so it always gets an existing position.
void frmEditRecurrence::ShowPatternPage(int page) {
    optRecDaily->setChecked(page == 1);
    optRecWeekly->setChecked(page == 2);
    optRecMonthly->setChecked(page == 3);
    optRecYearly->setChecked(page == 4);
    // The stack is not kept in a member; it is reached as the layout of the widget that holds the
    // pages. The cast is right only while that layout is a QStackedLayout.
    auto* pila = static_cast<QStackedLayout*>(pageDaily->parentWidget()->layout());
    pila->setCurrentIndex(qBound(1, page, 4) - 1);
}

// Reads the start time, writes it into the pattern and shows the end that follows from the
// duration. A start that cannot be read changes neither the pattern nor the label, so both keep
// their last good time.
void frmEditRecurrence::ActualizaFin() {
    const QStringList partes = cmbEventStartTime->currentText().split(QLatin1Char(':'));
    QTime inicio;
    if (partes.size() >= 2) {
        bool okh = false, okm = false;
        // Hours and minutes are the first two parts around the colon. Only two characters of the
        // minutes count, and anything after a second colon is ignored: "9:05:30" is 09:05.
        const int h = partes[0].trimmed().toInt(&okh), m = partes[1].trimmed().left(2).toInt(&okm);
        // Hour 24 is let through for the "24:00" entry and wraps to 0 (24 % 24), because QTime
        // knows hours 0 to 23 only.
        if (okh && okm && h >= 0 && h <= 24 && m >= 0 && m < 60) inicio = QTime(h % 24, m);
    }
    if (!inicio.isValid()) return;
    if (m_pEditPattern) m_pEditPattern->setStartTime(inicio);
    const int duracion = int(Utils::NumeroInicial(cmbEventDuration->currentText()));
    // QTime wraps at midnight, so 23:30 plus 60 minutes shows 00:30. The label carries no sign of
    // the day change.
    txtEventEndTime->setText(inicio.addSecs(qint64(duracion) * 60).toString(QStringLiteral("HH:mm")));
}

// Fills the lists of the monthly page once and preselects the day of SeleccionInicio. Each list is
// filled only while empty, so a later Form_Load keeps the items and does not reset the selection
// here. Without a valid date the day lists stay unselected.
void frmEditRecurrence::FillMonthlyCombos() {
    const QDate sel = SeleccionInicio.date();
    if (cmbMonthlyDayOfMonth->count() == 0) {
        for (int d = 1; d <= 31; ++d) cmbMonthlyDayOfMonth->addItem(QString::number(d));
        cmbMonthlyDayOfMonth->setCurrentIndex(sel.isValid() ? sel.day() - 1 : -1);
    }
    if (cmbMonthlyDay->count() == 0) {
        for (const char* o : kOrdinales) cmbMonthlyDay->addItem(QString::fromLatin1(o));
        cmbMonthlyDay->setCurrentIndex(0);
    }
    if (cmbMonthlyDayOfWeek->count() == 0) {
        for (const char* d : kDiasMes) cmbMonthlyDayOfWeek->addItem(QString::fromLatin1(d));
        // The three groups come before the single days, so a weekday number that counts Sunday as
        // 1 lands on its name: 1 gives index 3, "domingo", and 7 gives index 9, "sabado".
        cmbMonthlyDayOfWeek->setCurrentIndex(sel.isValid() ? 2 + base::Weekday(sel) : -1);
    }
    if (txtMonthlyEveryMonth->text().isEmpty()) txtMonthlyEveryMonth->setText(QStringLiteral("1"));
    if (txtMonthlyOfEveryTheMonths->text().isEmpty()) txtMonthlyOfEveryTheMonths->setText(QStringLiteral("1"));
}

// Does for the yearly page what FillMonthlyCombos does for the monthly one, with the same index
// rule for the weekday and the month number less 1 for the month lists.
void frmEditRecurrence::FillYearlyCombos() {
    const QDate sel = SeleccionInicio.date();
    if (cmbYearlyDate->count() == 0) {
        for (int d = 1; d <= 31; ++d) cmbYearlyDate->addItem(QString::number(d));
        cmbYearlyDate->setCurrentIndex(sel.isValid() ? sel.day() - 1 : -1);
    }
    if (cmdYearlyThePartOfWeek->count() == 0) {
        for (const char* o : kOrdinales) cmdYearlyThePartOfWeek->addItem(QString::fromLatin1(o));
        cmdYearlyThePartOfWeek->setCurrentIndex(0);
    }
    if (cmbYearlyTheDay->count() == 0) {
        for (const char* d : kDiasAnio) cmbYearlyTheDay->addItem(QString::fromLatin1(d));
        cmbYearlyTheDay->setCurrentIndex(sel.isValid() ? 2 + base::Weekday(sel) : -1);
    }
    if (cmbYearlyEveryDate->count() == 0) {
        for (const char* m : kMeses) cmbYearlyEveryDate->addItem(QString::fromLatin1(m));
        // The second month list copies the first under the same check, so the two have to be
        // filled together.
        for (int i = 0; i < cmbYearlyEveryDate->count(); ++i) cmbYearlyTheMonth->addItem(cmbYearlyEveryDate->itemText(i));
        cmbYearlyEveryDate->setCurrentIndex(sel.isValid() ? sel.month() - 1 : -1);
        cmbYearlyTheMonth->setCurrentIndex(sel.isValid() ? sel.month() - 1 : -1);
    }
}

// Shows m_pEditPattern in the controls; it must not be null, which Form_Load checks. Only the
// fields of the pattern's own type are set, the other pages keep their defaults.
void frmEditRecurrence::UpdateControlsFromPattern() {
    const PatternPtr& p = m_pEditPattern;
    // The start goes in before the duration: changing the duration text runs ActualizaFin, which
    // reads the start box and stores what it finds in the pattern.
    cmbEventStartTime->setEditText(p->startTime().toString(QStringLiteral("HH:mm")));
    cmbEventDuration->setEditText(QString::number(p->duration()) + QStringLiteral(" minutes"));
    // Called directly too, since no signal comes when the duration text is the same as before.
    ActualizaFin();
    ShowPatternPage(1);
    // Turns a number counted from 1 into a list position: whichDay 5 selects index 4, "ultimo". A
    // number outside the list, 0 included, leaves the box unselected instead of pointing at a
    // wrong entry.
    auto en = [](QComboBox* c, int n) { c->setCurrentIndex(n >= 1 && n <= c->count() ? n - 1 : -1); };
    switch (p->recurrenceType()) {
    case RecurrenceDaily:
        if (p->isEveryWorkDay()) {
            optDailyEveryWorkDay->setChecked(true);
            txtDailyEveryNdays->setText(QStringLiteral("1"));
        } else {
            optDailyEveryNdays->setChecked(true);
            txtDailyEveryNdays->setText(QString::number(p->interval()));
        }
        break;
    case RecurrenceWeekly: {
        ShowPatternPage(2);
        txtWeeklyNWeeks->setText(QString::number(p->interval()));
        const QList<QCheckBox*> dias = diasSemana();
        // Each box takes its bit: a mask of 42 (2+8+32) ticks Monday, Wednesday and Friday.
        for (int i = 0; i < 7; ++i) dias[i]->setChecked((p->dayMask() & (1 << i)) != 0);
        break;
    }
    case RecurrenceMonthly:
        ShowPatternPage(3);
        optMonthlyDay->setChecked(true);
        en(cmbMonthlyDayOfMonth, p->dayOfMonth());
        txtMonthlyEveryMonth->setText(QString::number(p->interval()));
        break;
    case RecurrenceMonthNth:
        ShowPatternPage(3);
        optMonthlyThe->setChecked(true);
        en(cmbMonthlyDay, p->whichDay());
        cmbMonthlyDayOfWeek->setCurrentIndex(WhichDayMask2index(p->dayMask()));
        txtMonthlyOfEveryTheMonths->setText(QString::number(p->interval()));
        break;
    case RecurrenceYearly:
        // The yearly page has no interval field, so the pattern's interval is neither shown here
        // nor changed on OK.
        ShowPatternPage(4);
        optYearlyDay->setChecked(true);
        en(cmbYearlyEveryDate, p->monthOfYear());
        en(cmbYearlyDate, p->dayOfMonth());
        break;
    case RecurrenceYearNth:
        ShowPatternPage(4);
        optYearlyThe->setChecked(true);
        en(cmdYearlyThePartOfWeek, p->whichDay());
        cmbYearlyTheDay->setCurrentIndex(WhichDayMask2index(p->dayMask()));
        en(cmbYearlyTheMonth, p->monthOfYear());
        break;
    default: break;
    }
    ddPatternStartDate->setEditText(fecha(p->startDate()));
    if (p->endMethod() == EndNone) optPatternNoEnd->setChecked(true);
    else if (p->endMethod() == EndAfterOccurrences) optPatternEndAfter->setChecked(true);
    else optPatternEndByDate->setChecked(true);
    // Both end fields first get a usable value, 10 repetitions and five days after the server's
    // date, so that switching to another kind of end finds something filled in. The one the
    // pattern really uses is then overwritten.
    txtPatternEndAfter->setText(QStringLiteral("10"));
    ddPatternEndDate->setEditText(fecha(base::Clock::serverNow().date().addDays(5)));
    if (p->endMethod() == EndAfterOccurrences) txtPatternEndAfter->setText(QString::number(p->endAfterOccurrences()));
    if (p->endMethod() == EndByDate) ddPatternEndDate->setEditText(fecha(p->endDate()));
}

// Checks the controls and copies them into m_pEditPattern, which must not be null. Returns false
// after a message, with the focus on the field to correct, and btnOK_Click then keeps the dialog
// open.
bool frmEditRecurrence::UpdatePatternFromControls() {
    const PatternPtr& p = m_pEditPattern;
    // What can be refused first, so that a refusal changes nothing.
    const QString inicioTexto = ddPatternStartDate->currentText().trimmed();
    if (!base::IsDate(inicioTexto)) {
        base::MsgBox(QStringLiteral("La fecha de inicio \"") + inicioTexto + QStringLiteral("\" no es válida."),
                     base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        ddPatternStartDate->setFocus();
        return false;
    }
    // Checked only when this kind of end is chosen, as is the end date below. Since the value must
    // be at least 1 before rounding, the rounded count stored later cannot be 0.
    if (optPatternEndAfter->isChecked() && Utils::NumeroInicial(txtPatternEndAfter->text()) < 1) {
        base::MsgBox(QStringLiteral("La cantidad de repeticiones debe ser 1 o más."), base::vb::Exclamation,
                     QStringLiteral("Aviso al Operador"));
        txtPatternEndAfter->setFocus();
        return false;
    }
    const QString finTexto = ddPatternEndDate->currentText().trimmed();
    if (optPatternEndByDate->isChecked() && !base::IsDate(finTexto)) {
        base::MsgBox(QStringLiteral("La fecha final \"") + finTexto + QStringLiteral("\" no es válida."),
                     base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
        ddPatternEndDate->setFocus();
        return false;
    }
    // Takes over a start time whose edit has not been reported yet, and refreshes the end label
    // before the duration is stored.
    ActualizaFin();
    p->setDuration(qMax(0, int(Utils::NumeroInicial(cmbEventDuration->currentText()))));
    // Every interval below 1 counts as 1 (an interval of 0 would repeat on no day).
    auto intervalo = [](const QString& t) { return qMax(1, entero(Utils::NumeroInicial(t))); };
    if (optRecDaily->isChecked()) {
        p->setRecurrenceType(RecurrenceDaily);
        // "Cada dia laboral" leaves the pattern's interval alone. The other choice has to clear
        // the flag, or a pattern loaded as every work day would stay one.
        if (optDailyEveryWorkDay->isChecked()) p->setEveryWorkDay(true);
        else {
            p->setEveryWorkDay(false);
            p->setInterval(intervalo(txtDailyEveryNdays->text()));
        }
    } else if (optRecWeekly->isChecked()) {
        p->setRecurrenceType(RecurrenceWeekly);
        p->setInterval(intervalo(txtWeeklyNWeeks->text()));
        // Collects the ticked days into bits: Monday and Wednesday give 2 + 8 = 10.
        int mascara = 0;
        const QList<QCheckBox*> dias = diasSemana();
        for (int i = 0; i < 7; ++i)
            if (dias[i]->checkState() != Qt::Unchecked) mascara |= 1 << i;
        p->setDayMask(mascara);
    } else if (optRecMonthly->isChecked() && optMonthlyDay->isChecked()) {
        p->setRecurrenceType(RecurrenceMonthly);
        // List positions count from 0 and the pattern from 1, the reverse of the step made when
        // loading: index 14 is day 15.
        p->setDayOfMonth(cmbMonthlyDayOfMonth->currentIndex() + 1);
        p->setInterval(intervalo(txtMonthlyEveryMonth->text()));
    } else if (optRecMonthly->isChecked()) {
        p->setRecurrenceType(RecurrenceMonthNth);
        p->setWhichDay(cmbMonthlyDay->currentIndex() + 1);
        // The day list holds groups as well as single days, so its position is translated to a
        // mask: "fin de semana" at index 2 gives 65.
        p->setDayMask(index2WhichDayMask(cmbMonthlyDayOfWeek->currentIndex()));
        p->setInterval(intervalo(txtMonthlyOfEveryTheMonths->text()));
    } else if (optRecYearly->isChecked() && optYearlyDay->isChecked()) {
        p->setRecurrenceType(RecurrenceYearly);
        p->setMonthOfYear(cmbYearlyEveryDate->currentIndex() + 1);
        p->setDayOfMonth(cmbYearlyDate->currentIndex() + 1);
    } else if (optRecYearly->isChecked()) {
        p->setRecurrenceType(RecurrenceYearNth);
        p->setWhichDay(cmdYearlyThePartOfWeek->currentIndex() + 1);
        p->setDayMask(index2WhichDayMask(cmbYearlyTheDay->currentIndex()));
        p->setMonthOfYear(cmbYearlyTheMonth->currentIndex() + 1);
    }
    // The text was accepted by base::IsDate at the top, before anything in the pattern was
    // touched.
    p->setStartDate(base::CDate(inicioTexto).date());
    if (optPatternNoEnd->isChecked()) p->setEndMethod(EndNone);
    else if (optPatternEndAfter->isChecked()) {
        p->setEndMethod(EndAfterOccurrences);
        p->setEndAfterOccurrences(entero(Utils::NumeroInicial(txtPatternEndAfter->text())));
    } else {
        p->setEndMethod(EndByDate);
        p->setEndDate(base::CDate(finTexto).date());
    }
    return true;
}

// Stores the edited rule in the copied event and closes. Without an event or a pattern there is
// nothing to store, and the dialog ends as if cancelled.
void frmEditRecurrence::btnOK_Click() {
    if (!m_pEditPattern || !m_pMasterEvent) {
        reject();
        return;
    }
    if (!UpdatePatternFromControls()) return;
    // Occurrences changed on their own belong to the old rule, so the user must agree to lose
    // them. Declining returns to the open dialog; the pattern already holds the new values, but it
    // belongs to the copy, and the next OK writes the controls again.
    if (m_pEditPattern->exceptionCount() > 0) {
        const int r = base::MsgBox(
            QStringLiteral("Cualquier excepción asociados con esta cita periódica se perderán. ¿Es esto correcto?"),
            base::vb::OKCancel, QStringLiteral("agenda"));
        if (r != base::vb::OK) return;
        m_pEditPattern->removeAllExceptions();
    }
    // Comes after the exceptions are removed, so the event receives the pattern without them.
    m_pMasterEvent->updateRecurrence(m_pEditPattern);
    Aceptado = true;
    accept();
}

void frmEditRecurrence::btnCancel_Click() { reject(); }

// Ends the repetition on the dialog's copy and accepts without checking the controls, as their
// values no longer matter. For an opened occurrence the copy is that of its master, so the whole
// series is meant.
void frmEditRecurrence::btnRemoveRecurrence_Click() {
    if (m_pMasterEvent) m_pMasterEvent->removeRecurrence();
    Aceptado = true;
    accept();
}

// Qt calls this virtual method for Esc and the close box, and btnCancel_Click and an OK without a
// pattern call it as well, so the restoring is done in one place.
void frmEditRecurrence::reject() {
    // Cancel, Esc and the close box: the caller gets its event back untouched.
    m_pMasterEvent = m_original;
    m_bUpdateFromEvent = false;
    Aceptado = false;
    QDialog::reject();
}

} // namespace calendar
