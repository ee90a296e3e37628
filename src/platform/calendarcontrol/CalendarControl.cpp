/*
 * Keeps the state behind a calendar widget: which days are shown, what is selected, the events
 * loaded for those days, and the display settings. The view type and an anchor date determine the
 * list of days through daysForView(); setShownDays() stores it, loads the model, lays out and
 * repaints. Changes in the data take another path: the provider's signal queues one populate(),
 * which refreshes, and then patches, keeps or rebuilds the model. ActiveView holds no state of its
 * own here and passes its calls on to the control.
 */
#include "platform/calendarcontrol/CalendarControl.h"
#include "base/Operacion.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "base/Clock.h"
#include <QPrinter>
#include <QScrollBar>

namespace calendarcontrol {

namespace {

QDate today() { return base::Clock::workstationNow().date(); }

} // namespace

// ---------------------------------------------------------------- ActiveView

int ActiveView::viewType() const { return m_c->m_viewType; }
int ActiveView::dayCount() const { return m_c->m_days.size(); }
// An index out of range gives a null date, since QList::value() returns a default-constructed one.
QDate ActiveView::day(int index) const { return m_c->m_days.value(index); }
QList<QDate> ActiveView::days() const { return m_c->m_days; }
Selection ActiveView::selection() const { return m_c->m_selection; }
void ActiveView::setSelection(const QDateTime& begin, const QDateTime& end, bool allDay, int scheduleId) {
    Selection s;
    s.begin = begin;
    s.end = end;
    s.allDay = allDay;
    s.scheduleId = scheduleId;
    m_c->setSelectionInternal(s);
}
EventList ActiveView::selectedEvents() const { return m_c->m_selected; }
// With add, the event joins the current selection, and one already selected is not added twice.
// Without add it replaces the selection, so a null event then clears it.
void ActiveView::selectEvent(const EventPtr& e, bool add) {
    EventList l = add ? m_c->m_selected : EventList();
    if (e && (!add || !m_c->isSelected(e))) l << e;
    m_c->setSelectedEvents(l);
}
void ActiveView::unselectAll() { m_c->setSelectedEvents({}); }
HitTestInfo ActiveView::hitTest(const QPoint& p) const { return m_c->hitTestAt(p); }
// Without a point, the last mouse position the control recorded is used.
HitTestInfo ActiveView::hitTest() const { return m_c->hitTestAt(m_c->m_lastMouse); }
bool ActiveView::canCut() const { return m_c->canCutCopy(); }
bool ActiveView::canCopy() const { return m_c->canCutCopy(); }
bool ActiveView::canPaste() const { return m_c->canPasteNow(); }
void ActiveView::cut() { m_c->doCut(); }
void ActiveView::copy() { m_c->doCopy(); }
void ActiveView::paste() { m_c->doPaste(); }
void ActiveView::showDay(const QDate& date, bool select) { m_c->showDayInternal(date, select); }

// ---------------------------------------------------------------- construction

CalendarControl::CalendarControl(QWidget* parent)
    : QWidget(parent), m_data(new DataProvider(this)), m_reminders(new RemindersManager(m_data, this)),
      m_theme(Theme::make(ThemeOffice2007, Theme2007Blue)), m_vscroll(new QScrollBar(Qt::Vertical, this)) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so the paint code has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_data->setConnectionString(QStringLiteral("Provider=Memory;"));
    // The provider is opened before dataChanged is connected below, so a signal sent while opening
    // queues no populate().
    m_data->open();
    m_anchor = today();
    m_days = daysForView(m_anchor);
    // The first selection is one slot at the start of the working day: with a start of 08:00 and a
    // scale of 30, from 08:00 to 08:30.
    const QDateTime b(m_anchor, m_options.workDayStartTime);
    m_selection.begin = b;
    m_selection.end = b.addSecs(m_timeScale * 60);
    connect(m_vscroll, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_data, &DataProvider::dataChanged, this, [this] {
        // A burst of changes leads to a single populate(); the flag stays set until that runs.
        if (m_populateQueued) return;
        m_populateQueued = true;
        base::Operacion::AlTerminar(
            [this] {
                // A direct call to populate() in the meantime clears the flag, and the queued one
                // then has nothing left to do.
                if (m_populateQueued) populate();
            },
            this);
    });
    connect(m_reminders, &RemindersManager::reminders, this, &CalendarControl::remindersNotification);
    m_reminders->setEnabled(true);
    relayout();
    scrollDayViewTo(m_options.workDayStartTime);
}

