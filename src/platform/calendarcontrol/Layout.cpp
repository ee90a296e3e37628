/*
 * Turns the items of a calendar model into rectangles for a day, a month, a week and a timeline
 * view. Each compute call builds its layout from scratch: first the frames of headers and cells,
 * then the items, shared out in lanes, and last, for right-to-left, a reflection of the finished
 * rectangles. The position and time queries read only that result, so a change of area or model
 * needs a new compute.
 */
#include "platform/calendarcontrol/Layout.h"

#include <queue>
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/Recurrence.h"
#include <algorithm>

namespace calendarcontrol {

namespace {

// QRect::right() is the last pixel inside, so in an area from 0 to 99 a box from 10 to 29 lands on
// 70 to 89. Null rectangles are left alone, so an unset mark or scale stays unset.
void mirror(QRect& r, const QRect& area) {
    if (r.isNull()) return;
    r.moveLeft(area.left() + area.right() - r.right());
}

// Clips a time to one day: an item from 23:00 to 01:00 is 1380 to 1440 on its first day and 0 to
// 60 on the next.
int minutesOfDay(const QDateTime& t, const QDate& day) {
    if (t.date() < day) return 0;
    if (t.date() > day) return 24 * 60;
    return t.time().hour() * 60 + t.time().minute();
}

// Lane assignment over a run of day slots: the first lane free on every slot [a, b].
int freeLane(QVector<QVector<bool>>& used, int a, int b, int maxLanes) {
    // A slot's list grows only when a lane is taken, so a lane past its end counts as free. The
    // lane found is marked on the whole run; with none free, or maxLanes 0, nothing is marked and
    // the answer is -1.
    for (int lane = 0; lane < maxLanes; ++lane) {
        bool free = true;
        for (int i = a; i <= b && free; ++i)
            if (lane < used[i].size() && used[i][lane]) free = false;
        if (free) {
            for (int i = a; i <= b; ++i) {
                if (used[i].size() <= lane) used[i].resize(lane + 1);
                used[i][lane] = true;
            }
            return lane;
        }
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------- day view

DayViewLayout DayViewLayout::compute(const QRect& area, const QList<QDate>& days, const QStringList& resources,
                                     const CalendarModel& model, const CalendarOptions& options, int slotMinutes,
                                     const LayoutMetrics& m, bool rightToLeft) {
    // Works downwards: y passes the resource headers, the day headers and the all-day area, and
    // what is left becomes the viewport. Headers and all-day boxes are in area coordinates, while
    // timed items have their y in content coordinates, with midnight at 0.
    DayViewLayout L;
    L.area = area;
    // Slots must divide the day evenly, or slotCount slots would not add up to 24 hours: 15 gives
    // 96 slots, while 50 leaves a remainder and falls back to 30.
    L.slotMinutes = (slotMinutes > 0 && slotMinutes <= 60 && 1440 % slotMinutes == 0) ? slotMinutes : 30;
    L.slotHeight = m.slotHeight;
    L.slotCount = 1440 / L.slotMinutes;
    L.contentHeight = L.slotCount * L.slotHeight;
    const int nRes = qMax(1, int(resources.size()));
    const int nDays = int(days.size());
    const bool twoScales = options.timeScale2Visible;
    const int scaleW = m.timeScaleWidth * (twoScales ? 2 : 1);
    const int gridLeft = area.left() + scaleW;
    const int gridWidth = qMax(1, area.width() - scaleW);
    int y = area.top();
    if (nRes > 1) {
        L.resourceHeaders = QRect(gridLeft, y, gridWidth, m.headerHeight);
        y += m.headerHeight;
    }
    const int headerTop = y;
    y += m.headerHeight;

    // Columns: each resource's days side by side, resources one after the other.
    const int nCols = nRes * qMax(1, nDays);
    for (int r = 0; r < nRes; ++r) {
        // Both edges are worked out from the full width instead of adding up rounded widths, so
        // neighbours meet without a gap: 100 pixels for three resources split at 33 and 66, and
        // the last one gets 34.
        const int rx = gridLeft + gridWidth * r / nRes;
        const int rw = gridLeft + gridWidth * (r + 1) / nRes - rx;
        if (nRes > 1) L.resourceHeaderRects << QRect(rx, L.resourceHeaders.top(), rw, m.headerHeight);
        for (int i = 0; i < nDays; ++i) {
            DayColumn c;
            c.date = days[i];
            c.resource = r;
            c.x = rx + rw * i / nDays;
            c.width = rx + rw * (i + 1) / nDays - c.x;
            c.header = QRect(c.x, headerTop, c.width, m.headerHeight);
            L.columns << c;
        }
    }
    Q_UNUSED(nCols);

    // All-day area: long items in lanes over each resource's days.
    const int maxAllDayLanes = qMax(1, (area.height() / 3) / qMax(1, m.barHeight));
    L.allDayHidden.fill(0, L.columns.size());
    struct Pending {
        EventPtr e;
        int first, last;
        bool before, after;
        int lane;
    };
    QVector<Pending> pending;
    for (int r = 0; r < nRes; ++r) {
        QVector<QVector<bool>> used(nDays);
        const EventList& items = model.items(r);
        for (const EventPtr& e : items) {
            if (!CalendarModel::isLongItem(*e)) continue;
            int first = -1, last = -1;
            for (int i = 0; i < nDays; ++i)
                if (CalendarModel::touchesDay(*e, days[i])) {
                    if (first < 0) first = i;
                    last = i;
                }
            if (first < 0) continue;
            const int lane = freeLane(used, first, last, maxAllDayLanes);
            const bool before = e->startTime().date() < days[first];
            // Strictly later than the midnight after the last day touched, so an item that ends
            // exactly then does not continue.
            const bool after = e->endTime().isValid() && wallSecs(days[last].addDays(1)) < wallSecs(e->endTime());
            if (lane < 0) {
                for (int i = first; i <= last; ++i) ++L.allDayHidden[r * nDays + i];
                continue;
            }
            L.allDayLanes = qMax(L.allDayLanes, lane + 1);
            pending.append({e, r * nDays + first, r * nDays + last, before, after, lane});
        }
    }
    // The height had to wait for the loop above, which finds how many lanes are used. One lane's
    // height is kept even with no long items.
    const int allDayH = m.barHeight * qMax(1, L.allDayLanes) + 6;
    L.allDayArea = QRect(gridLeft, y, gridWidth, allDayH);
    for (DayColumn& c : L.columns) c.allDay = QRect(c.x, y, c.width, allDayH);
    for (const Pending& p : pending) {
        const DayColumn& a = L.columns[p.first];
        const DayColumn& b = L.columns[p.last];
        ItemBox box;
        box.event = p.e;
        box.column = p.first;
        box.rect = QRect(a.x + 2, y + 3 + p.lane * m.barHeight, b.x + b.width - a.x - 5, m.barHeight - 2);
        box.continuesBefore = p.before;
        box.continuesAfter = p.after;
        L.allDayItems << box;
    }
    y += allDayH;

    L.viewport = QRect(gridLeft, y, gridWidth, qMax(0, area.bottom() + 1 - y));
    L.timeScale = QRect(area.left(), y, m.timeScaleWidth, L.viewport.height());
    if (twoScales) {
        L.timeScale2 = L.timeScale;
        L.timeScale.moveLeft(area.left() + m.timeScaleWidth);
    }

    // Timed items: per column, clusters of overlapping items share the width in lanes.
    for (int ci = 0; ci < L.columns.size(); ++ci) {
        const DayColumn& c = L.columns[ci];
        // A piece points into the model's list (which outlives the layout's work): thousands of
        // pieces are sorted without counting references.
        struct Piece {
            const EventPtr* e;
            int y1, y2;
            int lane;
            int cluster;
        };
        const EventList& dayItems = model.events(c.resource, c.date);
        QVector<Piece> pieces;
        pieces.reserve(dayItems.size());
        for (const EventPtr& e : dayItems) {
            if (CalendarModel::isLongItem(*e)) continue;
            int y1 = minutesOfDay(e->startTime(), c.date) * L.slotHeight / L.slotMinutes;
            int y2 =
                minutesOfDay(e->endTime().isValid() ? e->endTime() : e->startTime(), c.date) * L.slotHeight / L.slotMinutes;
            y2 = qMax(y2, y1 + L.slotHeight); // at least one slot, so short items stay readable
            // The minimum height can push a late item past midnight, so the bottom is cut and the
            // top kept at least a pixel above it. With 20-pixel slots of 30 minutes, a short item
            // at 23:50 runs from 953 to 973 and is cut to 960.
            y2 = qMin(y2, L.contentHeight);
            y1 = qMin(y1, y2 - 1);
            pieces.append({&e, y1, y2, 0, 0});
        }
        // The lane pass below needs the pieces in order of their tops. At equal tops the longer
        // one comes first and so gets the lower lane; full ties keep the model's order.
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const Piece& a, const Piece& b) { return a.y1 != b.y1 ? a.y1 < b.y1 : a.y2 > b.y2; });
        // Each item takes the lowest lane free at its top. The lanes in use are kept by their
        // bottom and the free ones by number, so that a cluster of thousands of items at one time
        // (the work orders placed on a day) is laid out without walking every lane for each item.
        using Ocupado = std::pair<int, int>; // bottom, lane
        std::priority_queue<Ocupado, std::vector<Ocupado>, std::greater<Ocupado>> enUso;
        std::priority_queue<int, std::vector<int>, std::greater<int>> libres;
        int lanesAbiertos = 0;
        QVector<int> clusterLanes;
        int clusterBottom = -1, cluster = -1;
        for (Piece& p : pieces) {
            // A piece that starts at or below every bottom so far overlaps none of them, so lanes
            // start over. clusterBottom begins at -1, so the first piece opens cluster 0 before
            // clusterLanes is indexed.
            if (p.y1 >= clusterBottom) { // a new cluster
                ++cluster;
                clusterLanes << 0;
                enUso = {};
                libres = {};
                lanesAbiertos = 0;
            }
            // Lanes whose piece has ended by this top are free again. At 40 pixels an hour, items
            // at 9:00 to 10:00, 9:30 to 10:30 and 10:00 to 11:00 span 360 to 400, 380 to 420 and
            // 400 to 440: the third takes lane 0 again but stays in the cluster, so each gets half
            // the width.
            while (!enUso.empty() && enUso.top().first <= p.y1) {
                libres.push(enUso.top().second);
                enUso.pop();
            }
            int lane = lanesAbiertos;
            if (!libres.empty()) {
                lane = libres.top();
                libres.pop();
            } else {
                ++lanesAbiertos;
            }
            enUso.push({p.y2, lane});
            p.lane = lane;
            p.cluster = cluster;
            // A cluster's lane count is final only after its last piece, so widths wait for the
            // second loop.
            clusterLanes[cluster] = qMax(clusterLanes[cluster], lane + 1);
            clusterBottom = qMax(clusterBottom, p.y2);
        }
        const int usable = qMax(4, c.width - 10);
        L.timedItems.reserve(L.timedItems.size() + pieces.size());
        for (const Piece& p : pieces) {
            const int lanes = clusterLanes[p.cluster];
            const int x1 = c.x + 2 + usable * p.lane / lanes;
            const int x2 = c.x + 2 + usable * (p.lane + 1) / lanes;
            const EventPtr& e = *p.e;
            ItemBox box;
            box.event = e;
            box.column = ci;
            box.rect = QRect(x1, p.y1, qMax(3, x2 - x1 - 1), p.y2 - p.y1 - 1);
            box.continuesBefore = e->startTime().date() < c.date;
            box.continuesAfter = e->endTime().isValid() && wallSecs(e->endTime()) > wallSecs(c.date.addDays(1));
            L.timedItems << std::move(box);
        }
    }

    if (rightToLeft) {
        mirror(L.timeScale, area);
        mirror(L.timeScale2, area);
        mirror(L.resourceHeaders, area);
        for (QRect& r : L.resourceHeaderRects) mirror(r, area);
        mirror(L.allDayArea, area);
        mirror(L.viewport, area);
        for (DayColumn& c : L.columns) {
            mirror(c.header, area);
            mirror(c.allDay, area);
            // x must follow the mirrored header, because columnAt searches by x.
            c.x = c.header.left();
        }
        for (ItemBox& b : L.allDayItems) mirror(b.rect, area);
        for (ItemBox& b : L.timedItems) mirror(b.rect, area);
    }
    return L;
}

// A column includes its left edge but not the next one's, so a point falls in one column at most;
// the time scale gives -1.
int DayViewLayout::columnAt(int x) const {
    for (int i = 0; i < columns.size(); ++i)
        if (x >= columns[i].x && x < columns[i].x + columns[i].width) return i;
    return -1;
}

// Rounds down to the start of a slot and stays within the day: with 20-pixel slots of 30 minutes,
// y 45 gives 01:00 and a point past the end gives 23:30.
QTime DayViewLayout::timeAtContentY(int y) const {
    const int slot = qBound(0, y / qMax(1, slotHeight), slotCount - 1);
    const int minutes = slot * slotMinutes;
    return QTime(minutes / 60, minutes % 60);
}

int DayViewLayout::contentYOf(const QTime& t) const { return (t.hour() * 60 + t.minute()) * slotHeight / slotMinutes; }

// ---------------------------------------------------------------- month view

namespace {

// Places the items of a group of cells (a week of the month view, or the week view's cells) in
// lanes: long items across the days they cover (broken where cells are not side by side), then the
// others in their own cell. Cells keep count of what did not fit.
void placeBars(const QVector<int>& dayCell, const QVector<MonthCell>& cellsIn, QVector<MonthCell>& cells,
               const QList<QDate>& days, const QVector<bool>& breakBefore, const CalendarModel& model,
               const LayoutMetrics& m, QVector<ItemBox>& out) {
    // dayCell maps each day of the group to its cell, and breakBefore forbids a bar to run into
    // that day from the one before; both need one entry for each day. Only resource 0 of the model
    // is read. Boxes are appended to out, so groups can share one list.
    const int n = int(days.size());
    if (n == 0) return;
    Q_UNUSED(cellsIn);
    QVector<int> capacity(n);
    for (int i = 0; i < n; ++i) {
        const MonthCell& c = cells[dayCell[i]];
        // Whole bars that fit below the header and a 2-pixel gap: a cell with bottom 99 and header
        // bottom 15 has 82 pixels, room for four bars of 18.
        capacity[i] = qMax(0, (c.rect.bottom() - c.header.bottom() - 2) / qMax(1, m.barHeight));
    }
    QVector<QVector<bool>> used(n);
    // Distinct items of the group, long ones first.
    EventList items;
    QSet<CalendarEvent*> seen;
    for (int i = 0; i < n; ++i)
        for (const EventPtr& e : model.events(0, days[i]))
            if (!seen.contains(e.get())) {
                seen.insert(e.get());
                items << e;
            }
    // Long items first (they span cells), then by start, longer first.
    struct Keyed {
        EventPtr e;
        bool isLong;
        qint64 s, t;
        bool startValid, endValid;
    };
    QVector<Keyed> keyed;
    keyed.reserve(items.size());
    for (const EventPtr& e : items) {
        const QDateTime& start = e->startTime();
        const QDateTime& end = e->endTime();
        const qint64 s = wallSecs(start), t = wallSecs(end);
        // The - 1 keeps an item that ends at midnight within its own day: 22:00 to 24:00 is 79200
        // to 86400, and 86399 / 86400 is still 0, while an end at 01:00 gives 1 and makes the item
        // long.
        const bool isLong = e->isAllDayEvent() || (t > s && (t - 1) / 86400 != s / 86400);
        keyed.append({e, isLong, s, t, start.isValid(), end.isValid()});
    }
    // Long items claim lanes while the rows are still empty, which gives them the best chance of
    // one lane free on all their days.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.isLong != b.isLong) return a.isLong;
        if (a.s != b.s) return a.s < b.s;
        return a.t > b.t;
    });
    items.clear();
    // Where each day starts, for the test of which days an item touches (CalendarModel::touchesDay
    // on the times worked out above: a month holds thousands of items).
    QVector<qint64> dayFrom(n);
    for (int i = 0; i < n; ++i) dayFrom[i] = wallSecs(days[i]);
    for (const Keyed& k : keyed) {
        const EventPtr& e = k.e;
        int first = -1, last = -1;
        if (k.startValid) {
            // An item with no valid end, or none after its start, belongs just to the day that
            // holds its start. Others touch a day when the spans overlap, and an end at midnight
            // does not reach into the next day.
            const bool instant = !k.endValid || k.t <= k.s;
            for (int i = 0; i < n; ++i) {
                const qint64 f = dayFrom[i], to = f + 86400;
                if (instant ? (k.s >= f && k.s < to) : (k.s < to && k.t > f)) {
                    if (first < 0) first = i;
                    last = i;
                }
            }
        }
        if (first < 0) continue;
        // The roomiest cell sets the limit, so a bar shows where it fits even if other days are
        // full. With capacities 3, 3 and 1 and lane 1, it covers two days and the third counts the
        // item as hidden.
        int maxCap = 0;
        for (int i = first; i <= last; ++i) maxCap = qMax(maxCap, capacity[i]);
        const int lane = freeLane(used, first, last, maxCap);
        bool placedAny = false;
        if (lane >= 0) {
            // One bar per run of side-by-side cells where the lane fits.
            int a = first;
            while (a <= last) {
                int b = a;
                while (b + 1 <= last && !breakBefore[b + 1]) ++b;
                // From a to b no break intervenes; within that, s to t is a part where each cell
                // has room for the lane.
                int s = a;
                while (s <= b) {
                    if (lane >= capacity[s]) {
                        ++cells[dayCell[s]].hidden;
                        ++s;
                        continue;
                    }
                    int t = s;
                    while (t + 1 <= b && lane < capacity[t + 1]) ++t;
                    const MonthCell& c1 = cells[dayCell[s]];
                    const MonthCell& c2 = cells[dayCell[t]];
                    ItemBox box;
                    box.event = e;
                    box.column = dayCell[s];
                    const int left = qMin(c1.rect.left(), c2.rect.left());
                    const int right = qMax(c1.rect.right(), c2.rect.right());
                    box.rect =
                        QRect(left + 2, c1.header.bottom() + 2 + lane * m.barHeight, right - left - 3, m.barHeight - 2);
                    // Also set where the bar was only interrupted inside the group, by a break or
                    // a full cell, so each piece is marked as part of a longer item.
                    box.continuesBefore = s > first || e->startTime().date() < days[s];
                    box.continuesAfter =
                        t < last || (e->endTime().isValid() && wallSecs(e->endTime()) > wallSecs(days[t].addDays(1)));
                    out << box;
                    placedAny = true;
                    s = t + 1;
                }
                a = b + 1;
            }
        }
        // An item that got a lane has already raised the count of its full cells in the loop
        // above; counting it here too would count it twice.
        if (!placedAny && lane < 0)
            for (int i = first; i <= last; ++i) ++cells[dayCell[i]].hidden;
    }
}

// Must run after all bars are placed, when the hidden counts are final, and before the reflection,
// which moves the marks along with their cells.
void setMoreMarks(QVector<MonthCell>& cells, const LayoutMetrics& m) {
    for (MonthCell& c : cells)
        if (c.hidden > 0) {
            const int s = qMin(m.barHeight, 16);
            c.more = QRect(c.rect.right() - s - 1, c.rect.bottom() - s + 1, s, s - 2);
        }
}

} // namespace

