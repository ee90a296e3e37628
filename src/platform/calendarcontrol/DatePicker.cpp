#include "platform/calendarcontrol/DatePicker.h"
#include "base/Operacion.h"
#include "platform/calendarcontrol/CalendarControl.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QHash>
#include <QScopedValueRollback>
#include <QTextCharFormat>
#include <bit>
#include <vector>

namespace calendarcontrol {

DatePicker::DatePicker(QWidget* parent) : QCalendarWidget(parent) {
    setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    setFirstDayOfWeek(Qt::Monday);
    connect(this, &QCalendarWidget::clicked, this, &DatePicker::onDateChosen);
    connect(this, &QCalendarWidget::activated, this, &DatePicker::onDateChosen);
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int, int) {
        if (!m_deferRefresh) refreshFormats();
    });
}

void DatePicker::attachToCalendar(CalendarControl* calendar) {
    if (m_calendar) disconnect(m_calendar, nullptr, this, nullptr);
    m_calendar = calendar;
    if (!calendar) return;
    connect(calendar, &CalendarControl::viewChanged, this, &DatePicker::onCalendarChanged);
    // After a change the busy days are read again once, when the burst of changes is over.
    connect(calendar->dataProvider(), &DataProvider::dataChanged, this, [this] {
        if (m_refreshQueued) return;
        m_refreshQueued = true;
        base::Operacion::AlTerminar(
            [this] {
                m_refreshQueued = false;
                refreshFormats();
            },
            this);
    });
    onCalendarChanged();
}

void DatePicker::redrawControl() { refreshFormats(); }

void DatePicker::onCalendarChanged() {
    if (!m_calendar) return;
    const int fdw = m_calendar->options().firstDayOfTheWeek;
    setFirstDayOfWeek(Qt::DayOfWeek(fdw == 1 ? 7 : qBound(1, fdw - 1, 6)));
    const QList<QDate> days = m_calendar->activeView().days();
    if (!days.isEmpty() && !m_syncing) {
        const QScopedValueRollback<bool> once(m_deferRefresh, true);
        const QDate mid = days.at(days.size() / 2);
        if (mid.year() != yearShown() || mid.month() != monthShown()) setCurrentPage(mid.year(), mid.month());
        const QSignalBlocker block(this);
        setSelectedDate(m_calendar->activeView().selection().isValid() &&
                                days.contains(m_calendar->activeView().selection().begin.date())
                            ? m_calendar->activeView().selection().begin.date()
                            : days.first());
    }
    if (!m_deferRefresh) refreshFormats();
}

void DatePicker::onDateChosen(const QDate& d) {
    if (!m_calendar || !d.isValid()) return;
    m_syncing = true;
    {
        const QScopedValueRollback<bool> once(m_deferRefresh, true);
        m_calendar->activeView().showDay(d, true);
    }
    m_syncing = false;
    refreshFormats();
}

void DatePicker::refreshFormats() {
    // Clear the previous marks, then bold the busy days of the page and shade the shown days.
    for (const QDate& d : m_shown) setDateTextFormat(d, QTextCharFormat());
    for (const QDate& d : m_busy) setDateTextFormat(d, QTextCharFormat());
    m_busy.clear();
    m_shown.clear();
    if (!m_calendar) return;
    const QDate first(yearShown(), monthShown(), 1);
    DataProvider* data = m_calendar->dataProvider();
    if (data->isOpen()) {
        const QDate from = first.addDays(-7), to = first.addDays(first.daysInMonth() + 7);
        // A day with an entry is busy; so is a day a series is listed on that one of its
        // occurrences touches. Each series is expanded once over the whole page, not once a day.
        // The days a series is listed on, one bit a day of the page (at most 45 days): a page holds
        // a thousand series or more, each listed on most of its days.
        // The same master comes back on each of its days: it is looked up by itself first.
        std::vector<std::pair<PatternPtr, quint64>> series;
        QHash<const RecurrencePattern*, size_t> index;
        QHash<const CalendarEvent*, size_t> byMaster;
        const auto listed = [&](const EventPtr& e, const QDate& d) {
            auto m = byMaster.constFind(e.get());
            if (m == byMaster.constEnd()) {
                const PatternPtr p = e->recurrencePattern();
                if (!p) return;
                auto it = index.constFind(p.get());
                if (it == index.constEnd()) {
                    it = index.insert(p.get(), series.size());
                    series.push_back({p, 0});
                }
                m = byMaster.insert(e.get(), *it);
            }
            series[*m].second |= quint64(1) << from.daysTo(d);
        };
        // The provider tells the days of the ordinary entries without the entries themselves (the
        // page may hold tens of thousands); the series come whole. A day is read only where the
        // provider cannot tell, or is read already for the views.
        QSet<QDate> days;
        EventList masters;
        bool allCached = true;
        for (QDate d = from; d < to && allCached; d = d.addDays(1)) allCached = data->isDayCached(d);
        if (!allCached && data->busyDays(from, to.addDays(-1), days, masters)) {
            m_busy = days;
            for (const EventPtr& e : masters) {
                const QDate a = qMax(from, e->startTime().date()), b = qMin(to.addDays(-1), e->endTime().date());
                for (QDate d = a; d <= b; d = d.addDays(1)) listed(e, d);
            }
        } else {
            data->prefetchDays(from, to.addDays(-1));
            for (QDate d = from; d < to; d = d.addDays(1)) {
                for (const EventPtr& e : data->retrieveDayEvents(d)) {
                    if (e->recurrenceState() != RecurrenceMaster) m_busy.insert(d);
                    else listed(e, d);
                }
            }
        }
        quint64 busy = 0;
        for (const QDate& d : std::as_const(m_busy))
            if (d >= from && d < to) busy |= quint64(1) << from.daysTo(d);
        for (const auto& [p, dias] : series) {
            if ((dias & ~busy) == 0) continue;
            const QDate a = from.addDays(std::countr_zero(dias)), b = from.addDays(63 - std::countl_zero(dias));
            for (const QDate& d : p->daysWithOccurrences(a, b)) {
                const qint64 n = from.daysTo(d);
                if (n >= 0 && n < 64 && (dias >> n & 1) && !(busy >> n & 1)) {
                    busy |= quint64(1) << n;
                    m_busy.insert(d);
                }
            }
        }
    }
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QDate& d : m_busy) setDateTextFormat(d, bold);
    if (data->isOpen()) emit formatsRefreshed();
    const QColor shade = m_calendar->theme().headerBottom;
    for (const QDate& d : m_calendar->activeView().days()) {
        QTextCharFormat f = dateTextFormat(d);
        f.setBackground(shade);
        setDateTextFormat(d, f);
        m_shown << d;
    }
}

} // namespace calendarcontrol