CalendarControl::~CalendarControl() = default;

// ---------------------------------------------------------------- days and data

QDate CalendarControl::weekStart(const QDate& d) const {
    const int fdw = m_options.firstDayOfTheWeek;
    // The option counts from 1 = Sunday, Qt from 1 = Monday to 7 = Sunday, so 1 becomes 7 and 2
    // becomes 1. A value outside 1 to 7 falls back to Monday.
    const int qtFirst = (fdw >= 1 && fdw <= 7) ? (fdw == 1 ? 7 : fdw - 1) : 1;
    // Adding 7 keeps the remainder from going negative. With weeks from Sunday (7), a Wednesday
    // (3) gives (3 - 7 + 7) % 7 = 3 days back.
    return d.addDays(-((d.dayOfWeek() - qtFirst + 7) % 7));
}

QDate CalendarControl::monthFirstShown(const QDate& anchor) const {
    const QDate first = weekStart(QDate(anchor.year(), anchor.month(), 1));
    const int weeks = qBound(1, m_weeksCount, 6);
    // With few weeks shown, those from the start of the month may not reach the anchor. With 2
    // weeks and a month whose 1st is the first day of a week, the rows end on the 14th; an anchor
    // on the 20th starts them on the 15th instead.
    if (anchor >= first.addDays(weeks * 7)) return weekStart(anchor);
    return first;
}

QList<QDate> CalendarControl::daysForView(const QDate& anchor) const {
    QList<QDate> days;
    switch (m_viewType) {
    case WorkWeekView: {
        const QDate s = weekStart(anchor);
        for (int i = 0; i < 7; ++i)
            if (m_options.isWorkDay(s.addDays(i).dayOfWeek())) days << s.addDays(i);
        // With no working day configured the anchor stands in, so the list is never empty:
        // setShownDays() ignores an empty list and goNext() takes the first day.
        if (days.isEmpty()) days << anchor;
        break;
    }
    case WeekView:
    case TimelineView: {
        const QDate s = weekStart(anchor);
        for (int i = 0; i < 7; ++i) days << s.addDays(i);
        break;
    }
    case MonthView: {
        const QDate s = monthFirstShown(anchor);
        for (int i = 0; i < qBound(1, m_weeksCount, 6) * 7; ++i) days << s.addDays(i);
        break;
    }
    // A day view gets one day here, even if several were shown before; goNext() handles that case
    // itself.
    default: days << anchor; break;
    }
    return days;
}

// The result always has at least one entry: without configured resources it is a nameless one on
// the control's own provider. Merged, the resources become a single view with the union of their
// schedules, so [1, 2] and [2, 3] give [1, 2, 3].
QList<ResourceView> CalendarControl::effectiveResources(bool merged) const {
    if (m_resources.isEmpty()) return {ResourceView{QString(), m_data, {}}};
    if (!merged) return m_resources;
    ResourceView all;
    all.provider = m_resources.first().provider ? m_resources.first().provider : m_data;
    for (const ResourceView& r : m_resources) {
        // An empty list means no restriction to certain schedules, so one such resource lifts it
        // from the merged view, and the ids gathered so far must go.
        if (r.scheduleIds.isEmpty()) {
            all.scheduleIds.clear();
            break;
        }
        for (int id : r.scheduleIds)
            if (!all.scheduleIds.contains(id)) all.scheduleIds << id;
    }
    return {all};
}

void CalendarControl::setResources(const QList<ResourceView>& resources) {
    m_resources = resources;
    populate();
}

QList<ResourceView> CalendarControl::resources() const { return effectiveResources(false); }

QStringList CalendarControl::resourceHeaderNames() const {
    QStringList names;
    const QList<ResourceView> res = effectiveResources(false);
    // A single resource needs no headers, so the list stays empty for it.
    if (res.size() > 1)
        for (const ResourceView& r : res) names << r.name;
    return names;
}