MonthViewLayout MonthViewLayout::compute(const QRect& area, const QDate& firstDate, int weeks, const CalendarModel& model,
                                         const CalendarOptions& options, const LayoutMetrics& m, bool rightToLeft) {
    MonthViewLayout L;
    L.area = area;
    L.firstDate = firstDate;
    L.weeks = qBound(1, weeks, 6);
    // The weekend shares one column when Saturday and Sunday are side by side in the week.
    const int satIndex = (6 - firstDate.dayOfWeek() + 7) % 7;
    // A Monday start gives satIndex 5 and a Saturday start 0, with Sunday as the next day. A
    // Sunday start gives 6, which puts Sunday at the other end of the week, so seven columns stay.
    const bool compress = options.monthViewCompressWeekendDays && satIndex <= 5;
    const int nCols = compress ? 6 : 7;
    const int weekHeaderW = 0;
    const int left = area.left() + weekHeaderW;
    const int width = qMax(1, area.width() - weekHeaderW);
    const int headerH = m.headerHeight;
    const int top = area.top() + headerH;
    const int height = qMax(1, area.height() - headerH);

    auto colOf = [&](int dayIndex) { // dayIndex 0..6 within the week
        if (!compress || dayIndex <= satIndex) return dayIndex;
        return dayIndex - 1; // Sunday shares Saturday's column
    };
    for (int col = 0; col < nCols; ++col) {
        const int x1 = left + width * col / nCols, x2 = left + width * (col + 1) / nCols;
        L.weekdayHeaders << QRect(x1, area.top(), x2 - x1, headerH);
        // The inverse of colOf: columns after the shared one stand for a day one further on. With
        // a Wednesday start satIndex is 3, so column 4 is day 5, a Monday.
        const int dayIndex = (compress && col > satIndex) ? col + 1 : col;
        const int dow = (firstDate.dayOfWeek() - 1 + dayIndex) % 7 + 1;
        // The shared column carries 67 where the others carry a weekday from 1 to 7, so code that
        // reads the value must handle it apart.
        L.weekdayOfHeader << ((compress && col == satIndex) ? 67 : dow);
    }
    for (int w = 0; w < L.weeks; ++w) {
        const int y1 = top + height * w / L.weeks, y2 = top + height * (w + 1) / L.weeks;
        L.weekHeaders << QRect(area.left(), y1, weekHeaderW, y2 - y1);
        for (int i = 0; i < 7; ++i) {
            const int col = colOf(i);
            const int x1 = left + width * col / nCols, x2 = left + width * (col + 1) / nCols;
            MonthCell c;
            c.date = firstDate.addDays(w * 7 + i);
            if (compress && (i == satIndex || i == satIndex + 1)) {
                const int mid = (y1 + y2) / 2;
                c.rect = i == satIndex ? QRect(x1, y1, x2 - x1, mid - y1) : QRect(x1, mid, x2 - x1, y2 - mid);
            } else {
                c.rect = QRect(x1, y1, x2 - x1, y2 - y1);
            }
            c.header = QRect(c.rect.left(), c.rect.top(), c.rect.width(), m.lineHeight);
            L.cells << c;
        }
    }
    // Each week is a group of its own, so an item that crosses weeks may get a different lane in
    // each.
    for (int w = 0; w < L.weeks; ++w) {
        QVector<int> dayCell(7);
        QList<QDate> days;
        QVector<bool> breakBefore(7, false);
        for (int i = 0; i < 7; ++i) {
            dayCell[i] = w * 7 + i;
            days << L.cells[w * 7 + i].date;
            // The stacked half cells do not line up with their neighbours, so a bar must stop at
            // each of them; the break at satIndex + 2 keeps Sunday's bar from running on into the
            // weekday after it.
            if (compress && (i == satIndex || i == satIndex + 1)) breakBefore[i] = true;
            if (compress && i == satIndex + 2) breakBefore[i] = true;
        }
        placeBars(dayCell, L.cells, L.cells, days, breakBefore, model, m, L.items);
    }
    setMoreMarks(L.cells, m);
    if (rightToLeft) {
        for (QRect& r : L.weekdayHeaders) mirror(r, area);
        for (QRect& r : L.weekHeaders) mirror(r, area);
        for (MonthCell& c : L.cells) {
            mirror(c.rect, area);
            mirror(c.header, area);
            mirror(c.more, area);
        }
        for (ItemBox& b : L.items) mirror(b.rect, area);
    }
    return L;
}

