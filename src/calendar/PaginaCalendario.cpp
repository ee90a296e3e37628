/*
 * Builds the calendar page and answers what its calendar control, menus and toolbar report. Change
 * notices reach leeDias(), which compares their number with two stamps, one for the view and one
 * for the date picker, and reads again whichever is behind; while the control is hidden, that work
 * waits for its Show event. The event editor and the chooser dialogs run through muestraModal().
 * The editor and the provider chooser also receive the address of ModalFormsRunningCounter, and
 * while that counter is above zero the reminders window is held back and retried by a timer.
 * Inicia() runs after construction and starts the data side.
 */
#include "calendar/PaginaCalendario.h"
#include "base/Avisos.h"
#include "data/Cambios.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Runtime.h"
#include "calendar/AgendaGlobal.h"
#include "calendar/BarraAgenda.h"
#include "calendar/OrdenesEnCalendario.h"
#include "calendar/frmCalendarDataChooser.h"
#include "calendar/frmEditEvent.h"
#include "calendar/frmOccurrenceSeriesChooser.h"
#include "calendar/frmReminders.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DatePicker.h"
#include "ui/AccionVentana.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include "base/Reloj.h"
#include <QTreeWidget>
#include <QVBoxLayout>

namespace calendar {

using namespace calendarcontrol;

namespace {

// One locale object, built on the first call and shared afterwards, so dates and day names come
// out in Argentine Spanish whatever the system's own locale is.
const QLocale& es() {
    static const QLocale l(QLocale::Spanish, QLocale::Argentina);
    return l;
}

// A click on the caption label.
class EtiquetaCliqueable : public QLabel {
public:
    using QLabel::QLabel;
    // May stay empty: the release handler tests it before calling. The page's constructor fills it
    // in for lblCaption.
    std::function<void()> alClic;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The callback runs before the base class handles the event, so it must not delete this
        // label: the next line still uses it.
        if (e->button() == Qt::LeftButton && alClic) alClic();
        QLabel::mouseReleaseEvent(e);
    }
};

// Who may see the user's agenda: every user offered, those who see it now ticked.
bool eligeUsuarios(QWidget* padre, const QStringList& usuarios, QStringList& elegidos) {
    // The dialog lives on the stack and owns the widgets created below, so the ticks have to be
    // read before this function returns.
    QDialog d(padre);
    d.setWindowTitle(QStringLiteral("Compartir Agenda"));
    auto* l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("Usuarios que pueden ver su agenda:"), &d));
    auto* lista = new QListWidget(&d);
    for (const QString& u : usuarios) {
        auto* it = new QListWidgetItem(u, lista);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        // Names are compared without case: a stored "usr1" ticks the offered "USR1".
        it->setCheckState(elegidos.contains(u, Qt::CaseInsensitive) ? Qt::Checked : Qt::Unchecked);
    }
    l->addWidget(lista);
    auto* b = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(b, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(b, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(b);
    // On cancel the caller's list is left exactly as it came in; it is emptied after this test and
    // not before.
    if (d.exec() != QDialog::Accepted) return false;
    // The answer is rebuilt from the rows, so a name that came in but was not offered drops out,
    // and the others take the spelling of the offer.
    elegidos.clear();
    for (int i = 0; i < lista->count(); ++i)
        if (lista->item(i)->checkState() == Qt::Checked) elegidos << lista->item(i)->text();
    return true;
}

} // namespace

