/*
 * Edits one calendar event, new or existing, and stores it through the control's data provider.
 * The caller starts with NewEvent or ModifyEvent; both run Form_Load, which fills the lists.
 * UpdateControlsFromEvent and UpdateEventFromControls carry the data each way between m_evento and
 * the widgets and must stay mirror images. Ok validates, copies the widgets to the event and adds
 * or changes it, with a separate path for an event deleted in the meantime. The links to
 * maintenance, account and voucher codes show descriptions looked up in the database.
 */
#include "calendar/frmEditEvent.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "base/VbError.h"
#include "calendar/SQLDataHelper.h"
#include "calendar/Utils.h"
#include "calendar/frmCustomEventProperties.h"
#include "calendar/frmEditRecurrence.h"
#include "data/DB_Dll.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "ui/AccionVentana.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace calendar {

using namespace calendarcontrol;

namespace {

// Both formats write the texts that are later parsed back from the editable boxes by
// DateFromString, so display and parsing have to agree.
const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");
const QString kFormatoHora = QStringLiteral("HH:mm");

// Cuts the duration off an entry of the end-time list: "09:30 (30 minutes)" gives "09:30". Text
// without a parenthesis comes back as it is, untrimmed.
QString sinParentesis(const QString& t) {
    const int i = t.indexOf(QLatin1Char('('));
    return i < 0 ? t : t.left(i).trimmed();
}

// Looks a code up and returns its description, or an empty string for a blank code, an unknown one
// or a query that fails. The table name is joined into the SQL because a name cannot be a
// parameter, and the callers here pass literals; the code itself is bound to the question mark.
// Codes are compared trimmed on both sides.
QString descripcion(const QString& tabla, const QString& codigo) {
    const QString c = codigo.trimmed();
    if (c.isEmpty()) return QString();
    ado::RecordsetPtr rs;
    QString d;
    if (data::gBaseDatos().AbrirRecordset(QStringLiteral("SELECT descripcion FROM ") + tabla +
                                              QStringLiteral(" WHERE LTRIM(RTRIM(Codigo)) = ?"),
                                          QVariantList{c}, rs) &&
        !rs->Eof())
        d = inhouse::gUtil().ValorCampo(rs->Fields().Item(0).Value()).trimmed();
    data::gBaseDatos().CierraRecordset(rs);
    return d;
}

} // namespace