// The index is also week * 7 + day; a point on the weekday headers gives -1.
int MonthViewLayout::cellAt(const QPoint& p) const {
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].rect.contains(p)) return i;
    return -1;
}

// ---------------------------------------------------------------- week view

WeekViewLayout WeekViewLayout::compute(const QRect& area, const QDate& firstDate, const CalendarModel& model,
                                       const CalendarOptions& options, const LayoutMetrics& m, bool rightToLeft) {
    Q_UNUSED(options);
    WeekViewLayout L;
    L.area = area;
    // Three days go on the left, two on the right, and the last two share the lower right place.
    // The right column and the bottom row take the pixels left over by the division: a width of
    // 101 gives 50 and 51.
    const int colW = area.width() / 2;
    const int rowH = area.height() / 3;
    for (int i = 0; i < 7; ++i) {
        MonthCell c;
        c.date = firstDate.addDays(i);
        const int col = i < 3 ? 0 : 1;
        const int row = i < 3 ? i : qMin(2, i - 3);
        const int x = area.left() + col * colW;
        const int w = col == 0 ? colW : area.width() - colW;
        const int y = area.top() + row * rowH;
        const int h = row == 2 ? area.height() - 2 * rowH : rowH;
        if (i == 5) c.rect = QRect(x, y, w, h / 2);
        else if (i == 6) c.rect = QRect(x, y + h / 2, w, h - h / 2);
        else c.rect = QRect(x, y, w, h);
        c.header = QRect(c.rect.left(), c.rect.top(), c.rect.width(), m.lineHeight + 2);
        L.cells << c;
    }
    // Every cell stands alone: an item shows in each day it touches.
    for (int i = 0; i < 7; ++i) {
        QVector<int> dayCell{i};
        QList<QDate> days{L.cells[i].date};
        // With one day to a group, an item over several days gets a box in each cell, in a lane
        // chosen for that cell alone.
        QVector<bool> breakBefore{true};
        placeBars(dayCell, L.cells, L.cells, days, breakBefore, model, m, L.items);
    }
    setMoreMarks(L.cells, m);
    if (rightToLeft) {
        for (MonthCell& c : L.cells) {
            mirror(c.rect, area);
            mirror(c.header, area);
            mirror(c.more, area);
        }
        for (ItemBox& b : L.items) mirror(b.rect, area);
    }
    return L;
}