int CalendarControl::scheduleOfResource(int resource) const {
    const QList<ResourceView> res = effectiveResources(false);
    if (resource < 0 || resource >= res.size()) return 0;
    // A schedule is given only when the resource has exactly one; with none or several, or an
    // index out of range, the answer is 0.
    return res[resource].scheduleIds.size() == 1 ? res[resource].scheduleIds.first() : 0;
}

void CalendarControl::loadModel() {
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    // Day and work week views keep the resources apart; the other views show them merged into one.
    m_modelViews = effectiveResources(!dayLike);
    // Listeners of prePopulateDay receive a pointer to each day's list and can alter it while the
    // model loads.
    m_model.load(m_days, m_modelViews, [this](const QDate& d, EventList& l) { emit prePopulateDay(d, &l); });
    // Recorded after the load, as the state the model was built from; populate() compares against
    // it to tell whether a rebuild is needed.
    m_modelGenerations = generationsOf(m_modelViews);
    m_modelLoaded = true;
}

// Gives one number per view, in the order of the views, with 0 for a view without a provider, so
// two results can be compared directly.
QList<quint64> CalendarControl::generationsOf(const QList<ResourceView>& views) {
    QList<quint64> out;
    out.reserve(views.size());
    for (const ResourceView& r : views) out << (r.provider ? r.provider->generation() : 0);
    return out;
}

void CalendarControl::populate() {
    // Cleared first, so a dataChanged that arrives during the work below queues another pass
    // instead of being lost.
    m_populateQueued = false;
    // Right after this workstation's own write, which the provider has followed into the days it
    // keeps, the views are built from those days: a day of thousands of entries is not read again
    // for the one written. Otherwise the shown days are read again, unless the store says nothing
    // changed since they were read.
    const bool followed = m_data->takeFollowed();
    const QList<DataProvider::FollowedWrite> writes = m_data->takeFollowedWrites();
    if (!followed) {
        m_data->refresh();
        // The control's own provider was refreshed just above and is left out here.
        for (const ResourceView& r : m_resources)
            if (r.provider && r.provider != m_data) r.provider->refresh();
    }
    // One ordinary entry written on a day of thousands: the model takes it in place of the one it
    // had, when it was built for these days and views from this provider alone.
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    const QList<ResourceView> views = effectiveResources(!dayLike);
    bool soloProveedor = true;
    for (const ResourceView& r : views) soloProveedor = soloProveedor && r.provider == m_data;
    const bool mismosDias = m_modelLoaded && m_model.days() == m_days && m_modelViews == views;
    // replaceItem() alters the model, so it stands last and runs only when all the cheaper
    // conditions hold. If it returns false, the full load below takes over.
    const bool enSuLugar = followed && writes.size() == 1 && mismosDias && soloProveedor &&
                           m_model.replaceItem(writes.first().id, writes.first().now, views,
                                               [this](const QDate& d, EventList& l) { emit prePopulateDay(d, &l); });
    // The model now matches the providers' current state; without this the next populate() would
    // see a difference and rebuild for nothing.
    if (enSuLugar) m_modelGenerations = generationsOf(views);
    // A refresh that found nothing changed (every provider kept the answers the model was built
    // from) leaves the model as it is: a day of thousands of entries is not built again for it.
    const bool intacto = !followed && mismosDias && generationsOf(views) == m_modelGenerations;
    if (!enSuLugar && !intacto) loadModel();
    // Keep the selected items that are still there (new objects after the read).
    EventList still;
    for (const EventPtr& s : m_selected)
        for (const EventPtr& e : m_model.items(0))
            if (e->isSameItem(*s)) {
                still << e;
                break;
            }
    // Items that matched nothing in the model drop out of the selection.
    m_selected = still;
    relayout();
    update();
    emit populated();
}

void CalendarControl::redrawView() { update(); }

// Every change of the shown days ends here. The model is loaded again even when the days are the
// same, but viewChanged is sent only if they differ and the caller wants it.
void CalendarControl::setShownDays(const QList<QDate>& days, bool notify) {
    if (days.isEmpty()) return;
    const bool changed = days != m_days;
    m_days = days;
    // In cache mode 0 the provider is invalidated before loadModel() asks it for the days, so the
    // order matters.
    if (m_data->cacheMode() == 0) m_data->invalidate();
    loadModel();
    relayout();
    update();
    if (changed && notify) emit viewChanged();
}

