/*
 * Turns the model into rectangles for the current view type and maps points back to days, times
 * and events. relayout() fills the layout of the current view, and hitTestAt() and itemRect() only
 * read it, so they answer for the last relayout. In the day and work week views, timed items lie
 * in content coordinates that begin at the top of the scrolled content, and the scroll bar value
 * links these to widget coordinates. The selection setters store their state, ask for a repaint
 * and then signal if told to, without a new layout.
 */
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/MoreMarks.h"
#include <QScrollBar>
#include <QThreadPool>

namespace calendarcontrol {

// ---------------------------------------------------------------- layout

LayoutMetrics CalendarControl::metrics() const {
    const QFontMetrics fm(font());
    LayoutMetrics m;
    m.lineHeight = fm.height() + 4;
    m.headerHeight = fm.height() + 8;
    m.slotHeight = fm.height() + 6;
    m.barHeight = fm.height() + 5;
    // Room for three times the width of "00" plus 16 pixels, but at least 48: with "00" at 14
    // pixels this gives 58, with 10 pixels the sum of 46 is raised to 48.
    m.timeScaleWidth =
        qMax(48, fm.horizontalAdvance(QStringLiteral("00")) * 2 + fm.horizontalAdvance(QStringLiteral("00")) + 16);
    return m;
}

QRect CalendarControl::captionRect() const {
    // The null rectangle contains no point, so without a caption bar the caption test in
    // hitTestAt() fails by itself.
    if (!m_captionBar) return QRect();
    return QRect(0, 0, width(), fontMetrics().height() + 12);
}

QRect CalendarControl::viewArea() const {
    QRect r = rect();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to start just below the
    // caption.
    if (m_captionBar) r.setTop(captionRect().bottom() + 1);
    // isHidden() tells whether the bar itself was hidden, while isVisible() would also be false as
    // long as the window is not shown, and a layout made then would leave no room for the bar.
    if ((m_viewType == DayView || m_viewType == WorkWeekView) && !m_vscroll->isHidden())
        r.setRight(r.right() - m_vscroll->sizeHint().width());
    return r;
}

void CalendarControl::relayout() {
    if (!m_modelLoaded) loadModel();
    const LayoutMetrics m = metrics();
    const bool dayLike = m_viewType == DayView || m_viewType == WorkWeekView;
    // Must come before viewArea(), which gives up the width of the bar only when the bar is not
    // hidden.
    m_vscroll->setVisible(dayLike && m_dayVScroll);
    const QRect area = viewArea();
    switch (m_viewType) {
    case MonthView:
        // m_days holds whole weeks here, so 42 days make 6 rows. value(0) gives an invalid date
        // instead of failing when the list is empty.
        m_monthLayout =
            MonthViewLayout::compute(area, m_days.value(0), int(m_days.size() / 7), m_model, m_options, m, m_rtl);
        fitMoreMarks(m_monthLayout.cells, fontMetrics(), m_rtl);
        break;
    case WeekView:
        m_weekLayout = WeekViewLayout::compute(area, m_days.value(0), m_model, m_options, m, m_rtl);
        fitMoreMarks(m_weekLayout.cells, fontMetrics(), m_rtl);
        break;
    case TimelineView: m_timelineLayout = TimelineLayout::compute(area, m_days, m_model, m, m_rtl); break;
    default: {
        // A day of the work orders holds thousands of entries; what the old layout alone still holds
        // (the entries read before) is let go on another thread. They share nothing with what stays
        // but implicitly shared values and the entries' own counts, which are atomic.
        if (m_dayLayout.timedItems.size() > 1000) {
            auto viejo = std::make_shared<QList<ItemBox>>(std::move(m_dayLayout.timedItems));
            m_dayLayout.timedItems = {};
            QThreadPool::globalInstance()->start([viejo] { viejo->clear(); });
        }
        m_dayLayout = DayViewLayout::compute(area, m_days, resourceHeaderNames(), m_model, m_options, m_timeScale, m, m_rtl);
        // Needs the new layout, since the geometry and range come from its viewport and content
        // height.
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
    // The range is the part of the content that does not fit: 960 pixels in a viewport of 600
    // scroll from 0 to 360, and content shorter than the viewport gives 0.
    m_vscroll->setRange(0, qMax(0, m_dayLayout.contentHeight - vp.height()));
    m_vscroll->setPageStep(qMax(1, vp.height()));
    m_vscroll->setSingleStep(m_dayLayout.slotHeight);
}

int CalendarControl::dayViewScroll() const { return m_vscroll->value(); }

void CalendarControl::scrollDayViewTo(const QTime& t) { m_vscroll->setValue(m_dayLayout.contentYOf(t)); }

// The scroll position is read first because relayout() sets a new range, which can cut the value.
// Setting it again also respects that range: 300 becomes 200 if the new maximum is 200.
void CalendarControl::resizeEvent(QResizeEvent*) {
    const int top = dayViewScroll();
    relayout();
    m_vscroll->setValue(top);
    if (m_editor) finishEditor(false);
}

// ---------------------------------------------------------------- selection

void CalendarControl::setSelectionInternal(const Selection& s, bool notify) {
    m_selection = s;
    // An invalid selection leaves the anchor on its last valid date.
    if (s.isValid()) m_anchor = s.begin.date();
    update();
    if (notify) emit selectionChanged(SelectionDays);
}

void CalendarControl::setSelectedEvents(const EventList& l, bool notify) {
    m_selected = l;
    update();
    if (notify) emit selectionChanged(SelectionEvents);
}

// The pointer test is the quick case. isSameItem() also finds an item that is now represented by
// another object, so e must not be null.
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
        // The two buttons are squares as wide as the caption is high, with 4 pixels added to each:
        // at a height of 28, x from 0 to 31 is previous, 32 to 63 is next, and the rest is the
        // bar.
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
        // Items are tested after the cells and replace the hit code, so an item wins over the day
        // below it. Day and time remain those of the cell under the point, not the start of the
        // event.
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
        // Right to left, the x position is mirrored within the area before it is turned into a
        // time: with edges 0 and 799, x 100 is read as 699. The item rectangles are compared with
        // the unmirrored point.
        h.time = L.timeAt(m_rtl ? L.area.left() + L.area.right() - p.x() : p.x());
        h.day = h.time.date();
        for (const ItemBox& b : L.items)
            if (b.rect.contains(p)) {
                h.hitCode |= Hit::Event;
                h.event = b.event;
                break;
            }
        return h;
    }
    default: break;
    }
    const DayViewLayout& L = m_dayLayout;
    const int scroll = dayViewScroll();
    // Tested before the columns, as the scale belongs to none of them; the first shown day stands
    // in for the date.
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
            if (b.rect.contains(p)) {
                h.hitCode |= Hit::Event;
                h.event = b.event;
                break;
            }
        return h;
    }
    if (L.viewport.contains(p)) {
        // From widget to content coordinates: with the viewport top at 80 and a scroll of 200, y
        // 100 becomes 220. Only y is converted, x is the same in both.
        const int cy = p.y() - L.viewport.top() + scroll;
        h.hitCode = Hit::DayViewCell;
        h.time = QDateTime(col.date, L.timeAtContentY(cy));
        for (const ItemBox& b : L.timedItems) {
            // The column is compared too, so an item counts only for the column under the point.
            if (b.column != ci || !b.rect.contains(QPoint(p.x(), cy))) continue;
            h.event = b.event;
            h.hitCode = Hit::Event | Hit::DayViewCell;
            // The first and last five rows of an item are its resize edges, unless the item
            // continues beyond that edge. The top is tested first, so an item 8 rows high has 5
            // rows for the begin and 3 for the end.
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
        for (const ItemBox& b : m_monthLayout.items)
            if (match(b)) return b.rect;
        return QRect();
    case WeekView:
        for (const ItemBox& b : m_weekLayout.items)
            if (match(b)) return b.rect;
        return QRect();
    case TimelineView:
        for (const ItemBox& b : m_timelineLayout.items)
            if (match(b)) return b.rect;
        return QRect();
    default:
        for (const ItemBox& b : m_dayLayout.allDayItems)
            if (match(b)) return b.rect;
        for (const ItemBox& b : m_dayLayout.timedItems)
            if (match(b)) return b.rect.translated(0, m_dayLayout.viewport.top() - dayViewScroll());
        return QRect();
    }
}

} // namespace calendarcontrol