// Only builds and connects the widgets. There is no event yet, so the slots that can run before
// NewEvent or ModifyEvent have to cope with a null m_evento.
frmEditEvent::frmEditEvent(CalendarControl* calendario, int* contadorModales, QWidget* parent)
    : QDialog(parent), m_cal(calendario), m_contador(contadorModales) {
    setObjectName(QStringLiteral("frmEditEvent"));
    setWindowTitle(QStringLiteral("Evento"));
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    txtSubject = new QLineEdit(this);
    txtLocation = new QLineEdit(this);
    cmbLabel = new QComboBox(this);
    ctrlColor = new QLabel(this);
    ctrlColor->setFixedSize(22, 22);
    ctrlColor->setAutoFillBackground(true);
    cmbShowTimeAs = new QComboBox(this);
    chkPrivate = new QCheckBox(QStringLiteral("&Privado"), this);
    chkMeeting = new QCheckBox(QStringLiteral("Reunion"), this);
    g->addWidget(new QLabel(QStringLiteral("Asunto"), this), 0, 0);
    g->addWidget(txtSubject, 0, 1, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("Ubicacion"), this), 1, 0);
    g->addWidget(txtLocation, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Etiqueta"), this), 1, 3);
    g->addWidget(cmbLabel, 1, 4);
    g->addWidget(ctrlColor, 1, 5);
    lblStartTime = new QLabel(QStringLiteral("Inicio:"), this);
    cmbStartDate = new QComboBox(this);
    cmbStartDate->setEditable(true);
    cmbStartTime = new QComboBox(this);
    cmbStartTime->setEditable(true);
    chkAllDayEvent = new QCheckBox(QStringLiteral("Evento de todo el Dia"), this);
    lblEndTime = new QLabel(QStringLiteral("Finalizacion:"), this);
    cmbEndDate = new QComboBox(this);
    cmbEndDate->setEditable(true);
    cmbEndTime = new QComboBox(this);
    cmbEndTime->setEditable(true);
    g->addWidget(lblStartTime, 2, 0);
    g->addWidget(cmbStartDate, 2, 1);
    g->addWidget(cmbStartTime, 2, 2);
    g->addWidget(chkAllDayEvent, 2, 3, 1, 3);
    g->addWidget(lblEndTime, 3, 0);
    g->addWidget(cmbEndDate, 3, 1);
    g->addWidget(cmbEndTime, 3, 2);
    chkReminder = new QCheckBox(QStringLiteral("Recordar"), this);
    cmbReminder = new QComboBox(this);
    cmbReminder->setEditable(true);
    cmbReminder->setEditText(QStringLiteral("15 minutes"));
    g->addWidget(chkReminder, 4, 0);
    g->addWidget(cmbReminder, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Mostrar Horario como"), this), 4, 2);
    g->addWidget(cmbShowTimeAs, 4, 3);
    g->addWidget(chkPrivate, 4, 4);
    g->addWidget(chkMeeting, 4, 5);
    lblSchedule = new QLabel(QStringLiteral("Agenda:"), this);
    cmbSchedule = new QComboBox(this);
    g->addWidget(lblSchedule, 5, 0);
    g->addWidget(cmbSchedule, 5, 1);
    txtBody = new QPlainTextEdit(this);
    txtBody->setMinimumHeight(90);
    raiz->addWidget(txtBody, 1);

    FrmRelacionado = new QGroupBox(QStringLiteral("Informacion  Relacionada al Evento"), this);
    auto* lr = new QGridLayout(FrmRelacionado);
    TxtMant = new QLineEdit(FrmRelacionado);
    TxtMant->setMaxLength(15);
    LblDescMant = new QLabel(FrmRelacionado);
    TxtCli = new QLineEdit(FrmRelacionado);
    TxtCli->setMaxLength(15);
    LblDesCli = new QLabel(FrmRelacionado);
    TxtTC = new QLineEdit(FrmRelacionado);
    TxtTC->setMaxLength(4);
    TxtIdComprobante = new QLineEdit(FrmRelacionado);
    TxtIdComprobante->setMaxLength(13);
    lr->addWidget(new QLabel(QStringLiteral("Codigo de Mantenimiento"), FrmRelacionado), 0, 0);
    lr->addWidget(TxtMant, 0, 1);
    lr->addWidget(LblDescMant, 0, 2, 1, 3);
    lr->addWidget(new QLabel(QStringLiteral("Codigo de Cuenta"), FrmRelacionado), 1, 0);
    lr->addWidget(TxtCli, 1, 1);
    lr->addWidget(LblDesCli, 1, 2, 1, 3);
    lr->addWidget(new QLabel(QStringLiteral("Tipo Cpte"), FrmRelacionado), 2, 0);
    lr->addWidget(TxtTC, 2, 1);
    lr->addWidget(new QLabel(QStringLiteral("Numero"), FrmRelacionado), 2, 2);
    lr->addWidget(TxtIdComprobante, 2, 3);
    lr->addWidget(new QLabel(QStringLiteral("[F5 consulta]"), FrmRelacionado), 2, 4);
    raiz->addWidget(FrmRelacionado);

    auto* botones = new QHBoxLayout;
    btnRecurrence = new QPushButton(QStringLiteral("Repeticiones"), this);
    btnCustomProperties = new QPushButton(QStringLiteral("Propiedades Personalizadas"), this);
    btnMore = new QPushButton(QStringLiteral("Mas >>"), this);
    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* b : {btnRecurrence, btnCustomProperties, btnMore}) botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(cmdOk);
    botones->addWidget(cmdCancel);
    raiz->addLayout(botones);
    frmMarkup = new QGroupBox(QStringLiteral("Texto de Remarcacion"), this);
    auto* lmk = new QVBoxLayout(frmMarkup);
    txtMarkupText = new QPlainTextEdit(frmMarkup);
    lmk->addWidget(txtMarkupText);
    raiz->addWidget(frmMarkup);
    frmMarkup->hide();
    // Without this, Enter in a field would press one of the buttons; eventFilter uses that key to
    // move between the link fields.
    for (QPushButton* b : {btnRecurrence, btnCustomProperties, btnMore, cmdOk, cmdCancel}) b->setAutoDefault(false);

    connect(cmdOk, &QPushButton::clicked, this, &frmEditEvent::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEditEvent::cmdCancel_Click);
    connect(btnRecurrence, &QPushButton::clicked, this, &frmEditEvent::btnRecurrence_Click);
    connect(btnCustomProperties, &QPushButton::clicked, this, &frmEditEvent::btnCustomProperties_Click);
    connect(btnMore, &QPushButton::clicked, this, &frmEditEvent::btnMore_Click);
    connect(chkAllDayEvent, &QCheckBox::toggled, this, &frmEditEvent::chkAllDayEvent_Click);
    connect(chkReminder, &QCheckBox::toggled, this, &frmEditEvent::chkReminder_Click);
    connect(cmbLabel, qOverload<int>(&QComboBox::currentIndexChanged), this, &frmEditEvent::cmbLabel_Click);
    // The end-time entries count from the start time, so they are rebuilt once its edit is
    // finished.
    connect(cmbStartTime->lineEdit(), &QLineEdit::editingFinished, this, &frmEditEvent::FillEndTimes);
    // activated fires on the user's choice and not on changes made by code; the chosen entry loses
    // its duration so that the box shows a bare time.
    connect(cmbEndTime, qOverload<int>(&QComboBox::activated), this,
            [this] { cmbEndTime->setEditText(sinParentesis(cmbEndTime->currentText())); });
    for (QLineEdit* c : {TxtMant, TxtCli, TxtTC, TxtIdComprobante}) c->installEventFilter(this);
    connect(TxtCli, &QLineEdit::editingFinished, this, &frmEditEvent::DatosCta);
    connect(TxtMant, &QLineEdit::editingFinished, this, &frmEditEvent::DatosMant);
}

