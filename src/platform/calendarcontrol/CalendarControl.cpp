#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "base/Clock.h"
#include "base/Dialogs.h"
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

namespace calendarcontrol {

namespace {

// The control's clipboard: copies of the cut or copied items, shared by every control.
EventList& clipboard() {
    static EventList items;
    return items;
}

QDate today() { return base::Clock::workstationNow().date(); }

int shiftState(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int buttonCode(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// A new ordinary event with the item's contents (a copy never carries its series along).
EventPtr copyAsNew(const EventPtr& e) {
    EventPtr c = e->cloneEvent();
    if (c->recurrenceState() != RecurrenceNotRecurring) {
        const QDateTime s = e->startTime(), t = e->endTime();
        c->removeRecurrence();
        c->clearRemovedPatternId();
        c->setStartTime(s);
        c->setEndTime(t);
    }
    c->setId(0);
    c->setExceptionDeleted(false);
    c->setExceptionStartOrig(QDateTime());
    c->setExceptionEndOrig(QDateTime());
    c->customProperties().removeProperty(QStringLiteral("process_RecurrenceState"));
    c->customProperties().removeProperty(QStringLiteral("process_RecurrencePatternID"));
    return c;
}

} // namespace

// ---------------------------------------------------------------- ActiveView

int ActiveView::viewType() const { return m_c->m_viewType; }
int ActiveView::dayCount() const { return m_c->m_days.size(); }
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
void ActiveView::selectEvent(const EventPtr& e, bool add) {
    EventList l = add ? m_c->m_selected : EventList();
    if (e && (!add || !m_c->isSelected(e))) l << e;
    m_c->setSelectedEvents(l);
}
void ActiveView::unselectAll() { m_c->setSelectedEvents({}); }
HitTestInfo ActiveView::hitTest(const QPoint& p) const { return m_c->hitTestAt(p); }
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_data->setConnectionString(QStringLiteral("Provider=Memory;"));
    m_data->open();
    m_anchor = today();
    m_days = daysForView(m_anchor);
    const QDateTime b(m_anchor, m_options.workDayStartTime);
    m_selection.begin = b;
    m_selection.end = b.addSecs(m_timeScale * 60);
    connect(m_vscroll, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_data, &DataProvider::dataChanged, this, [this] {
        if (m_populateQueued) return;
        m_populateQueued = true;
        QTimer::singleShot(0, this, [this] {
            if (m_populateQueued) populate();
        });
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
    const int qtFirst = (fdw >= 1 && fdw <= 7) ? (fdw == 1 ? 7 : fdw - 1) : 1;
    return d.addDays(-((d.dayOfWeek() - qtFirst + 7) % 7));
}

QDate CalendarControl::monthFirstShown(const QDate& anchor) const {
    const QDate first = weekStart(QDate(anchor.year(), anchor.month(), 1));
    const int weeks = qBound(1, m_weeksCount, 6);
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
    default:
        days << anchor;
        break;
    }
    return days;
}

QList<ResourceView> CalendarControl::effectiveResources(bool merged) const {
    if (m_resources.isEmpty()) return {ResourceView{QString(), m_data, {}}};
    if (!merged) return m_resources;
    ResourceView all;
    all.provider = m_resources.first().provider ? m_resources.first().provider : m_data;
    for (const ResourceView& r : m_resources) {
        if (r.scheduleIds.isEmpty()) { all.scheduleIds.clear(); break; }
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
    if (res.size() > 1)
        for (const ResourceView& r : res) names << r.name;
    return names;
}

int CalendarControl::scheduleOfResource(int resource) const {
    const QList<ResourceView> res = effectiveResources(false);
    if (resource < 0 || resource >= res.size()) return 0;
    return res[resource].scheduleIds.size() == 1 ? res[resource].scheduleIds.first() : 0;
}

void CalendarControl::loadModel() {
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    m_model.load(m_days, effectiveResources(!dayLike), [this](const QDate& d, EventList& l) {
        emit prePopulateDay(d, &l);
    });
    m_modelLoaded = true;
}

void CalendarControl::populate() {
    m_populateQueued = false;
    m_data->invalidate();
    for (const ResourceView& r : m_resources)
        if (r.provider && r.provider != m_data) r.provider->invalidate();
    loadModel();
    // Keep the selected items that are still there (new objects after the read).
    EventList still;
    for (const EventPtr& s : m_selected)
        for (const EventPtr& e : m_model.items(0))
            if (e->isSameItem(*s)) { still << e; break; }
    m_selected = still;
    relayout();
    update();
}

void CalendarControl::redrawView() { update(); }

void CalendarControl::setShownDays(const QList<QDate>& days, bool notify) {
    if (days.isEmpty()) return;
    const bool changed = days != m_days;
    m_days = days;
    if (m_data->cacheMode() == 0) m_data->invalidate();
    loadModel();
    relayout();
    update();
    if (changed && notify) emit viewChanged();
}

void CalendarControl::setViewType(int type) {
    if (type != DayView && type != WorkWeekView && type != WeekView && type != MonthView && type != TimelineView)
        type = DayView;
    const QDate anchor = m_selection.isValid() ? m_selection.begin.date() : m_anchor;
    m_viewType = type;
    m_anchor = anchor.isValid() ? anchor : today();
    setShownDays(daysForView(m_anchor), false);
    if (type == DayView || type == WorkWeekView) updateScrollBar();
    emit viewChanged();
}

void CalendarControl::showDayInternal(const QDate& d, bool select) {
    if (!d.isValid()) return;
    m_anchor = d;
    setShownDays(daysForView(d));
    if (select) {
        Selection s;
        if (m_viewType == DayView || m_viewType == WorkWeekView) {
            s.begin = QDateTime(d, m_options.workDayStartTime);
            s.end = s.begin.addSecs(m_timeScale * 60);
        } else {
            s.begin = QDateTime(d, QTime(0, 0));
            s.end = s.begin.addDays(1);
            s.allDay = true;
        }
        setSelectionInternal(s);
    }
}

void CalendarControl::goNext(int steps) {
    QDate a = m_anchor;
    switch (m_viewType) {
    case DayView: a = a.addDays(qint64(steps) * qMax(1, int(m_days.size()))); break;
    case MonthView: a = QDate(a.year(), a.month(), 1).addMonths(steps); break;
    default: a = a.addDays(qint64(steps) * 7); break;
    }
    m_anchor = a;
    if (m_viewType == DayView && m_days.size() > 1) {
        QList<QDate> days;
        for (const QDate& d : m_days) days << d.addDays(qint64(steps) * m_days.size());
        setShownDays(days);
    } else {
        setShownDays(daysForView(a));
    }
    if (m_selection.isValid()) {
        Selection s = m_selection;
        const qint64 shift = m_selection.begin.date().daysTo(m_days.first()) ;
        if (!m_days.contains(s.begin.date())) {
            s.begin = s.begin.addDays(shift);
            s.end = s.end.addDays(shift);
            setSelectionInternal(s);
        }
    }
}

// ---------------------------------------------------------------- settings

void CalendarControl::setTimeScale(int minutes) {
    if (minutes <= 0 || minutes > 60 || 1440 % minutes != 0) return;
    const int top = dayViewScroll();
    const QTime t = m_dayLayout.timeAtContentY(top);
    m_timeScale = minutes;
    relayout();
    scrollDayViewTo(t);
    update();
}

void CalendarControl::setMonthWeeksCount(int weeks) {
    m_weeksCount = qBound(1, weeks, 6);
    if (m_viewType == MonthView) setShownDays(daysForView(m_anchor));
}

void CalendarControl::setDayViewVScroll(bool on) {
    m_dayVScroll = on;
    updateScrollBar();
}

void CalendarControl::setPaintTheme(int theme) {
    m_paintTheme = qBound(0, theme, 3);
    m_theme = Theme::make(m_paintTheme, m_variant2007);
    update();
}

void CalendarControl::setTheme2007Variant(int variant) {
    m_variant2007 = qBound(0, variant, 2);
    m_theme = Theme::make(m_paintTheme, m_variant2007);
    update();
}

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
    if (on) m_askItemText |= flag;
    else m_askItemText &= ~flag;
    update();
}

void CalendarControl::setCustomIcon(int id, const QPixmap& picture) {
    m_icons.insert(id, picture);
    update();
}

void CalendarControl::removeAllCustomIcons() {
    m_icons.clear();
    update();
}

// ---------------------------------------------------------------- layout

LayoutMetrics CalendarControl::metrics() const {
    const QFontMetrics fm(font());
    LayoutMetrics m;
    m.lineHeight = fm.height() + 4;
    m.headerHeight = fm.height() + 8;
    m.slotHeight = fm.height() + 6;
    m.barHeight = fm.height() + 5;
    m.timeScaleWidth = qMax(48, fm.horizontalAdvance(QStringLiteral("00")) * 2 + fm.horizontalAdvance(QStringLiteral("00")) + 16);
    return m;
}

QRect CalendarControl::captionRect() const {
    if (!m_captionBar) return QRect();
    return QRect(0, 0, width(), fontMetrics().height() + 12);
}

QRect CalendarControl::viewArea() const {
    QRect r = rect();
    if (m_captionBar) r.setTop(captionRect().bottom() + 1);
    if ((m_viewType == DayView || m_viewType == WorkWeekView) && !m_vscroll->isHidden())
        r.setRight(r.right() - m_vscroll->sizeHint().width());
    return r;
}

void CalendarControl::relayout() {
    if (!m_modelLoaded) loadModel();
    const LayoutMetrics m = metrics();
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    m_vscroll->setVisible(dayLike && m_dayVScroll);
    const QRect area = viewArea();
    switch (m_viewType) {
    case MonthView:
        m_monthLayout = MonthViewLayout::compute(area, m_days.value(0), int(m_days.size() / 7), m_model, m_options, m, m_rtl);
        break;
    case WeekView:
        m_weekLayout = WeekViewLayout::compute(area, m_days.value(0), m_model, m_options, m, m_rtl);
        break;
    case TimelineView:
        m_timelineLayout = TimelineLayout::compute(area, m_days, m_model, m, m_rtl);
        break;
    default: {
        m_dayLayout = DayViewLayout::compute(area, m_days, resourceHeaderNames(), m_model, m_options, m_timeScale, m, m_rtl);
        updateScrollBar();
        break;
    }
    }
}

void CalendarControl::updateScrollBar() {
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    if (!dayLike) return;
    const QRect vp = m_dayLayout.viewport;
    const int w = m_vscroll->sizeHint().width();
    m_vscroll->setGeometry(width() - w, vp.top(), w, vp.height());
    m_vscroll->setRange(0, qMax(0, m_dayLayout.contentHeight - vp.height()));
    m_vscroll->setPageStep(qMax(1, vp.height()));
    m_vscroll->setSingleStep(m_dayLayout.slotHeight);
}

int CalendarControl::dayViewScroll() const { return m_vscroll->value(); }

void CalendarControl::scrollDayViewTo(const QTime& t) {
    m_vscroll->setValue(m_dayLayout.contentYOf(t));
}

void CalendarControl::resizeEvent(QResizeEvent*) {
    const int top = dayViewScroll();
    relayout();
    m_vscroll->setValue(top);
    if (m_editor) finishEditor(false);
}

// ---------------------------------------------------------------- selection

void CalendarControl::setSelectionInternal(const Selection& s, bool notify) {
    m_selection = s;
    if (s.isValid()) m_anchor = s.begin.date();
    update();
    if (notify) emit selectionChanged(SelectionDays);
}

void CalendarControl::setSelectedEvents(const EventList& l, bool notify) {
    m_selected = l;
    update();
    if (notify) emit selectionChanged(SelectionEvents);
}

bool CalendarControl::isSelected(const EventPtr& e) const {
    for (const EventPtr& s : m_selected)
        if (s == e || s->isSameItem(*e)) return true;
    return false;
}

// ---------------------------------------------------------------- hit test

HitTestInfo CalendarControl::hitTestAt(const QPoint& p) const {
    HitTestInfo h;
    h.viewType = m_viewType;
    const QRect cap = captionRect();
    if (cap.contains(p)) {
        const int s = cap.height();
        if (p.x() < cap.left() + s + 4) h.hitCode = Hit::CaptionPrev;
        else if (p.x() < cap.left() + 2 * s + 8) h.hitCode = Hit::CaptionNext;
        else h.hitCode = Hit::CaptionBar;
        return h;
    }
    switch (m_viewType) {
    case MonthView:
    case WeekView: {
        const QVector<MonthCell>& cells = m_viewType == MonthView ? m_monthLayout.cells : m_weekLayout.cells;
        const QVector<ItemBox>& items = m_viewType == MonthView ? m_monthLayout.items : m_weekLayout.items;
        const int dayCode = m_viewType == MonthView ? Hit::MonthDay : Hit::WeekDay;
        for (const MonthCell& c : cells)
            if (c.rect.contains(p)) {
                h.hitCode = dayCode;
                h.day = c.date;
                h.time = QDateTime(c.date, QTime(0, 0));
                h.allDay = true;
                if (!c.more.isNull() && c.more.contains(p)) h.hitCode |= Hit::MoreEvents;
                break;
            }
        for (const ItemBox& b : items)
            if (b.rect.contains(p)) {
                h.hitCode = Hit::Event | dayCode;
                h.event = b.event;
                break;
            }
        h.scheduleId = scheduleOfResource(0);
        return h;
    }
    case TimelineView: {
        const TimelineLayout& L = m_timelineLayout;
        if (!L.area.contains(p)) return h;
        h.hitCode = Hit::TimelineArea;
        h.time = L.timeAt(m_rtl ? L.area.left() + L.area.right() - p.x() : p.x());
        h.day = h.time.date();
        for (const ItemBox& b : L.items)
            if (b.rect.contains(p)) { h.hitCode |= Hit::Event; h.event = b.event; break; }
        return h;
    }
    default:
        break;
    }
    const DayViewLayout& L = m_dayLayout;
    const int scroll = dayViewScroll();
    if (L.timeScale.contains(p) || (!L.timeScale2.isNull() && L.timeScale2.contains(p))) {
        h.hitCode = Hit::DayViewTimeScale;
        const QTime t = L.timeAtContentY(p.y() - L.viewport.top() + scroll);
        h.day = m_days.value(0);
        h.time = QDateTime(h.day, t);
        return h;
    }
    const int ci = L.columnAt(p.x());
    if (ci < 0) return h;
    const DayColumn& col = L.columns[ci];
    h.day = col.date;
    h.resource = col.resource;
    h.scheduleId = scheduleOfResource(col.resource);
    if (col.header.contains(p) || L.resourceHeaders.contains(p)) {
        h.hitCode = Hit::DayHeader;
        h.time = QDateTime(col.date, QTime(0, 0));
        return h;
    }
    if (L.allDayArea.contains(p)) {
        h.hitCode = Hit::DayViewAllDayArea;
        h.allDay = true;
        h.time = QDateTime(col.date, QTime(0, 0));
        for (const ItemBox& b : L.allDayItems)
            if (b.rect.contains(p)) { h.hitCode |= Hit::Event; h.event = b.event; break; }
        return h;
    }
    if (L.viewport.contains(p)) {
        const int cy = p.y() - L.viewport.top() + scroll;
        h.hitCode = Hit::DayViewCell;
        h.time = QDateTime(col.date, L.timeAtContentY(cy));
        for (const ItemBox& b : L.timedItems) {
            if (b.column != ci || !b.rect.contains(QPoint(p.x(), cy))) continue;
            h.event = b.event;
            h.hitCode = Hit::Event | Hit::DayViewCell;
            if (cy - b.rect.top() < 5 && !b.continuesBefore) h.hitCode |= Hit::EventResizeBegin;
            else if (b.rect.bottom() - cy < 5 && !b.continuesAfter) h.hitCode |= Hit::EventResizeEnd;
            break;
        }
    }
    return h;
}

QRect CalendarControl::itemRect(const EventPtr& e) const {
    auto match = [&](const ItemBox& b) { return b.event == e || b.event->isSameItem(*e); };
    switch (m_viewType) {
    case MonthView:
        for (const ItemBox& b : m_monthLayout.items) if (match(b)) return b.rect;
        return QRect();
    case WeekView:
        for (const ItemBox& b : m_weekLayout.items) if (match(b)) return b.rect;
        return QRect();
    case TimelineView:
        for (const ItemBox& b : m_timelineLayout.items) if (match(b)) return b.rect;
        return QRect();
    default:
        for (const ItemBox& b : m_dayLayout.allDayItems) if (match(b)) return b.rect;
        for (const ItemBox& b : m_dayLayout.timedItems)
            if (match(b)) return b.rect.translated(0, m_dayLayout.viewport.top() - dayViewScroll());
        return QRect();
    }
}

// ---------------------------------------------------------------- permissions and changes

bool CalendarControl::askPermission(EditOperation& op) {
    bool cancel = false;
    emit editOperationRequested(op, &cancel);
    return !cancel;
}

void CalendarControl::failed(int operation) {
    emit providerRequestFailed(operation);
    base::MsgBox(QStringLiteral("No se pudo guardar el cambio en la agenda. La cita queda como estaba."),
                 base::vb::Exclamation);
}

bool CalendarControl::applyDrag(const Drag& d) {
    bool ok;
    const int res = d.newResource;
    const int schedule = scheduleOfResource(res);
    if (d.copy) {
        EventPtr c = copyAsNew(d.event);
        c->setStartTime(d.newStart);
        c->setEndTime(d.newEnd);
        if (schedule != 0) c->setScheduleId(schedule);
        ok = m_data->addEvent(c);
        if (ok) m_selected = {c};
    } else {
        EventPtr e = d.event;
        e->setStartTime(d.newStart);
        e->setEndTime(d.newEnd);
        if (schedule != 0 && d.newResource != d.pressHit.resource) e->setScheduleId(schedule);
        ok = m_data->changeEvent(e);
    }
    return ok;
}

void CalendarControl::deleteSelected() {
    if (m_selected.isEmpty()) return;
    EditOperation op;
    op.code = EditDeleteSelected;
    op.events = m_selected;
    if (!askPermission(op)) return;
    deleteSelectedItems(EditDeleteSelected);
}

void CalendarControl::deleteSelectedItems(int opCode) {
    bool ok = true;
    for (const EventPtr& e : EventList(m_selected)) ok = m_data->deleteEvent(e) && ok;
    m_selected.clear();
    populate();
    if (!ok) failed(opCode);
    emit selectionChanged(SelectionEvents);
}

bool CalendarControl::canCutCopy() const { return !m_selected.isEmpty(); }

bool CalendarControl::canPasteNow() const { return !clipboard().isEmpty() && m_selection.isValid(); }

bool CalendarControl::copySelectedToClipboard(int opCode) {
    if (!canCutCopy()) return false;
    EditOperation op;
    op.code = opCode;
    op.events = m_selected;
    if (!askPermission(op)) return false;
    EventList& clip = clipboard();
    clip.clear();
    for (const EventPtr& e : m_selected) clip << copyAsNew(e);
    return true;
}

void CalendarControl::doCopy() { copySelectedToClipboard(EditCopy); }

void CalendarControl::doCut() {
    if (copySelectedToClipboard(EditCut)) deleteSelectedItems(EditCut);
}

void CalendarControl::doPaste() {
    if (!canPasteNow()) return;
    EditOperation op;
    op.code = EditPaste;
    op.selection = m_selection;
    if (!askPermission(op)) return;
    const EventList clip = clipboard();
    const QDateTime base0 = clip.first()->startTime();
    bool ok = true;
    EventList added;
    for (const EventPtr& src : clip) {
        EventPtr n = copyAsNew(src);
        const qint64 dur = src->startTime().secsTo(src->endTime());
        QDateTime s;
        if (m_selection.allDay && !src->isAllDayEvent())
            s = QDateTime(m_selection.begin.date().addDays(base0.date().daysTo(src->startTime().date())), src->startTime().time());
        else
            s = m_selection.begin.addSecs(base0.secsTo(src->startTime()));
        n->setStartTime(s);
        n->setEndTime(s.addSecs(dur));
        if (m_selection.scheduleId != 0) n->setScheduleId(m_selection.scheduleId);
        if (m_data->addEvent(n)) added << n;
        else ok = false;
    }
    populate();
    if (!ok) failed(EditPaste);
}

// ---------------------------------------------------------------- in-place editing

void CalendarControl::startInPlaceCreate(const QString& firstText) {
    if (!m_options.inplaceCreateEvent || !m_selection.isValid()) return;
    EditOperation op;
    op.code = EditInPlaceCreate;
    op.selection = m_selection;
    if (!askPermission(op)) return;
    // Where the new item will be: the selection's cells.
    QRect r;
    const Selection s = m_selection;
    switch (m_viewType) {
    case MonthView:
    case WeekView: {
        const QVector<MonthCell>& cells = m_viewType == MonthView ? m_monthLayout.cells : m_weekLayout.cells;
        for (const MonthCell& c : cells)
            if (c.date == s.begin.date()) r = QRect(c.rect.left() + 2, c.header.bottom() + 2, c.rect.width() - 4, metrics().barHeight);
        break;
    }
    case TimelineView:
        r = QRect(m_timelineLayout.body.left(), m_timelineLayout.body.top(), 200, metrics().barHeight);
        break;
    default:
        for (const DayColumn& c : m_dayLayout.columns) {
            if (c.date != s.begin.date()) continue;
            if (s.allDay) r = QRect(c.x + 2, c.allDay.top() + 2, c.width - 4, metrics().barHeight);
            else {
                const int y1 = m_dayLayout.contentYOf(s.begin.time()) + m_dayLayout.viewport.top() - dayViewScroll();
                const int y2 = s.end.date() > s.begin.date() ? m_dayLayout.contentHeight + m_dayLayout.viewport.top() - dayViewScroll()
                                                             : m_dayLayout.contentYOf(s.end.time()) + m_dayLayout.viewport.top() - dayViewScroll();
                r = QRect(c.x + 2, y1, c.width - 10, qMax(metrics().barHeight, y2 - y1));
            }
            break;
        }
        break;
    }
    if (r.isNull()) r = QRect(viewArea().topLeft() + QPoint(4, 4), QSize(200, metrics().barHeight));
    m_editEvent.reset();
    m_editSelection = s;
    if (m_editor) m_editor->deleteLater();
    m_editor = new QLineEdit(this);
    m_editor->setFrame(true);
    m_editor->setGeometry(r.left(), r.top(), r.width(), qMin(r.height(), metrics().barHeight + 4));
    m_editor->setText(firstText);
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { finishEditor(true); });
    m_editor->show();
    m_editor->setFocus();
}

void CalendarControl::startSubjectEdit(const EventPtr& e, int opCode) {
    if (!e) return;
    EditOperation op;
    op.code = opCode;
    op.events = {e};
    if (!askPermission(op)) return;
    QRect r = itemRect(e);
    if (r.isNull()) return;
    m_editEvent = e;
    if (m_editor) m_editor->deleteLater();
    m_editor = new QLineEdit(this);
    m_editor->setGeometry(r.left(), r.top(), qMax(80, r.width()), metrics().barHeight + 4);
    m_editor->setText(e->subject());
    m_editor->selectAll();
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { finishEditor(true); });
    m_editor->show();
    m_editor->setFocus();
}

void CalendarControl::finishEditor(bool accept) {
    if (!m_editor) return;
    const QString text = m_editor->text();
    QLineEdit* ed = m_editor;
    m_editor = nullptr;
    ed->hide();
    ed->deleteLater();
    setFocus();
    const EventPtr e = m_editEvent;
    m_editEvent.reset();
    if (!accept) return;
    if (e) {
        if (text == e->subject()) return;
        e->setSubject(text);
        const bool ok = m_data->changeEvent(e);
        populate();
        if (!ok) failed(EditSubjectByF2);
        return;
    }
    if (text.trimmed().isEmpty()) return;
    EventPtr n = m_data->createNewEvent();
    n->setSubject(text);
    n->setStartTime(m_editSelection.begin);
    n->setEndTime(m_editSelection.end);
    n->setAllDayEvent(m_editSelection.allDay);
    n->setBusyStatus(m_editSelection.allDay ? BusyFree : BusyBusy);
    n->setScheduleId(m_editSelection.scheduleId);
    const bool ok = m_data->addEvent(n);
    populate();
    if (!ok) { failed(EditInPlaceCreate); return; }
    for (const EventPtr& x : m_model.items(0))
        if (x->id() == n->id()) { m_selected = {x}; break; }
    emit selectionChanged(SelectionEvents);
}

// ---------------------------------------------------------------- texts

QString CalendarControl::itemText(int kind, const QString& text, const EventPtr& e, const QDate& day, int number) const {
    if ((m_askItemText & kind) == 0) return text;
    QString t = text;
    ItemTextContext ctx{e, day};
    emit const_cast<CalendarControl*>(this)->itemTextRequested(kind, &t, ctx, number);
    return t;
}

QString CalendarControl::eventToolTip(const EventPtr& e) const {
    if (!e) return QString();
    const QLocale es(QLocale::Spanish, QLocale::Argentina);
    QString when;
    if (e->isAllDayEvent()) when = es.toString(e->startTime().date(), QStringLiteral("dd/MM/yyyy"));
    else when = es.toString(e->startTime(), QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" - ")
                + (e->endTime().date() == e->startTime().date() ? e->endTime().toString(QStringLiteral("HH:mm"))
                                                                : es.toString(e->endTime(), QStringLiteral("dd/MM/yyyy HH:mm")));
    QStringList lines{when, e->subject()};
    if (!e->location().isEmpty()) lines << e->location();
    if (!e->body().isEmpty()) lines << e->body().left(300);
    return itemText(ItemText::EventToolTip, lines.join(QLatin1Char('\n')), e, e->startTime().date(), 0);
}

// ---------------------------------------------------------------- events

bool CalendarControl::event(QEvent* ev) {
    if (ev->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(ev);
        if (!m_toolTips) { QToolTip::hideText(); ev->ignore(); return true; }
        const HitTestInfo h = hitTestAt(he->pos());
        QString text;
        if (h.event) text = eventToolTip(h.event);
        else if (m_options.addNewTooltipEnabled && m_selection.isValid() && h.time.isValid()
                 && h.time >= m_selection.begin && h.time < m_selection.end)
            text = m_options.addNewTooltipText;
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(he->globalPos(), text, this);
        return true;
    }
    if (ev->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(ev);
        m_lastMouse = ce->pos();
        emit contextMenuRequested(ce->pos().x(), ce->pos().y());
        return true;
    }
    if (ev->type() == QEvent::ShortcutOverride && m_editor) {
        ev->accept();
        return true;
    }
    return QWidget::event(ev);
}

bool CalendarControl::eventFilter(QObject* watched, QEvent* ev) {
    if (m_editor && watched == m_editor) {
        if (ev->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(ev)->key() == Qt::Key_Escape) {
            finishEditor(false);
            return true;
        }
        if (ev->type() == QEvent::FocusOut) {
            QTimer::singleShot(0, this, [this] { if (m_editor && !m_editor->hasFocus()) finishEditor(true); });
        }
    }
    return QWidget::eventFilter(watched, ev);
}

void CalendarControl::mousePressEvent(QMouseEvent* me) {
    setFocus();
    const QPoint pos = me->position().toPoint();
    m_lastMouse = pos;
    emit mouseDown(buttonCode(me->button()), shiftState(me->modifiers()), pos.x(), pos.y());
    if (m_editor) finishEditor(true);
    const HitTestInfo h = hitTestAt(pos);
    if (h.hitCode == Hit::CaptionPrev) { goNext(-1); return; }
    if (h.hitCode == Hit::CaptionNext) { goNext(1); return; }
    if (h.hitCode == Hit::CaptionBar || h.hitCode == Hit::None) return;

    if (h.event) {
        const bool wasSelected = isSelected(h.event);
        if (me->modifiers() & Qt::ControlModifier && me->button() == Qt::LeftButton) {
            EventList l = m_selected;
            if (wasSelected) {
                for (int i = l.size() - 1; i >= 0; --i) if (l[i]->isSameItem(*h.event)) l.removeAt(i);
            } else {
                l << h.event;
            }
            setSelectedEvents(l);
        } else if (!wasSelected) {
            setSelectedEvents({h.event});
        }
        if (me->button() != Qt::LeftButton) return;
        m_drag = std::make_unique<Drag>();
        m_drag->kind = (h.hitCode & Hit::EventResizeBegin) ? Drag::ResizeBegin
                     : (h.hitCode & Hit::EventResizeEnd) ? Drag::ResizeEnd : Drag::Move;
        m_drag->press = pos;
        m_drag->pressHit = h;
        m_drag->event = h.event;
        m_drag->origStart = m_drag->newStart = h.event->startTime();
        m_drag->origEnd = m_drag->newEnd = h.event->endTime();
        m_drag->newResource = h.resource;
        m_drag->wasSelected = wasSelected;
        return;
    }
    if (h.hitCode == Hit::DayViewTimeScale || (h.hitCode & Hit::MoreEvents)) {
        if (h.hitCode & Hit::MoreEvents) {   // the "more" mark opens the day
            m_viewType = DayView;
            showDayInternal(h.day, true);
            emit viewChanged();
        }
        return;
    }
    // A time or day: a new selection, or an extended one with Shift.
    if (!h.time.isValid()) return;
    Selection s;
    s.scheduleId = h.scheduleId;
    s.allDay = h.allDay || m_viewType == MonthView || m_viewType == WeekView;
    if (s.allDay) {
        s.begin = QDateTime(h.day, QTime(0, 0));
        s.end = s.begin.addDays(1);
    } else {
        s.begin = h.time;
        s.end = h.time.addSecs(m_timeScale * 60);
    }
    const bool inside = m_selection.isValid() && s.begin >= m_selection.begin && s.end <= m_selection.end
                        && s.allDay == m_selection.allDay;
    if (me->button() != Qt::LeftButton && inside) return;   // a right click keeps the selection it falls in
    if ((me->modifiers() & Qt::ShiftModifier) && m_selection.isValid() && s.allDay == m_selection.allDay) {
        s.begin = qMin(s.begin, m_selection.begin);
        s.end = qMax(s.end, m_selection.end);
    }
    if (!m_selected.isEmpty()) setSelectedEvents({});
    setSelectionInternal(s);
    if (me->button() == Qt::LeftButton) {
        m_drag = std::make_unique<Drag>();
        m_drag->kind = Drag::Select;
        m_drag->press = pos;
        m_drag->pressHit = h;
    }
}

void CalendarControl::mouseMoveEvent(QMouseEvent* me) {
    const QPoint pos = me->position().toPoint();
    m_lastMouse = pos;
    if (!m_drag) {
        const HitTestInfo h = hitTestAt(pos);
        setCursor((h.hitCode & (Hit::EventResizeBegin | Hit::EventResizeEnd)) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    Drag& d = *m_drag;
    if (!d.started && (pos - d.press).manhattanLength() < QApplication::startDragDistance()) return;
    d.started = true;
    HitTestInfo h = hitTestAt(pos);
    if (d.kind == Drag::Select) {
        if (!h.time.isValid() || h.resource != d.pressHit.resource) return;
        Selection s = m_selection;
        const HitTestInfo& a = d.pressHit;
        if (s.allDay) {
            const QDate d1 = qMin(a.day, h.day), d2 = qMax(a.day, h.day);
            s.begin = QDateTime(d1, QTime(0, 0));
            s.end = QDateTime(d2.addDays(1), QTime(0, 0));
        } else if (h.hitCode & Hit::DayViewCell) {
            const QDateTime t1 = qMin(a.time, h.time), t2 = qMax(a.time, h.time);
            s.begin = t1;
            s.end = t2.addSecs(m_timeScale * 60);
        }
        setSelectionInternal(s, false);
        return;
    }
    // Moving or resizing: the new times follow the pointer in slots (day view) or days.
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    QDateTime pressT = d.pressHit.time, nowT = h.time;
    if (m_viewType == TimelineView) {
        const qint64 step = 30 * 60;
        nowT = m_timelineLayout.timeAt(pos.x());
        pressT = m_timelineLayout.timeAt(d.press.x());
        const qint64 delta = (pressT.secsTo(nowT) / step) * step;
        nowT = pressT.addSecs(delta);
    }
    if (!nowT.isValid() || !pressT.isValid()) return;
    if (dayLike && (h.hitCode & Hit::DayViewAllDayArea) != (d.pressHit.hitCode & Hit::DayViewAllDayArea)) {
        // Between the all-day area and the grid only the day changes.
        nowT = QDateTime(h.day, pressT.time());
    }
    const qint64 delta = pressT.secsTo(nowT);
    const qint64 slot = qint64(m_timeScale) * 60;
    switch (d.kind) {
    case Drag::Move:
        d.newStart = d.origStart.addSecs(delta);
        d.newEnd = d.origEnd.addSecs(delta);
        break;
    case Drag::ResizeBegin:
        d.newStart = qMin(nowT, d.origEnd.addSecs(-slot));
        d.newEnd = d.origEnd;
        break;
    case Drag::ResizeEnd:
        d.newEnd = qMax(nowT.addSecs(slot), d.origStart.addSecs(slot));
        d.newStart = d.origStart;
        break;
    default:
        break;
    }
    d.newResource = h.time.isValid() ? h.resource : d.pressHit.resource;
    d.copy = (me->modifiers() & Qt::ControlModifier) && d.kind == Drag::Move;
    update();
}

void CalendarControl::mouseReleaseEvent(QMouseEvent* me) {
    const QPoint pos = me->position().toPoint();
    m_lastMouse = pos;
    std::unique_ptr<Drag> d = std::move(m_drag);
    if (d && d->kind == Drag::Select && d->started) emit selectionChanged(SelectionDays);
    if (d && d->kind != Drag::Select) {
        if (d->started && (d->newStart != d->origStart || d->newEnd != d->origEnd || d->newResource != d->pressHit.resource)) {
            d->copy = d->copy || (me->modifiers() & Qt::ControlModifier);
            EditOperation op;
            op.code = d->copy ? EditDragCopy : d->kind == Drag::Move ? EditDragMove
                    : d->kind == Drag::ResizeBegin ? EditResizeBegin : EditResizeEnd;
            op.events = {d->event};
            if (askPermission(op)) {
                const bool ok = applyDrag(*d);
                populate();
                if (!ok) failed(op.code);
                else if (d->kind != Drag::Move && m_options.editSubjectAfterResize && !d->copy)
                    for (const EventPtr& e : m_model.items(0))
                        if (e->isSameItem(*d->event)) { startSubjectEdit(e, EditSubjectAfterResize); break; }
            }
            update();
        } else if (!d->started && d->wasSelected && m_options.editSubjectByMouseClick && me->button() == Qt::LeftButton
                   && m_selected.size() == 1) {
            startSubjectEdit(d->event, EditSubjectByMouseClick);
        }
    }
    emit mouseUp(buttonCode(me->button()), shiftState(me->modifiers()), pos.x(), pos.y());
}

void CalendarControl::mouseDoubleClickEvent(QMouseEvent* me) {
    m_lastMouse = me->position().toPoint();
    m_drag.reset();
    const HitTestInfo h = hitTestAt(m_lastMouse);
    if (h.hitCode & (Hit::CaptionBar | Hit::CaptionPrev | Hit::CaptionNext)) return;
    emit dblClick();
}

void CalendarControl::wheelEvent(QWheelEvent* we) {
    const int steps = we->angleDelta().y() / 120;
    if (steps == 0) return;
    if (m_viewType == DayView || m_viewType == WorkWeekView) {
        if (m_dayVScroll) m_vscroll->setValue(m_vscroll->value() - steps * 3 * m_dayLayout.slotHeight);
    } else if (m_viewType == MonthView) {
        if (m_monthVScroll) {
            m_anchor = m_anchor.addDays(-steps * 7);
            QList<QDate> days;
            for (const QDate& d : m_days) days << d.addDays(-steps * 7);
            setShownDays(days);
        }
    } else if (m_weekVScroll) {
        goNext(-steps);
    }
}

void CalendarControl::keyPressEvent(QKeyEvent* ke) {
    if (m_editor) return;
    const bool ctrl = ke->modifiers() & Qt::ControlModifier;
    switch (ke->key()) {
    case Qt::Key_Escape:
        if (m_drag) { m_drag.reset(); update(); }
        return;
    case Qt::Key_Delete:
        deleteSelected();
        return;
    case Qt::Key_F2:
        if (m_options.editSubjectByF2 && m_selected.size() == 1) startSubjectEdit(m_selected.first(), EditSubjectByF2);
        return;
    case Qt::Key_PageUp:
        goNext(-1);
        return;
    case Qt::Key_PageDown:
        goNext(1);
        return;
    case Qt::Key_C:
        if (ctrl) { doCopy(); return; }
        break;
    case Qt::Key_X:
        if (ctrl) { doCut(); return; }
        break;
    case Qt::Key_V:
        if (ctrl) { doPaste(); return; }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (!m_selection.isValid()) return;
        Selection s = m_selection;
        const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
        const int dir = (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Left) ? -1 : 1;
        if ((ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && dayLike && !s.allDay) {
            s.begin = s.begin.addSecs(dir * m_timeScale * 60);
            s.end = s.begin.addSecs(m_timeScale * 60);
        } else {
            const int days = (ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) ? 7 : 1;
            s.begin = s.begin.addDays(dir * days);
            s.end = s.allDay ? s.begin.addDays(1) : s.begin.addSecs(m_timeScale * 60);
        }
        if (!m_days.contains(s.begin.date())) showDayInternal(s.begin.date(), false);
        setSelectedEvents({}, false);
        setSelectionInternal(s);
        return;
    }
    default:
        break;
    }
    const QString text = ke->text();
    if (!ctrl && !text.isEmpty() && text.at(0).isPrint() && m_selected.isEmpty()) {
        startInPlaceCreate(text);
        return;
    }
    QWidget::keyPressEvent(ke);
}

} // namespace calendarcontrol