int WeekViewLayout::cellAt(const QPoint& p) const {
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i].rect.contains(p)) return i;
    return -1;
}

// ---------------------------------------------------------------- timeline

TimelineLayout TimelineLayout::compute(const QRect& area, const QList<QDate>& days, const CalendarModel& model,
                                       const LayoutMetrics& m, bool rightToLeft) {
    TimelineLayout L;
    L.area = area;
    if (days.isEmpty()) return L;
    L.days = QVector<QDate>(days.begin(), days.end());
    L.from = CalendarModel::dayStart(days.first());
    // The end is exclusive. Items are placed by elapsed time and headers by day index, so the two
    // agree only for days that follow one another.
    L.to = CalendarModel::dayStart(days.last().addDays(1));
    const int n = int(days.size());
    for (int i = 0; i < n; ++i) {
        const int x1 = area.left() + area.width() * i / n, x2 = area.left() + area.width() * (i + 1) / n;
        L.dayHeaders << QRect(x1, area.top(), x2 - x1, m.headerHeight);
    }
    L.rightToLeft = rightToLeft;
    const int scaleHeight = qMin(m.lineHeight + 2, qMax(0, area.height() - m.headerHeight));
    L.hourScale = QRect(area.left(), area.top() + m.headerHeight, area.width(), scaleHeight);
    const int bodyTop = L.hourScale.top() + scaleHeight;
    L.body = QRect(area.left(), bodyTop, area.width(), qMax(0, area.bottom() + 1 - bodyTop));
    const qint64 span = qMax<qint64>(1, L.from.secsTo(L.to));
    QVector<QDateTime> laneEnds;
    // A copy, so that sorting by start, which the lane search below relies on, leaves the model's
    // order alone.
    EventList items = model.items(0);
    std::stable_sort(items.begin(), items.end(),
                     [](const EventPtr& a, const EventPtr& b) { return a->startTime() < b->startTime(); });
    const int maxLanes = qMax(1, L.body.height() / qMax(1, m.barHeight + 2));
    // Short items get room for their text: at least almost half a day's width.
    const int minWidth = qMax(6, area.width() / n * 45 / 100);
    // The same minimum as time: seven days of 100 pixels give 45 pixels, and 604800 * 45 / 700 =
    // 38880 seconds. Lanes are tested by time, so a widened item also keeps its lane for longer
    // and the next one does not cover it.
    const qint64 minSecs = span * minWidth / qMax(1, area.width());
    for (const EventPtr& e : items) {
        const QDateTime s = qMax(e->startTime(), L.from);
        QDateTime t = e->endTime().isValid() ? qMin(e->endTime(), L.to) : s;
        if (s.secsTo(t) < minSecs) t = qMin(L.to, s.addSecs(minSecs));
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > s) ++lane;
        // An item with no lane within the body's height is left out. The loop goes on, since a
        // later item may find a lane that has ended by then.
        if (lane >= maxLanes) continue;
        if (lane == laneEnds.size()) laneEnds << t;
        else laneEnds[lane] = t;
        const int x1 = area.left() + int(area.width() * L.from.secsTo(s) / span);
        const int x2 = area.left() + int(area.width() * L.from.secsTo(t) / span);
        ItemBox box;
        box.event = e;
        box.rect = QRect(x1, L.body.top() + 4 + lane * (m.barHeight + 2), qMax(6, x2 - x1), m.barHeight);
        box.continuesBefore = e->startTime() < L.from;
        box.continuesAfter = e->endTime() > L.to;
        L.items << box;
    }
    // The hour scale and the body span the full width, so reflecting them would change nothing.
    if (rightToLeft) {
        for (QRect& r : L.dayHeaders) mirror(r, area);
        for (ItemBox& b : L.items) mirror(b.rect, area);
    }
    return L;
}