// The counter was raised by Form_Load, so it is lowered only if that ran.
frmEditEvent::~frmEditEvent() {
    if (m_cargado && m_contador) --*m_contador;
    // The event may live on in the calendar: later stores of it start from what they read.
    if (m_evento) m_evento->setLoadedCopy(nullptr);
}

// Child dialogs go through MostrarModal when one is set; otherwise they run with exec().
void frmEditEvent::muestra(QDialog& d) {
    if (MostrarModal) MostrarModal(d);
    else d.exec();
}

// Fills the lists and, for an existing event, the fields. m_cargado keeps the counter from being
// raised twice if it runs again.
void frmEditEvent::Form_Load() {
    FillStartTimes();
    // Refilling the list would otherwise fire cmbLabel_Click for entries that are only passing
    // through. The index is left at -1, so a later choice of the first label counts as a change.
    cmbLabel->blockSignals(true);
    cmbLabel->clear();
    for (const CalendarLabel& l : m_cal->dataProvider()->labels().items()) cmbLabel->addItem(l.name, l.id);
    cmbLabel->setCurrentIndex(-1);
    cmbLabel->blockSignals(false);
    cmbShowTimeAs->clear();
    // The index in this list is stored as the event's busy status, so the order must not change: 0
    // is Libre and 2 is Ocupado.
    cmbShowTimeAs->addItems({QStringLiteral("Libre"), QStringLiteral("Tentativa"), QStringLiteral("Ocupado"),
                             QStringLiteral("Fuera de Oficina")});
    cmbSchedule->clear();
    for (const CalendarSchedule& s : m_cal->dataProvider()->schedules().items()) cmbSchedule->addItem(s.name, s.id);
    if (!m_nuevo && m_evento) {
        // Done before the fields are read, so what is shown and saved is an exception to the
        // series and no longer a plain occurrence.
        if (m_evento->recurrenceState() == RecurrenceOccurrence) m_evento->makeAsRException();
        UpdateControlsFromEvent();
    }
    if (cmbReminder->count() == 0) {
        // Filling the list can replace the edit text, and UpdateControlsFromEvent may just have
        // put the event's own reminder there, so the text is saved and put back.
        const QString texto = cmbReminder->currentText();
        Utils::FillReminderCombo(cmbReminder, false);
        cmbReminder->setEditText(texto);
    }
    if (!m_cargado && m_contador) ++*m_contador;
    m_cargado = true;
}

// m_nuevo is set before Form_Load so that the blank event is not read into the fields; the
// defaults below are written after it instead.
void frmEditEvent::NewEvent() {
    m_evento = m_cal->dataProvider()->createNewEvent();
    m_nuevo = true;
    Form_Load();
    const Selection s = m_cal->activeView().selection();
    QDateTime b = s.begin, e = s.end;
    // Without a selected time range the event starts at the beginning of the working day on the
    // view's first day and lasts 30 minutes.
    if (!b.isValid()) {
        b = QDateTime(m_cal->activeView().day(0), m_cal->options().workDayStartTime);
        e = b.addSecs(30 * 60);
    }
    m_evento->setStartTime(b);
    m_evento->setEndTime(e);
    SetStartEnd(b, e, s.allDay);
    chkAllDayEvent->setChecked(s.allDay);
    txtSubject->setText(QStringLiteral("Nuevo evento"));
    cmbShowTimeAs->setCurrentIndex(s.allDay ? BusyFree : BusyBusy);
    cmbLabel->setCurrentIndex(cmbLabel->count() > 0 ? 0 : -1);
    cmbLabel_Click();
    if (cmbSchedule->count() > 0 && s.scheduleId >= 0 && s.scheduleId < cmbSchedule->count())
        cmbSchedule->setCurrentIndex(s.scheduleId);
    // The reminder box has not been toggled, so its slot has not run; this call greys the duration
    // box out.
    chkReminder_Click();
    cmbReminder->setEditText(QStringLiteral("15 minutos"));
}