void CalendarControl::setViewType(int type) {
    // An unknown type is taken as a day view.
    if (type != DayView && type != WorkWeekView && type != WeekView && type != MonthView && type != TimelineView)
        type = DayView;
    // The selected day, if there is one, becomes the anchor, so changing the view stays where the
    // user was working.
    const QDate anchor = m_selection.isValid() ? m_selection.begin.date() : m_anchor;
    m_viewType = type;
    m_anchor = anchor.isValid() ? anchor : today();
    // Told not to notify, because viewChanged is sent below in any case: the type may change while
    // the days stay the same.
    setShownDays(daysForView(m_anchor), false);
    if (type == DayView || type == WorkWeekView) updateScrollBar();
    emit viewChanged();
}

void CalendarControl::showDayInternal(const QDate& d, bool select) {
    if (!d.isValid()) return;
    m_anchor = d;
    // The days must be set before the test below, which looks at the new list. Listeners of
    // viewChanged still find the old selection at this point.
    setShownDays(daysForView(d));
    // A day the view leaves out (a Monday clicked in a work week of Tuesday to Saturday) is not
    // selected: what is typed or pasted next would land on a day nobody sees.
    if (select && !m_days.contains(d)) {
        setSelectionInternal(Selection());
        return;
    }
    if (select) {
        Selection s;
        if (m_viewType == DayView || m_viewType == WorkWeekView) {
            s.begin = QDateTime(d, m_options.workDayStartTime);
            s.end = s.begin.addSecs(m_timeScale * 60);
        } else {
            s.begin = QDateTime(d, QTime(0, 0));
            // The end is exclusive: midnight of the following day.
            s.end = s.begin.addDays(1);
            s.allDay = true;
        }
        setSelectionInternal(s);
    }
}

// Negative steps go back. The move depends on the view: the number of days shown, a month, or a
// week.
void CalendarControl::goNext(int steps) {
    QDate a = m_anchor;
    switch (m_viewType) {
    case DayView: a = a.addDays(qint64(steps) * qMax(1, int(m_days.size()))); break;
    // Going through the 1st avoids the clipping of short months: one step from 31 January gives 1
    // February.
    case MonthView: a = QDate(a.year(), a.month(), 1).addMonths(steps); break;
    default: a = a.addDays(qint64(steps) * 7); break;
    }
    m_anchor = a;
    // daysForView() would reduce a day view of several days to one, so each day is shifted
    // instead: 10, 11 and 12 become 13, 14 and 15.
    if (m_viewType == DayView && m_days.size() > 1) {
        QList<QDate> days;
        for (const QDate& d : m_days) days << d.addDays(qint64(steps) * m_days.size());
        setShownDays(days);
    } else {
        setShownDays(daysForView(a));
    }
    if (m_selection.isValid()) {
        Selection s = m_selection;
        // A selection left out of view moves so that it begins on the first day shown, with its
        // times and length kept. From a Wednesday at 10:00 to a week starting the next Monday the
        // shift is 5 days, still at 10:00.
        const qint64 shift = m_selection.begin.date().daysTo(m_days.first());
        if (!m_days.contains(s.begin.date())) {
            s.begin = s.begin.addDays(shift);
            s.end = s.end.addDays(shift);
            setSelectionInternal(s);
        }
    }
}

// ---------------------------------------------------------------- settings

void CalendarControl::setTimeScale(int minutes) {
    // The slots must divide the day evenly: 30 gives 48 of them, while 50 is refused because 1440
    // % 50 is 40.
    if (minutes <= 0 || minutes > 60 || 1440 % minutes != 0) return;
    const int top = dayViewScroll();
    // The time at the top is read from the old layout, before relayout() changes the heights, and
    // scrolled back to afterwards.
    const QTime t = m_dayLayout.timeAtContentY(top);
    m_timeScale = minutes;
    relayout();
    scrollDayViewTo(t);
    update();
}

void CalendarControl::setMonthWeeksCount(int weeks) {
    // The count is kept in the other views too and applies when the month view is next shown.
    m_weeksCount = qBound(1, weeks, 6);
    if (m_viewType == MonthView) setShownDays(daysForView(m_anchor));
}