QDateTime TimelineLayout::timeAt(int x) const {
    if (!from.isValid() || area.width() <= 0) return QDateTime();
    const qint64 span = from.secsTo(to);
    const qint64 secs = span * qBound(0, x - area.left(), area.width()) / area.width();
    return from.addSecs(secs);
}

// Answers -1 for a time outside the days shown, with both ends counted as inside. The reflection
// uses the same sum as mirror, because from and to stay in left-to-right order.
int TimelineLayout::xOf(const QDateTime& t) const {
    if (!from.isValid() || !t.isValid() || t < from || t > to || area.width() <= 0) return -1;
    const qint64 span = qMax<qint64>(1, from.secsTo(to));
    const int x = area.left() + int(area.width() * from.secsTo(t) / span);
    return rightToLeft ? area.left() + area.right() - x : x;
}

// Takes the smallest step wide enough for a label: seven days on 700 pixels give about 4.2 pixels
// an hour, so a label of 30 does not fit in 6 hours (25) and takes 12 (50). Each step divides 24,
// so the pattern can repeat daily.
int TimelineLayout::hourStep(int labelWidth) const {
    if (days.isEmpty() || area.width() <= 0) return 24;
    const double perHour = double(area.width()) / (days.size() * 24.0);
    for (int step : {1, 2, 3, 4, 6, 12})
        if (perHour * step >= labelWidth) return step;
    return 24;
}

} // namespace calendarcontrol