// Works on the caller's event object itself, not on a copy. m_nuevo must be false before
// Form_Load, which then reads the event into the fields.
void frmEditEvent::ModifyEvent(const EventPtr& ModEvent) {
    m_evento = ModEvent;
    m_nuevo = false;
    Form_Load();
    // What the window shows, as its save would write it: the store writes only what the operator
    // changes from here, and leaves what another workstation stored meanwhile in the rest.
    if (m_evento) {
        // UpdateEventFromControls writes to m_evento, so a clone takes its place for one call and
        // the real event is put back afterwards. Passing the clone through the fields gives it the
        // same changes of form that a save makes: link codes, for one, are trimmed when shown.
        // Compared with the raw event, such differences would look like edits by the operator.
        const EventPtr editado = m_evento;
        editado->setLoadedCopy(nullptr);
        m_evento = editado->cloneEvent();
        UpdateEventFromControls();
        const EventPtr cargado = m_evento;
        m_evento = editado;
        m_evento->setLoadedCopy(cargado);
    }
    if (m_evento && !m_evento->subject().isEmpty()) setWindowTitle(m_evento->subject() + QStringLiteral(" - Event"));
}

// For an all-day event the end is held as midnight after the last day, while the field shows the
// last day itself: from the 10th at 00:00 to the 12th at 00:00 shows the 10th and the 11th. The
// test for a later date leaves an event that begins and ends at the same midnight alone.
void frmEditEvent::SetStartEnd(const QDateTime& BeginSelection, const QDateTime& EndSelection, bool AllDay) {
    QDate finDia = EndSelection.date();
    cmbStartTime->setVisible(!AllDay);
    cmbEndTime->setVisible(!AllDay);
    if (AllDay && EndSelection.time() == QTime(0, 0) && EndSelection.date() > BeginSelection.date())
        finDia = finDia.addDays(-1);
    cmbStartDate->setEditText(BeginSelection.date().toString(kFormatoFecha));
    cmbStartTime->setEditText(BeginSelection.time().toString(kFormatoHora));
    // Needs the start time already in its box, because the entries are counted from it; the end
    // time is written after the rebuild.
    FillEndTimes();
    cmbEndDate->setEditText(finDia.toString(kFormatoFecha));
    cmbEndTime->setEditText(EndSelection.time().toString(kFormatoHora));
}

// Also runs again after the recurrence dialog, so it sets each field from the event and does not
// rely on the window being fresh.
void frmEditEvent::UpdateControlsFromEvent() {
    if (!m_evento) return;
    const EventPtr& e = m_evento;
    txtSubject->setText(e->subject());
    txtBody->setPlainText(e->body());
    txtLocation->setText(e->location());
    chkAllDayEvent->setChecked(e->isAllDayEvent());
    // The label is matched by the id kept as item data, not by position. If no entry matches, the
    // selection stays as it was.
    for (int i = 0; i < cmbLabel->count(); ++i)
        if (cmbLabel->itemData(i).toInt() == e->labelId()) {
            cmbLabel->setCurrentIndex(i);
            break;
        }
    // Called directly because setCurrentIndex emits nothing when the index does not change, and
    // the colour would then not be refreshed.
    cmbLabel_Click();
    for (int i = 0; i < cmbSchedule->count(); ++i)
        if (cmbSchedule->itemData(i).toInt() == e->scheduleId()) {
            cmbSchedule->setCurrentIndex(i);
            break;
        }
    // Clamped to the four entries of the list, 0 to 3.
    cmbShowTimeAs->setCurrentIndex(qBound(0, e->busyStatus(), 3));
    chkPrivate->setChecked(e->isPrivate());
    chkMeeting->setChecked(e->isMeeting());
    SetStartEnd(e->startTime(), e->endTime(), e->isAllDayEvent());
    if (!e->subject().isEmpty()) setWindowTitle(e->subject() + QStringLiteral(" - Event"));
    // The times of a series belong to its recurrence pattern, so the fields for a single start and
    // end are hidden.
    const bool maestro = e->recurrenceState() == RecurrenceMaster;
    for (QWidget* w :
         {static_cast<QWidget*>(lblStartTime), static_cast<QWidget*>(lblEndTime), static_cast<QWidget*>(cmbStartDate),
          static_cast<QWidget*>(cmbEndDate), static_cast<QWidget*>(chkAllDayEvent)})
        w->setVisible(!maestro);
    // Has to follow SetStartEnd, which shows or hides the time boxes by the all-day flag alone and
    // would bring them back for a series.
    cmbStartTime->setVisible(!maestro && !e->isAllDayEvent());
    cmbEndTime->setVisible(!maestro && !e->isAllDayEvent());
    chkReminder->setChecked(e->isReminder());
    chkReminder_Click();
    // Remembers the exact text shown for the stored reminder, so that recordatorioSinTocar can
    // tell later whether it was edited. Empty means the event had no reminder.
    m_recordatorioMostrado.clear();
    if (e->isReminder()) {
        m_recordatorioMostrado = Utils::MinutesToDurationText(e->reminderMinutesBeforeStart());
        cmbReminder->setEditText(m_recordatorioMostrado);
    }
    txtMarkupText->setPlainText(e->customProperties().property(QStringLiteral("xtpMarkupText")).toString());
    const EnlacesEvento enl = LeeEnlaces(*e);
    TxtMant->setText(enl.Mantenimiento.trimmed());
    TxtCli->setText(enl.Cuenta.trimmed());
    TxtTC->setText(enl.TC.trimmed());
    TxtIdComprobante->setText(enl.IdComprobante.trimmed());
    // setText does not emit editingFinished, so both descriptions are looked up here.
    DatosCta();
    DatosMant();
}