void CalendarControl::setDayViewVScroll(bool on) {
    m_dayVScroll = on;
    updateScrollBar();
}

void CalendarControl::setPaintTheme(int theme) {
    m_paintTheme = qBound(0, theme, 3);
    // The theme depends on both the paint theme and the 2007 variant, so either setter rebuilds it
    // with the stored value of the other.
    m_theme = Theme::make(m_paintTheme, m_variant2007);
    update();
}

void CalendarControl::setTheme2007Variant(int variant) {
    m_variant2007 = qBound(0, variant, 2);
    m_theme = Theme::make(m_paintTheme, m_variant2007);
    update();
}

// The file is not opened: only its name is searched, ignoring case. Black is tested before silver,
// and any other name gives blue.
void CalendarControl::setThemeResourceFile(const QString& file) {
    if (file.contains(QLatin1String("black"), Qt::CaseInsensitive)) setTheme2007Variant(Theme2007Black);
    else if (file.contains(QLatin1String("silver"), Qt::CaseInsensitive)) setTheme2007Variant(Theme2007Silver);
    else setTheme2007Variant(Theme2007Blue);
}

void CalendarControl::setShowCaptionBar(bool on) {
    m_captionBar = on;
    relayout();
    update();
}

void CalendarControl::setRightToLeft(bool on) {
    m_rtl = on;
    relayout();
    update();
}

void CalendarControl::setMarkupEnabled(bool on) {
    m_markup = on;
    update();
}

void CalendarControl::setAskItemTextFlag(int flag, bool on) {
    // Each flag is a bit of m_askItemText, the mask itemText() tests before asking listeners for a
    // text.
    if (on) m_askItemText |= flag;
    else m_askItemText &= ~flag;
    update();
}

void CalendarControl::setCustomIcon(int id, const QPixmap& picture) {
    // An icon already held under the same id is replaced.
    m_icons.insert(id, picture);
    update();
}

void CalendarControl::removeAllCustomIcons() {
    m_icons.clear();
    update();
}

int CalendarControl::timeScale2Offset(const QDate& day) const {
    if (!m_options.additionalTimeZone) return 0;
    // The offsets depend on the date because of daylight saving, so both zones are asked about the
    // same instant, noon UTC of that day. An invalid day means today.
    const QDateTime utc(day.isValid() ? day : today(), QTime(12, 0), Qt::UTC);
    // The result is how many minutes the second scale runs ahead: a zone at +60 beside a current
    // one at -180 gives 240.
    return m_options.additionalTimeZone->offsetMinutes(utc) - m_options.currentTimeZone.offsetMinutes(utc);
}

// ---------------------------------------------------------------- texts

QString CalendarControl::itemText(int kind, const QString& text, const EventPtr& e, const QDate& day, int number) const {
    // Texts of a kind nobody asked for return at once, with no signal sent.
    if ((m_askItemText & kind) == 0) return text;
    QString t = text;
    ItemTextContext ctx{e, day};
    // Listeners change the text through the pointer to this local, so they must do it before the
    // emit returns. The cast is needed because the signal is not const.
    emit const_cast<CalendarControl*>(this)->itemTextRequested(kind, &t, ctx, number);
    return t;
}

QString CalendarControl::eventToolTip(const EventPtr& e) const {
    if (!e) return QString();
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    QString when;
    // An all-day event shows just its start date. Others show both ends, and the end's date is
    // left out when it is the same day: 05/03/2024 09:00 - 10:30.
    if (e->isAllDayEvent()) when = es.toString(e->startTime().date(), QStringLiteral("dd/MM/yyyy"));
    else
        when =
            es.toString(e->startTime(), QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" - ") +
            (e->endTime().date() == e->startTime().date() ? e->endTime().toString(QStringLiteral("HH:mm"))
                                                          : es.toString(e->endTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
    QStringList lines{when, e->subject()};
    if (!e->location().isEmpty()) lines << e->location();
    // A long body is cut to its first 300 characters to keep the tip small.
    if (!e->body().isEmpty()) lines << e->body().left(300);
    // The finished text still goes through itemText(), so a listener that asked for tooltips can
    // replace it whole.
    return itemText(ItemText::EventToolTip, lines.join(QLatin1Char('\n')), e, e->startTime().date(), 0);
}

} // namespace calendarcontrol