// The order matters here: the control, the agenda combo and the caption label must exist before
// PaginaAgenda receives their pointers, and PaginaAgenda before the toolbar receives a reference
// to it. Widgets are parented to the page, so Qt deletes them with it.
PaginaCalendario::PaginaCalendario(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PaginaCalendario"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    Menu = new QMenuBar(this);
    raiz->addWidget(Menu);
    auto* barra = new QHBoxLayout;
    raiz->addLayout(barra);

    CalendarControl = new calendarcontrol::CalendarControl(this);
    CalendarControl->setObjectName(QStringLiteral("CalendarControl"));
    // Entries written by any command (an order's visit, a news record's follow-up, an entry saved
    // in another view) and the orders the calendar shows: every view, and the date picker's bold
    // days, read again. A calendar nobody sees (another page of the main window shown) reads
    // once, when it is shown.
    connect(&base::Avisos::Hub(), &base::Avisos::Cambiaron, CalendarControl, [this](const base::Cambios& c) {
        namespace k = data::cambio;
        // Notices that touch neither agenda entries, orders nor states cannot alter what is shown
        // here, so they cost no read.
        if (!c.Toca(k::Agenda) && !c.Toca(k::Orden) && !c.Toca(k::Estado)) return;
        if (!CalendarControl->isVisible()) {
            // Leaves a mark instead of reading; eventFilter() settles it when the control is
            // shown, so many notices received while hidden end in a single catch-up.
            m_oculta.Marca();
            return;
        }
        // Passes on the number of the last notice covered, which lets leeDias() skip a view or
        // picker that was already read after it.
        leeDias(c.Hasta());
    });
    // The page watches the control's own Show event, since that is the moment a read postponed
    // while hidden becomes due.
    CalendarControl->installEventFilter(this);
    cboAgendas = new QComboBox(this);
    cboAgendas->setObjectName(QStringLiteral("cboAgendas"));
    cboAgendas->setMinimumWidth(160);
    auto* caption = new EtiquetaCliqueable(this);
    lblCaption = caption;
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont negrita = lblCaption->font();
    negrita.setBold(true);
    lblCaption->setFont(negrita);
    // PaginaAgenda works directly on these three widgets; the page owns it, and the toolbar and
    // many of the lambdas below reach it through m_pagina.
    m_pagina = std::make_unique<PaginaAgenda>(CalendarControl, cboAgendas, lblCaption);
    m_pagina->Ventana = this;
    Toolbar4 = new BarraAgenda(*m_pagina, this);
    Command1 = new QPushButton(QStringLiteral("Cambiar Agenda"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    barra->addWidget(Toolbar4, 1);
    barra->addWidget(cboAgendas);
    barra->addWidget(Command1);

    auto* cabecera = new QHBoxLayout;
    raiz->addLayout(cabecera);
    lblDate = new QLabel(this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setFont(negrita);
    cabecera->addWidget(lblCaption);
    cabecera->addStretch();
    cabecera->addWidget(lblDate);

    auto* cuerpo = new QHBoxLayout;
    raiz->addLayout(cuerpo, 1);
    wndDatePicker = new DatePicker(this);
    wndDatePicker->setObjectName(QStringLiteral("wndDatePicker"));
    wndDatePicker->attachToCalendar(CalendarControl);
    wndDatePicker->setMaximumWidth(260);
    auto* izquierda = new QVBoxLayout;
    izquierda->addWidget(wndDatePicker);
    izquierda->addStretch();
    cuerpo->addLayout(izquierda);
    cuerpo->addWidget(CalendarControl, 1);

    // The two stamps are set by the control's and the picker's own signals, not by leeDias(). A
    // read started anywhere, for instance by an edit inside the control, therefore counts too and
    // spares a second one.
    connect(CalendarControl, &CalendarControl::populated, this, [this] { m_vistaHasta = base::Avisos::Publicados(); });
    connect(wndDatePicker, &DatePicker::formatsRefreshed, this, [this] { m_selectorHasta = base::Avisos::Publicados(); });

    timerRMDForm = new base::Reloj(this);
    timerRMDForm->setObjectName(QStringLiteral("timerRMDForm"));
    // One try per second while a due reminder waits for the open dialogs to close. The timer is
    // started by CalendarControl_Reminders(), not here.
    timerRMDForm->setInterval(1000);
    connect(timerRMDForm, &base::Reloj::timeout, this, [this] { timerRMDForm_Timer(); });

    // --- menus ---
    mnuFile = Menu->addMenu(QStringLiteral("&Archivo"));
    mnuFile->addAction(QStringLiteral("&Abrir"), this, &PaginaCalendario::mnuOpenDataProvider_Click);
    mnuFile->addSeparator();
    mnuFile->addAction(QStringLiteral("Editar Etiquetas"), this, [this] { m_pagina->mnuEditarEtiquetas_Click(); });
    mnuFile->addAction(QStringLiteral("Configuracion de &Pagina"), this, &PaginaCalendario::mnuPageSetup_Click);
    mnuFile->addAction(QStringLiteral("&Imprimir"), QKeySequence(QStringLiteral("Ctrl+P")), this,
                       &PaginaCalendario::mnuPrintCalendar_Click);
    mnuFile->addAction(QStringLiteral("Vista &Preliminar"), this, &PaginaCalendario::mnuPrintPreview_Click);
    mnuFile->addSeparator();
    mnuFile->addAction(QStringLiteral("Abrir Administrador de Recursos"), this,
                       [this] { m_pagina->mnuResourcesManager_Click(); });
    mnuFile->addAction(QStringLiteral("Importar Datos de Version Anterior"), this, &PaginaCalendario::MnuMigrar_Click);
    mnuFile->addAction(QStringLiteral("Insertar Ordenes de Trabajo (Desde Fecha Actual)"), this,
                       &PaginaCalendario::MnuIncOT_Click);

    mnuCalendar = Menu->addMenu(QStringLiteral("Calendario"));
    mnuCalendar->addAction(QStringLiteral("&Opciones"), QKeySequence(QStringLiteral("Ctrl+O")), this,
                           [this] { m_pagina->mnuSettings_Click(); });
    mnuAdvancedOptions =
        mnuCalendar->addAction(QStringLiteral("&Opciones Avanzadas"), QKeySequence(QStringLiteral("Ctrl+A")), this,
                               [this] { m_pagina->mnuAdvancedOptions_Click(); });
    mnuCalendar->addSeparator();
    // Each pair holds the menu text and the word that AplicaTema() understands and stores. The
    // words must match the ones tested there, because the same word also decides which entry is
    // ticked.
    const QList<std::pair<QString, QString>> temas = {
        {QStringLiteral("Office 2000 Theme"), QStringLiteral("2000")},
        {QStringLiteral("Office XP Theme"), QStringLiteral("XP")},
        {QStringLiteral("Office 2003 Theme"), QStringLiteral("2003")},
        {QStringLiteral("Office 2007 Theme (Blue)"), QStringLiteral("2007")},
        {QStringLiteral("Office 2007 Theme (Silver)"), QStringLiteral("2007S")},
        {QStringLiteral("Office 2007 Theme (Black)"), QStringLiteral("2007B")},
    };
    for (const auto& [texto, palabra] : temas) {
        // The word is copied into the lambda under its own name: the list is local to the
        // constructor and is gone by the time the entry is clicked.
        QAction* a = mnuCalendar->addAction(texto, this, [this, p = palabra] { AplicaTema(p); });
        a->setCheckable(true);
        // AplicaTema() compares this word with the applied one to move the tick, so the entries
        // need no fixed order.
        a->setData(palabra);
        mnuThemes << a;
    }
    mnuCalendar->addSeparator();
    mnuCalendar->addAction(QStringLiteral("Toggle Caption Bar - Timeline mode"), this, [this] {
        // The caption bar's visibility serves as the state of the toggle: shown means go to the
        // timeline and hide it, hidden means go back to the month view and show it.
        if (CalendarControl->showCaptionBar()) {
            CalendarControl->setViewType(TimelineView);
            CalendarControl->setShowCaptionBar(false);
        } else {
            CalendarControl->setViewType(MonthView);
            CalendarControl->setShowCaptionBar(true);
        }
    });
    mnuCalendar->addAction(QStringLiteral("Toggle RTL-non-RTL mode"), this,
                           [this] { CalendarControl->setRightToLeft(!CalendarControl->isRightToLeft()); });
    mnuEnableMarkup = mnuCalendar->addAction(QStringLiteral("Enable Markup feature"), this, [this] {
        CalendarControl->setMarkupEnabled(!CalendarControl->isMarkupEnabled());
        // Qt has already flipped the tick by the time this runs; setting it from the control keeps
        // the menu true to the control's real state.
        mnuEnableMarkup->setChecked(CalendarControl->isMarkupEnabled());
    });
    mnuEnableMarkup->setCheckable(true);
    mnuCustomText = mnuCalendar->addAction(QStringLiteral("Show custom text example"), this, [this] {
        // The tick has changed before this handler runs, so isChecked() is the new state. With the
        // flags at 0 the control is asked for no custom texts, and CalendarControl_GetItemText()
        // has no part in the drawing.
        CalendarControl->setAskItemTextFlags(mnuCustomText->isChecked() ? ItemText::All : 0);
    });
    mnuCustomText->setCheckable(true);
    mnuCalendar->addSeparator();
    mnuReminders =
        mnuCalendar->addAction(QStringLiteral("&Ventana de Recordatorios"), QKeySequence(QStringLiteral("Ctrl+R")), this,
                               &PaginaCalendario::mnuReminders_Click);
    // Starts disabled; mnuCalendar_AboutToShow() sets it from the control each time the menu
    // opens.
    mnuReminders->setEnabled(false);
    connect(mnuCalendar, &QMenu::aboutToShow, this, &PaginaCalendario::mnuCalendar_AboutToShow);

    // The default hooks use the real menu and dialog. QMenu::exec() waits for the choice and gives
    // null when the menu is dismissed, which the context menu code relies on.
    MostrarMenu = [](QMenu& m) { return m.exec(QCursor::pos()); };
    ElegirUsuarios = [this](const QStringList& u, QStringList& e) { return eligeUsuarios(window(), u, e); };

    // --- the toolbar's commands that are menu commands ---
    Toolbar4->mnuOpenDataProvider_Click = [this] { mnuOpenDataProvider_Click(); };
    // The toolbar's buttons run the same methods as the menu entries, so a change to a command
    // reaches both.
    Toolbar4->mnuPageSetup_Click = [this] { mnuPageSetup_Click(); };
    Toolbar4->mnuPrintPreview_Click = [this] { mnuPrintPreview_Click(); };
    Toolbar4->mnuPrintCalendar_Click = [this] { mnuPrintCalendar_Click(); };
    Toolbar4->CompartirAgenda = [this] { CompartirAgenda(); };

    // --- notifications ---
    connect(cboAgendas, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        // Emptying the combo reports index -1, which is no choice of agenda and must not be
        // handled as one.
        if (i >= 0) m_pagina->cboAgendas_Click();
    });
    connect(Command1, &QPushButton::clicked, this, [this] { m_pagina->Command1_Click(); });
    caption->alClic = [this] { lblCaption_Click(); };
    connect(CalendarControl, &CalendarControl::dblClick, this, &PaginaCalendario::CalendarControl_DblClick);
    connect(CalendarControl, &CalendarControl::contextMenuRequested, this, &PaginaCalendario::CalendarControl_ContextMenu);
    connect(CalendarControl, &CalendarControl::viewChanged, this, &PaginaCalendario::CalendarControl_ViewChanged);
    connect(CalendarControl, &CalendarControl::selectionChanged, this, &PaginaCalendario::ActualizarBotonesEdicion);
    connect(CalendarControl, &CalendarControl::mouseUp, this, &PaginaCalendario::ActualizarBotonesEdicion);
    connect(CalendarControl, &CalendarControl::editOperationRequested, this,
            &PaginaCalendario::CalendarControl_IsEditOperationDisabled);
    connect(CalendarControl, &CalendarControl::beforeDrawDayViewCell, this,
            &PaginaCalendario::CalendarControl_BeforeDrawDayViewCell);
    connect(CalendarControl, &CalendarControl::remindersNotification, this, &PaginaCalendario::CalendarControl_Reminders);
    connect(CalendarControl, &CalendarControl::prePopulateDay, this, &PaginaCalendario::CalendarControl_PrePopulateDay);
    connect(CalendarControl, &CalendarControl::itemTextRequested, this, &PaginaCalendario::CalendarControl_GetItemText);
    // Fills in the date label and the toolbar state once by hand, as no viewChanged signal has
    // reached the slot connected above.
    CalendarControl_ViewChanged();
}

// Called without an argument, `hasta` is the largest value, so both view and picker count as
// behind and the store is refreshed as well. With a notice number, each part is read when its
// stamp is lower: with stamps 7 and 8, notice 8 reads the view and leaves the picker alone.
void PaginaCalendario::leeDias(quint64 hasta) {
    // A read made after the change was published shows it already: the calendar's own edit (an
    // entry dragged, typed, pasted) reads its days and the picker's again inside the operation, and
    // the notice it publishes (an order's date moved with its entry) would read them all once more.
    const bool vista = hasta > m_vistaHasta, selector = hasta > m_selectorHasta;
    if (!vista && !selector) return;
    // Counted once per pass that reads anything, whether view, picker or both; eventFilter() hands
    // this count to m_oculta.
    ++m_lecturas;
    // The notices of this page's own write (an order moved with its entry) find the days already
    // up to date; any other names a change made elsewhere, and the days are read again unless the
    // store says the calendar did not change since they were read.
    if (vista) {
        calendarcontrol::DataProvider* dp = CalendarControl->dataProvider();
        const auto [antes, despues] = dp->ownWriteNotices();
        // The two numbers bound the notices of the provider's own write. With 10 and 12, a view
        // stamped 10 and a notice 12 need no refresh; a stamp of 9 or a notice 13 means something
        // else was published as well, and the provider must refresh before populate() takes the
        // days from it.
        if (m_vistaHasta < antes || hasta > despues) dp->refresh();
        CalendarControl->populate();
    }
    // The picker's bold days are the entries of the month it shows: read again with the views.
    if (selector) wndDatePicker->redrawControl();
}

bool PaginaCalendario::eventFilter(QObject* o, QEvent* e) {
    // Acts on the control's Show event alone and then lets the event go on, so the control still
    // receives it. The read goes through leeDias() without a limit, as the mark does not say which
    // notices were missed.
    if (o == CalendarControl && e->type() == QEvent::Show)
        m_oculta.AlMostrarse(
            this, [this] { return m_lecturas; }, [this] { return CalendarControl->isVisible(); }, [this] { leeDias(); });
    return QWidget::eventFilter(o, e);
}

PaginaCalendario::~PaginaCalendario() {
    // The reminders window is a child of window(), not of this page, so it could outlive the page,
    // while its AbrirEvento callback holds `this`. It goes first, before the PaginaAgenda that
    // callback uses. The QPointer is null if the window was already closed.
    if (m_recordatorios) delete m_recordatorios.data();
    m_pagina.reset();
}

void PaginaCalendario::Inicia() {
    m_pagina->Inicia();
    // Brings the date label and toolbar in line with the view as the start-up left it.
    CalendarControl_ViewChanged();
}

// Waits until the dialog ends in the default case; the callers read the dialog's result right
// after, so a replacement in MostrarModal has to finish the dialog before it returns too.
void PaginaCalendario::muestraModal(QDialog& d) {
    if (m_pagina->MostrarModal) m_pagina->MostrarModal(d);
    else d.exec();
}

// ---------------------------------------------------------------- notifications

void PaginaCalendario::ActualizarBotonesEdicion() { Toolbar4->ActualizarBotonesEdicion(); }

void PaginaCalendario::CalendarControl_DblClick() {
    const HitTestInfo h = CalendarControl->activeView().hitTest();
    if (h.event) {
        // AbrirEvento() takes a reference that it may point at the series or at an exception, so
        // it gets a local pointer rather than the constant hit result.
        EventPtr e = h.event;
        AbrirEvento(e);
    } else {
        mnuNewEvent_Click();
    }
}

void PaginaCalendario::CalendarControl_ContextMenu() {
    const HitTestInfo h = CalendarControl->activeView().hitTest();
    QMenu menu(this);
    if (h.event) {
        // Held just while the menu and its command run: mnuOpenEvent_Click() and
        // mnuDeleteEvent_Click() take their event from here, and it is released below so that no
        // event is kept alive or acted on later.
        EventoContexto = h.event;
        QAction* abrir = menu.addAction(QStringLiteral("&Abrir"));
        QAction* eliminar = menu.addAction(QStringLiteral("&Eliminar"));
        QAction* a = MostrarMenu(menu);
        if (a == abrir) mnuOpenEvent_Click();
        else if (a == eliminar) mnuDeleteEvent_Click();
        EventoContexto.reset();
        return;
    }
    QAction* nuevo = menu.addAction(QStringLiteral("&Nuevo Evento"));
    // Stays null unless the click was on the day view's time scale, where the zone and scale
    // entries are added.
    QAction* zona = nullptr;
    QList<std::pair<QAction*, int>> escalas;
    if (h.hitCode & Hit::DayViewTimeScale) {
        zona = menu.addAction(QStringLiteral("Cambiar la Zona Horaria"));
        menu.addSeparator();
        const std::pair<const char*, int> items[] = {
            {"6&0 Minutos", 60}, {"&30 Minutos", 30}, {"&15 Minutos", 15}, {"10 &Minutos", 10}, {"&5 Minutos", 5}};
        // Keeps each entry beside its minutes, so the choice is found by comparing actions and not
        // by reading its text.
        for (const auto& [t, m] : items) escalas << std::make_pair(menu.addAction(QString::fromUtf8(t)), m);
    }
    QAction* a = MostrarMenu(menu);
    // This test must come before the comparisons: away from the time scale `zona` is null, and a
    // dismissed menu would match it and open the time zone command.
    if (!a) return;
    if (a == nuevo) mnuNewEvent_Click();
    else if (a == zona) m_pagina->mnuChangeTimeZone_Click();
    else
        for (const auto& [accion, minutos] : escalas)
            if (a == accion) mnuTimeScale_Click(minutos);
}

void PaginaCalendario::CalendarControl_ViewChanged() {
    // One day gives a single date, several give first and last joined by a dash, and an empty list
    // leaves the label as it was.
    const QList<QDate> dias = CalendarControl->activeView().days();
    if (dias.size() == 1) lblDate->setText(es().toString(dias.first(), QLocale::LongFormat));
    else if (dias.size() > 1)
        lblDate->setText(es().toString(dias.first(), QLocale::LongFormat) + QStringLiteral(" - ") +
                         es().toString(dias.last(), QLocale::LongFormat));
    Toolbar4->MarcaVista();
    ActualizarBotonesEdicion();
}

void PaginaCalendario::CalendarControl_IsEditOperationDisabled(const EditOperation& op, bool* cancel) {
    // The Delete key and "Cortar" remove an occurrence as the pop-up menu's "&Eliminar" does: after
    // the question whether only it or the whole series goes.
    if ((op.code == EditDeleteSelected || op.code == EditCut) && op.target) {
        // Collects what will really be removed, which may differ from the selection: an occurrence
        // can be replaced by its whole series. The operation's target is written after the last
        // question, so a cancelled one leaves it untouched.
        EventList objetivo;
        for (const EventPtr& e : op.events) {
            EventPtr borrar = e;
            const int estado = e->recurrenceState();
            if (estado == RecurrenceException || estado == RecurrenceOccurrence) {
                // Asked once for each selected occurrence or exception; cancelling one question
                // cancels the whole operation, including events already answered for.
                frmOccurrenceSeriesChooser c(e->subject(), true, true, window());
                muestraModal(c);
                if (!c.m_bOK) {
                    *cancel = true;
                    return;
                }
                // If the series has no master to offer, the occurrence itself stays as the thing
                // to remove.
                if (!c.m_bOcurrence)
                    if (EventPtr m = e->masterEvent()) borrar = m;
            }
            // Two occurrences answered with "the whole series" lead to the same master, which must
            // be in the list once.
            bool repetido = false;
            for (const EventPtr& o : objetivo) repetido = repetido || o == borrar || o->isSameItem(*borrar);
            if (!repetido) objetivo << borrar;
        }
        *op.target = objetivo;
    }
    // The range test depends on the order of the edit codes: the codes for dragging and resizing
    // must stay together between EditDragCopy and EditResizeEnd.
    if (m_pagina->DisableDragging_ForRecurrenceEvents && op.code >= EditDragCopy && op.code <= EditResizeEnd &&
        !op.events.isEmpty() && op.events.first()->recurrenceState() != RecurrenceNotRecurring)
        *cancel = true;
    if (m_pagina->DisableInPlaceCreateEvents_ForSaSu && op.code == EditInPlaceCreate) {
        // Prefers the selection sent with the operation and falls back to the view's; if neither
        // is valid the creation is not stopped here.
        const Selection s = op.selection.isValid() ? op.selection : CalendarControl->activeView().selection();
        if (s.isValid()) {
            // The selection may run backwards in time, hence the absolute distance and the earlier
            // of the two dates as the start.
            const QDate a = s.begin.date(), b = s.end.date();
            qint64 dias = qAbs(a.daysTo(b));
            const int w = base::Weekday(qMin(a, b));
            // An all-day selection ends on the day after its last one, so that extra day is taken
            // off before the weekend test.
            if (s.allDay && dias > 0) --dias;
            // Days count from Sunday as 1 to Saturday as 7. A timed selection from Friday into
            // Saturday gives 6 + 1 = 7 and is refused; an all-day Friday gives 6 + 0 = 6 and is
            // allowed. Sunday needs its own test, because 1 plus a short span stays under 7.
            if (w + dias >= 7 || w == 1) *cancel = true;
        }
    }
}

void PaginaCalendario::CalendarControl_BeforeDrawDayViewCell(DayViewCell* cell) {
    if (!cell || cell->allDayArea) return;
    const QTime t = cell->beginTime.time();
    const int dia = cell->beginTime.date().dayOfWeek();
    // The cell's start decides: with half-hour cells, 13:00 and 13:30 are shaded and 14:00 is not.
    // Saturdays, Sundays and the all-day area keep their colour.
    if (t >= QTime(13, 0) && t < QTime(14, 0) && dia >= Qt::Monday && dia <= Qt::Friday)
        cell->background = QColor(198, 198, 198);
}

void PaginaCalendario::CalendarControl_Reminders(int action, const ReminderPtr&) {
    // Made on first need, and again after it was closed: closing deletes the window and the
    // QPointer turns null by itself.
    if (!m_recordatorios) {
        m_recordatorios = new frmReminders(CalendarControl, window());
        m_recordatorios->setAttribute(Qt::WA_DeleteOnClose);
        m_recordatorios->AbrirEvento = [this](int fila) {
            // The row is looked up when the user opens it, and the reminder or its event may be
            // gone by then, so both are checked.
            const ReminderPtr r = CalendarControl->reminders().item(fila);
            if (!r || !r->event()) return;
            frmEditEvent ed(CalendarControl, &m_pagina->ModalFormsRunningCounter, m_recordatorios);
            ed.MostrarModal = m_pagina->MostrarModal;
            // The editor gets a clone, so the event held by the reminder is not changed while the
            // user types.
            ed.ModifyEvent(r->event()->cloneEvent());
            muestraModal(ed);
        };
    }
    m_recordatorios->OnReminders(action);
    // The window is tested again because OnReminders() may have led to its closing. Actions other
    // than a firing update its list without bringing it up, and an empty list is not shown.
    if (action != RemindersFire || !m_recordatorios || m_recordatorios->ctrlReminders->topLevelItemCount() == 0) return;
    // An open calendar dialog would block or be covered by the window, so the timer takes over and
    // shows it when the counter is back to 0.
    if (m_pagina->ModalFormsRunningCounter != 0) timerRMDForm->start();
    else muestraRecordatorios();
}

void PaginaCalendario::muestraRecordatorios() {
    if (!m_recordatorios || m_recordatorios->ctrlReminders == nullptr) return;
    // A reminder that fires while the operator works in the main window must be seen: in front,
    // and the active window, whatever the window manager did with a window shown behind.
    m_recordatorios->show();
    m_recordatorios->raise();
    m_recordatorios->activateWindow();
}

void PaginaCalendario::timerRMDForm_Timer() {
    // Keeps ticking while a dialog is open; the timer is stopped on the first tick that finds
    // none, even if the reminders window has been closed meanwhile.
    if (m_pagina->ModalFormsRunningCounter != 0) return;
    timerRMDForm->stop();
    if (m_recordatorios) muestraRecordatorios();
}

void PaginaCalendario::CalendarControl_PrePopulateDay(const QDate&, EventList* events) {
    if (!events) return;
    // Clears the custom icons on the very objects in the list, before the day is filled with them.
    for (const EventPtr& e : *events) e->customIcons().removeAll();
}

// `text` carries the control's own text in and the replacement out. The subject and the month's
// weekday header add to what came in, other handled kinds overwrite it, and unknown kinds leave it
// alone.
void PaginaCalendario::CalendarControl_GetItemText(int kind, QString* text, const ItemTextContext& ctx, int number) {
    if (!text) return;
    const EventPtr& e = ctx.event;
    // Uses the day given, or else the day the event starts. With neither the date is invalid,
    // which yields 0 for day and year and an empty name.
    const QDate dia = ctx.day.isValid() ? ctx.day : (e ? e->startTime().date() : QDate());
    switch (kind) {
    case ItemText::EventSubject: *text = QStringLiteral("*Custom subject* ") + *text; break;
    case ItemText::EventLocation:
        if (e) *text = QStringLiteral("ScheduleID = ") + QString::number(e->scheduleId());
        break;
    case ItemText::DayViewDayHeader:
    case ItemText::WeekViewDayHeader:
    case ItemText::MonthViewDayHeader: *text = QStringLiteral("Date:") + dia.toString(QStringLiteral("dd/MM/yyyy")); break;
    case ItemText::DayHeaderDay: *text = QString::number(dia.day()); break;
    case ItemText::DayHeaderWeekday: *text = es().dayName(dia.dayOfWeek(), QLocale::LongFormat); break;
    case ItemText::DayHeaderYear: *text = QString::number(dia.year()); break;
    case ItemText::MonthViewWeekDayHeader: *text = *text + QStringLiteral(" - ") + QString::number(number); break;
    case ItemText::EventToolTip:
        if (e)
            *text = QStringLiteral("ID = [") + QString::number(e->id()) + QStringLiteral("]  \r\n") + e->subject() +
                    QStringLiteral("\r\n") + e->location() + QStringLiteral("\r\n") + e->body();
        break;
    case ItemText::EventBody: *text = QStringLiteral("custom BODY text."); break;
    default: break;
    }
}

// ---------------------------------------------------------------- commands

void PaginaCalendario::mnuOpenDataProvider_Click() {
    frmCalendarDataChooser f(m_pagina->m_eActiveDataProvider, &m_pagina->ModalFormsRunningCounter, window());
    muestraModal(f);
    // Cancelling leaves the current provider open; the wait cursor starts after this point so that
    // it does not cover the dialog.
    if (f.Cancelled) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_pagina->OpenProvider(f.ProviderType(), f.ConnectionString());
    QApplication::restoreOverrideCursor();
}

void PaginaCalendario::mnuPageSetup_Click() { CalendarControl->pageSetup(); }

void PaginaCalendario::mnuPrintCalendar_Click() {
    // A reference to the control's own options, so these headers and footers remain set after the
    // printing. Date and time are taken from one reading of the clock and cannot disagree around
    // midnight.
    PrintOptions& p = CalendarControl->printOptions();
    const QDateTime ahora = base::Clock::workstationNow();
    p.headerLeft = QStringLiteral("Agenda");
    p.headerCenter = QStringLiteral("Calendar Control");
    p.headerRight = QStringLiteral("Page 1 of 1 ");
    p.footerLeft = QStringLiteral("Date: ") + ahora.toString(QStringLiteral("dd/MM/yyyy"));
    p.footerCenter = QStringLiteral("Agenda\n Print calendar example ");
    p.footerRight = QStringLiteral("Time: ") + ahora.toString(QStringLiteral("HH:mm"));
    CalendarControl->printCalendar(0);
}

void PaginaCalendario::mnuPrintPreview_Click() {
    CalendarControl->setPrintPreviewTitle(QStringLiteral("Agenda - Vista Preliminar"));
    CalendarControl->printPreview(true, 200, 200, 800, 600);
}

void PaginaCalendario::MnuIncOT_Click() {
    // One operation: the operator's input waits while the orders are written and the calendar read.
    ui::AccionVentana accion(this);
    // If the operation cannot start, nothing is inserted. The object lives to the end of the
    // method, so it covers both the insertion and the reload that follows.
    if (!accion) return;
    InsertarOrdenesTrabajo();
    m_pagina->Command1_Click();
}

void PaginaCalendario::MnuMigrar_Click() { MigrarNotasDelDia(); }

void PaginaCalendario::mnuCalendar_AboutToShow() { mnuReminders->setEnabled(CalendarControl->remindersEnabled()); }

void PaginaCalendario::mnuReminders_Click() {
    if (m_pagina->ModalFormsRunningCounter != 0) return;
    // With no window on screen this acts as if a reminder had fired: the window is created if
    // needed and its list updated, and it appears if the list has rows. A visible window is simply
    // brought to the front.
    if (!m_recordatorios || m_recordatorios->isHidden()) CalendarControl_Reminders(RemindersFire, nullptr);
    else muestraRecordatorios();
}

void PaginaCalendario::mnuNewEvent_Click() {
    frmEditEvent ed(CalendarControl, &m_pagina->ModalFormsRunningCounter, window());
    ed.MostrarModal = m_pagina->MostrarModal;
    ed.NewEvent();
    // Points at a local object, so it has to be cleared as soon as the dialog ends;
    // EditorAbierto() would otherwise give out a dangling pointer.
    m_editor = &ed;
    muestraModal(ed);
    m_editor = nullptr;
}

// Changes the caller's pointer: after the question, `evento` is the series master or a new
// exception. When called from the pop-up menu, that pointer is EventoContexto itself.
void PaginaCalendario::AbrirEvento(EventPtr& evento) {
    if (!evento) return;
    if (evento->recurrenceState() != RecurrenceNotRecurring) {
        frmOccurrenceSeriesChooser c(evento->subject(), false, true, window());
        muestraModal(c);
        if (!c.m_bOK) return;
        if (!c.m_bOcurrence) {
            if (EventPtr m = evento->masterEvent()) evento = m;
        } else if (evento->recurrenceState() == RecurrenceOccurrence) {
            // A plain occurrence is turned into an exception on a clone, so that editing it alone
            // leaves its series as it was. One that already is an exception is opened directly.
            evento = evento->cloneEvent();
            evento->makeAsRException();
        }
    }
    frmEditEvent ed(CalendarControl, &m_pagina->ModalFormsRunningCounter, window());
    ed.MostrarModal = m_pagina->MostrarModal;
    // The editor works on a copy: the calendar's own object changes only when it is stored.
    ed.ModifyEvent(evento->cloneEvent());
    m_editor = &ed;
    muestraModal(ed);
    m_editor = nullptr;
}

void PaginaCalendario::mnuOpenEvent_Click() {
    if (EventoContexto) AbrirEvento(EventoContexto);
}

void PaginaCalendario::mnuDeleteEvent_Click() {
    if (!EventoContexto) return;
    const int estado = EventoContexto->recurrenceState();
    EventPtr borrar = EventoContexto;
    // The question is skipped for a plain event and for a master, which are deleted as they are;
    // without a master to be found, choosing the series deletes the occurrence.
    if (estado == RecurrenceException || estado == RecurrenceOccurrence) {
        frmOccurrenceSeriesChooser c(EventoContexto->subject(), true, true, window());
        muestraModal(c);
        if (!c.m_bOK) return;
        if (!c.m_bOcurrence)
            if (EventPtr m = EventoContexto->masterEvent()) borrar = m;
    }
    CalendarControl->dataProvider()->deleteEvent(borrar);
    // The view is filled again at once, so the deleted entry disappears without waiting for a
    // notice.
    CalendarControl->populate();
}

void PaginaCalendario::mnuTimeScale_Click(int minutos) { CalendarControl->setTimeScale(minutos); }

void PaginaCalendario::lblCaption_Click() {
    // Goes to the day after the workstation's current date: a click on 31 March shows 1 April.
    CalendarControl->activeView().showDay(base::Clock::workstationNow().addDays(1).date(), false);
}

void PaginaCalendario::CompartirAgenda() {
    // Kept unchanged as the state before the dialog, because GuardaAgendaCompartida() takes both
    // the old list and the new one.
    const QStringList cargados = calendar::CompartidaCon();
    QStringList elegidos = cargados;
    const QStringList usuarios = UsuariosParaCompartir();
    if (!ElegirUsuarios || !ElegirUsuarios(usuarios, elegidos)) return;
    // Only users the list offered: the user himself and groups never get a row.
    QStringList validos;
    // Also drops repeats regardless of case: from "USR1" and "usr1" the first is kept.
    for (const QString& u : elegidos)
        if (usuarios.contains(u, Qt::CaseInsensitive) && !validos.contains(u, Qt::CaseInsensitive)) validos << u;
    GuardaAgendaCompartida(cargados, validos);
}

void PaginaCalendario::AplicaTema(const QString& palabra, bool guardar) {
    // Brings the word to one form before it is stored and compared, so " 2007s" counts as "2007S".
    const QString p = palabra.trimmed().toUpper();
    // Stored under a key ending in the user's name, so each user has a theme of his own. Pass
    // false to apply a word without writing it back.
    if (guardar)
        ModGlobal::GrabaDfg(QStringLiteral("THEMEMENU_AGENDA_") + data::sesion().gUsuarioSistema, p, QString(), false,
                            QStringLiteral("DATOS"));
    if (p == QLatin1String("2000")) CalendarControl->setPaintTheme(ThemeOffice2000);
    else if (p == QLatin1String("XP")) CalendarControl->setPaintTheme(ThemeOfficeXP);
    else if (p == QLatin1String("2003")) CalendarControl->setPaintTheme(ThemeOffice2003);
    else {
        // Words other than the three above, an empty one included, end here; silver and black have
        // their own word and the rest paint as blue.
        CalendarControl->setPaintTheme(ThemeOffice2007);
        CalendarControl->setTheme2007Variant(p == QLatin1String("2007S")   ? Theme2007Silver
                                             : p == QLatin1String("2007B") ? Theme2007Black
                                                                           : Theme2007Blue);
    }
    // Sets the tick on all entries, not just the clicked one, since Qt flips the clicked entry by
    // itself and the previous one must lose its tick.
    for (QAction* a : mnuThemes) a->setChecked(a->data().toString().compare(p, Qt::CaseInsensitive) == 0);
    CalendarControl->populate();
    wndDatePicker->redrawControl();
}

} // namespace calendar