// An empty time means midnight, which is how all-day events are read; a duration in parentheses is
// ignored. Callers check the texts with IsDateValid beforehand, as there is no error result.
QDateTime frmEditEvent::DateFromString(const QString& DatePart, const QString& TimePart) {
    const QDate d = base::CDate(DatePart.trimmed()).date();
    const QString t = sinParentesis(TimePart).trimmed();
    const QTime h = t.isEmpty() ? QTime(0, 0) : base::TimeValue(t);
    return QDateTime(d, h);
}

// Serves for dates and for times alike, and accepts an end time that still has its duration
// attached.
bool frmEditEvent::IsDateValid(const QString& DatePart) {
    const QString t = sinParentesis(DatePart).trimmed();
    return !t.isEmpty() && base::IsDate(t);
}

// True while the box still shows the text made from the stored reminder. The save then leaves the
// stored minutes alone, and validation does not insist on reading back a text the operator never
// typed.
bool frmEditEvent::recordatorioSinTocar() const {
    return !m_nuevo && m_evento && m_evento->isReminder() && !m_recordatorioMostrado.isEmpty() &&
           cmbReminder->currentText() == m_recordatorioMostrado;
}

// Checks the fields in screen order and stops at the first bad one, with a message and the focus
// on it. It changes nothing in the event.
bool frmEditEvent::ValidateDates() {
    const bool todoElDia = chkAllDayEvent->isChecked();
    const bool maestro = m_evento && m_evento->recurrenceState() == RecurrenceMaster;
    if (maestro) return true; // a series' times belong to its pattern
    struct Caja {
        QComboBox* c;
        bool hora;
    };
    for (const Caja& k :
         {Caja{cmbStartDate, false}, Caja{cmbStartTime, true}, Caja{cmbEndDate, false}, Caja{cmbEndTime, true}}) {
        // The time boxes are hidden for an all-day event, so their text is not judged.
        if (k.hora && todoElDia) continue;
        if (!IsDateValid(k.c->currentText())) {
            base::MsgBox(QStringLiteral("\"") + k.c->currentText() + QStringLiteral("\" no es una ") +
                             (k.hora ? QStringLiteral("hora") : QStringLiteral("fecha")) + QStringLiteral(" válida."),
                         base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
            k.c->setFocus();
            return false;
        }
    }
    QDateTime inicio = DateFromString(cmbStartDate->currentText(), todoElDia ? QString() : cmbStartTime->currentText());
    QDateTime fin = DateFromString(cmbEndDate->currentText(), todoElDia ? QString() : cmbEndTime->currentText());
    if (todoElDia) fin = fin.addDays(1);
    // For an event with times, an end equal to the start is accepted.
    if (fin < inicio) {
        base::MsgBox(QStringLiteral("La finalización no puede ser anterior al inicio."), base::vb::Exclamation,
                     QStringLiteral("Aviso al Operador"));
        cmbEndDate->setFocus();
        return false;
    }
    // A negative duration is refused as well as one that cannot be read; zero passes.
    if (chkReminder->isChecked() && !recordatorioSinTocar()) {
        int minutos = 0;
        if (!Utils::ParseDuration(cmbReminder->currentText(), minutos) || minutos < 0) {
            base::MsgBox(QStringLiteral("\"") + cmbReminder->currentText() +
                             QStringLiteral("\" no es una duración válida para el recordatorio (por ejemplo 15 minutos)."),
                         base::vb::Exclamation, QStringLiteral("Aviso al Operador"));
            cmbReminder->setFocus();
            return false;
        }
    }
    return true;
}

// Copies the fields to m_evento without storing it. ModifyEvent and btnRecurrence_Click call it
// without ValidateDates, so it checks the dates itself: if either cannot be read, the event keeps
// its times. The times of a series are left alone too.
bool frmEditEvent::UpdateEventFromControls() {
    if (!m_evento) return false;
    const EventPtr& e = m_evento;
    const bool todoElDia = chkAllDayEvent->isChecked();
    if (e->recurrenceState() != RecurrenceMaster && IsDateValid(cmbStartDate->currentText()) &&
        IsDateValid(cmbEndDate->currentText())) {
        const QDateTime inicio =
            DateFromString(cmbStartDate->currentText(), todoElDia ? QString() : cmbStartTime->currentText());
        QDateTime fin = DateFromString(cmbEndDate->currentText(), todoElDia ? QString() : cmbEndTime->currentText());
        // The reverse of SetStartEnd: the last day shown becomes midnight after it, so an all-day
        // event on the 10th alone ends on the 11th at 00:00.
        if (todoElDia && fin.time() == QTime(0, 0)) fin = fin.addDays(1);
        e->setStartTime(inicio);
        e->setEndTime(fin);
    }
    e->setSubject(txtSubject->text());
    e->setLocation(txtLocation->text());
    e->setBody(txtBody->toPlainText());
    e->setAllDayEvent(todoElDia);
    // No selection means the event's label was not found in the list, or the list is empty; the
    // event then keeps the id it has.
    if (cmbLabel->currentIndex() >= 0) e->setLabelId(cmbLabel->currentData().toInt());
    e->setBusyStatus(qMax(0, cmbShowTimeAs->currentIndex()));
    if (cmbSchedule->currentIndex() >= 0) e->setScheduleId(cmbSchedule->currentData().toInt());
    EnlacesEvento enl;
    enl.Cuenta = TxtCli->text();
    enl.Mantenimiento = TxtMant->text();
    enl.TC = TxtTC->text();
    enl.IdComprobante = TxtIdComprobante->text();
    FijaEnlaces(*e, enl);
    e->setPrivate(chkPrivate->isChecked());
    e->setMeeting(chkMeeting->isChecked());
    // An event that has no reminder and gets none is not touched; unticking the box on one that
    // has it switches it off.
    if (chkReminder->isChecked() || e->isReminder()) e->setReminder(chkReminder->isChecked());
    // Skipped while the text is the one first shown, so the stored minutes stay as they are. A
    // text that cannot be read also leaves them unchanged.
    if (chkReminder->isChecked() && !recordatorioSinTocar()) {
        int minutos = 0;
        if (Utils::ParseDuration(cmbReminder->currentText(), minutos) && minutos >= 0)
            e->setReminderMinutesBeforeStart(minutos);
    }
    const QString marcado = txtMarkupText->toPlainText().trimmed();
    txtMarkupText->setPlainText(marcado);
    // A blank markup removes the property instead of storing an empty one.
    if (!marcado.isEmpty()) e->customProperties().setProperty(QStringLiteral("xtpMarkupText"), marcado);
    else e->customProperties().removeProperty(QStringLiteral("xtpMarkupText"));
    return true;
}

// Validates, copies the fields to the event and stores it. Each early return leaves the window
// open with what was typed, except when the operator declines to save a deleted event again.
void frmEditEvent::cmdOk_Click() {
    // One store at a time, and none once the dialog has answered: a second click queued behind
    // the first reaches the accepted, hidden dialog and must not add the event again.
    ui::AccionVentana accion(this);
    if (!accion) return;
    if (!ValidateDates()) return;
    UpdateEventFromControls();
    calendarcontrol::DataProvider* datos = m_cal->dataProvider();
    bool ok = m_nuevo ? datos->addEvent(m_evento) : datos->changeEvent(m_evento);
    // Asked only after a change has failed, since the check reads the store again.
    if (!ok && !m_nuevo && EventoBorrado()) {
        // Deleted meanwhile (another workstation, another window): say so, and keep what the
        // operator typed if he wants it.
        if (base::MsgBox(QStringLiteral("Este evento ya no existe: fue eliminado mientras se editaba (por ejemplo, desde "
                                        "otra estación de trabajo).\n\n¿Desea guardarlo como un evento nuevo?\n"
                                        "(No: se cierra la ventana sin guardar.)"),
                         base::vb::YesNo | base::vb::Question, QStringLiteral("Aviso al Operador")) != base::vb::Yes) {
            reject();
            return;
        }
        // The event must lose its old ids before it is added. Should this add fail as well,
        // m_nuevo is now true and the next Ok adds again instead of changing.
        ComoNuevo();
        ok = datos->addEvent(m_evento);
    }
    if (!ok) return; // refused (the provider has said why): the window stays open
    // Set before accept() so that the caller finds it when the dialog returns; the view is
    // reloaded first to show the stored event.
    Guardado = true;
    m_cal->populate();
    accept();
}

// True only if the store could be read and no longer has the event. Occurrences and exceptions of
// a series, events without a positive id and a closed provider all give false, which cmdOk_Click
// treats as an ordinary refusal.
bool frmEditEvent::EventoBorrado() {
    // Only a stored event or series has a row of its own to look for.
    const int estado = m_evento->recurrenceState();
    if (m_evento->id() <= 0 || (estado != calendarcontrol::RecurrenceNotRecurring && estado != calendarcontrol::RecurrenceMaster))
        return false;
    calendarcontrol::DataProvider* datos = m_cal->dataProvider();
    if (!datos->isOpen()) return false;
    // Comes before getEvent so that the answer is not taken from what was read earlier.
    // lastReadFailed is evaluated after the lookup and so speaks of that read.
    datos->invalidate();
    // A store that could not be read says nothing of the event: the operator keeps his typing.
    return !datos->getEvent(m_evento->id()) && !datos->lastReadFailed();
}

// Strips what ties the event to its old row: the loaded copy, its id and, for a series, the ids
// that link pattern and master. With id 0 it can be added like an event just created.
void frmEditEvent::ComoNuevo() {
    m_evento->setLoadedCopy(nullptr);
    m_evento->setId(0);
    if (m_evento->recurrenceState() == calendarcontrol::RecurrenceMaster)
        if (const calendarcontrol::PatternPtr p = m_evento->recurrencePattern()) {
            p->setId(0);
            p->setMasterEventId(0);
            m_evento->setRecurrencePatternId(0);
        }
    m_nuevo = true;
}

void frmEditEvent::cmdCancel_Click() { reject(); }

// Brings the typed values into the event first, so that the recurrence dialog starts from them,
// and then edits a clone. On acceptance the clone becomes m_evento; nothing is stored until Ok
// here.
void frmEditEvent::btnRecurrence_Click() {
    if (!m_evento) return;
    UpdateEventFromControls();
    const int estadoAntes = m_evento->recurrenceState();
    frmEditRecurrence r(this);
    r.m_pMasterEvent = m_evento->cloneEvent();
    r.SeleccionInicio = m_cal->activeView().selection().begin;
    r.Form_Load();
    muestra(r);
    if (!r.Aceptado) return; // Cancel: the event stays as it was
    m_evento = r.m_pMasterEvent;
    // The fields are read again when the dialog asks for it or when the event's state changed, as
    // when a single event becomes a series and its date fields must be hidden.
    if (r.m_bUpdateFromEvent || m_evento->recurrenceState() != estadoAntes) UpdateControlsFromEvent();
}

// Its Ok writes to m_evento directly; the store sees the properties only when this window is
// accepted. The same counter is passed on, so both windows are counted.
void frmEditEvent::btnCustomProperties_Click() {
    if (!m_evento) return;
    frmCustomEventProperties p(m_contador, this);
    p.SetEvent(m_evento);
    muestra(p);
}

void frmEditEvent::btnMore_Click() {
    // isHidden tells whether the panel itself was hidden, while isVisible would also be false
    // whenever the window is not on screen.
    const bool abrir = frmMarkup->isHidden();
    frmMarkup->setVisible(abrir);
    btnMore->setText(abrir ? QStringLiteral("<< Mas") : QStringLiteral("Mas >>"));
    adjustSize();
}

// Follows the same rule as UpdateControlsFromEvent: time boxes appear only for an event that is
// neither all-day nor a series. A null event counts as no series.
void frmEditEvent::chkAllDayEvent_Click() {
    const bool maestro = m_evento && m_evento->recurrenceState() == RecurrenceMaster;
    cmbStartTime->setVisible(!chkAllDayEvent->isChecked() && !maestro);
    cmbEndTime->setVisible(!chkAllDayEvent->isChecked() && !maestro);
}

void frmEditEvent::chkReminder_Click() {
    cmbReminder->setEnabled(chkReminder->isChecked());
    cmbReminder->setStyleSheet(chkReminder->isChecked() ? QStringLiteral("background: rgb(255, 255, 255)")
                                                        : QStringLiteral("background: rgb(210, 210, 210)"));
}

// Paints the square beside the list in the colour of the chosen label. With no selection or an
// unknown id the colour stays as it was.
void frmEditEvent::cmbLabel_Click() {
    if (cmbLabel->currentIndex() < 0) return;
    if (const CalendarLabel* l = m_cal->dataProvider()->labels().find(cmbLabel->currentData().toInt())) {
        QPalette p = ctrlColor->palette();
        p.setColor(QPalette::Window, l->color);
        ctrlColor->setPalette(p);
    }
}

// Offers 47 half-hour steps, from 00:30 (i = 1) to 23:30 (i = 47). A filled list is left alone,
// and the text is put back because adding to an empty box can change it.
void frmEditEvent::FillStartTimes() {
    if (cmbStartTime->count() > 0) return;
    const QString texto = cmbStartTime->currentText();
    for (int i = 1; i <= 47; ++i) cmbStartTime->addItem(QTime(0, 0).addSecs(i * 1800).toString(kFormatoHora));
    cmbStartTime->setEditText(texto);
}

// Rebuilds the end times as 48 half-hour steps from the start, each with its distance, and keeps
// the text already in the box. If the start cannot be read, the list stays empty.
void frmEditEvent::FillEndTimes() {
    const QString fin = cmbEndTime->currentText();
    cmbEndTime->clear();
    const QString t = sinParentesis(cmbStartTime->currentText());
    if (!IsDateValid(t)) {
        cmbEndTime->setEditText(fin);
        return;
    }
    const QTime inicio = base::TimeValue(t);
    // Gives the half hours a decimal comma: i = 3 reads "1,5 hours".
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    for (int i = 0; i < 48; ++i) {
        QString distancia;
        if (i == 0) distancia = QStringLiteral("0 minutes");
        else if (i == 1) distancia = QStringLiteral("30 minutes");
        else if (i == 2) distancia = QStringLiteral("1 hour");
        else distancia = es.toString(i / 2.0) + QStringLiteral(" hours");
        // The clock wraps at midnight: from 23:00, i = 3 gives "00:30 (1,5 hours)".
        cmbEndTime->addItem(inicio.addSecs(i * 1800).toString(kFormatoHora) + QStringLiteral(" (") + distancia +
                            QStringLiteral(")"));
    }
    cmbEndTime->view()->setMinimumWidth(200);
    cmbEndTime->setEditText(fin);
}

// A code that is blank or not found clears the label, so an old description never stays beside a
// new code.
void frmEditEvent::DatosCta() { LblDesCli->setText(descripcion(QStringLiteral("ma_cuentas"), TxtCli->text())); }

void frmEditEvent::DatosMant() { LblDescMant->setText(descripcion(QStringLiteral("V_MA_MANTENIMIENTOS"), TxtMant->text())); }

// Opens the lookup that belongs to the field and writes the chosen code into it. The voucher
// number has no lookup and returns at once; after an error the message is shown and the field
// keeps its text.
void frmEditEvent::Consulta(QLineEdit* campo) {
    QString sentencia;
    if (campo == TxtMant)
        sentencia = QStringLiteral("select descripcion, codigo from V_MA_MANTENIMIENTOS order by descripcion");
    else if (campo == TxtCli)
        sentencia =
            QStringLiteral("select descripcion, codigo from ma_cuentas where tipovista = 'cl' or tipovista = 'pe' or "
                           "tipovista = 'bc' or tipovista = 'mu' or tipovista = 'cb' order by descripcion");
    else if (campo == TxtTC) sentencia = QStringLiteral("select descripcion, codigo from VT_TA_CPTE order by descripcion");
    else return;
    auto& cc = inhouse::gConsultaCodigos();
    cc.CampoClave = QStringLiteral("Codigo");
    QString codigo;
    try {
        if (cc.MuestraConsulta(inhouse::ConsultaCodigos::Pedido{sentencia, {}, QString()})) codigo = cc.CodigoSeleccionado();
    } catch (const base::VbError& e) {
        inhouse::gUtil().AvisoErrorComun(e, QVariant(), QStringLiteral("Consulta"));
        return;
    }
    campo->setText(codigo.trimmed());
    // Setting the text from code emits no editingFinished, so the description is refreshed by
    // hand.
    if (campo == TxtMant) DatosMant();
    if (campo == TxtCli) DatosCta();
}

// Installed on the four link fields, so the cast to QLineEdit holds for the objects that arrive
// here. F5 acts on release and opens the lookup.
bool frmEditEvent::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5) {
        Consulta(qobject_cast<QLineEdit*>(o));
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter walks from maintenance to account, voucher type and number. Losing the focus
            // makes a field emit editingFinished, which looks its description up.
            if (o == TxtMant) TxtCli->setFocus();
            else if (o == TxtCli) TxtTC->setFocus();
            else if (o == TxtTC) TxtIdComprobante->setFocus();
            // On the number, the last field, Enter is not swallowed and reaches the field itself.
            return o != TxtIdComprobante;
        }
    }
    return QDialog::eventFilter(o, e);
}

} // namespace calendar
