#include "platform/calendarcontrol/RecurrencePattern.h"
#include <QHash>
#include <atomic>
#include <mutex>
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/Recurrence.h"
#include <QHash>
#include <QStringList>
#include <libical/ical.h>

namespace calendarcontrol {

PatternPtr RecurrencePattern::create(int id) {
    PatternPtr p(new RecurrencePattern());
    p->m_id = id;
    return p;
}

PatternPtr RecurrencePattern::clone() const {
    PatternPtr c(new RecurrencePattern(*this));
    c->m_exceptions.clear();
    c->m_master.reset();
    for (const EventPtr& e : m_exceptions) c->addException(e->cloneEvent());
    return c;
}

void RecurrencePattern::setId(int id) {
    m_id = id;
    for (const EventPtr& e : m_exceptions) e->setRecurrencePatternId(id);
}

void RecurrencePattern::setMasterEvent(const EventPtr& master) {
    m_master = master;
    if (master && master->id() != 0) m_masterEventId = master->id();
}

// --- options words ---

int RecurrencePattern::optionsData1() const { return m_type; }

int RecurrencePattern::optionsData2() const {
    switch (m_type) {
    case RecurrenceDaily:
    case RecurrenceWeekly:
    case RecurrenceMonthly:
    case RecurrenceMonthNth: return m_interval;
    default: return 1;
    }
}

int RecurrencePattern::optionsData3() const {
    switch (m_type) {
    case RecurrenceDaily: return m_everyWorkDay ? 1 : 0;
    case RecurrenceMonthly:
    case RecurrenceYearly: return m_dayOfMonth;
    case RecurrenceMonthNth:
    case RecurrenceYearNth: return m_which;
    default: return 0;
    }
}

int RecurrencePattern::optionsData4() const {
    int mask = 0, month = 0;
    switch (m_type) {
    case RecurrenceWeekly:
    case RecurrenceMonthNth: mask = m_dayMask; break;
    case RecurrenceYearNth:
        mask = m_dayMask;
        month = m_month;
        break;
    case RecurrenceYearly: month = m_month; break;
    default: break;
    }
    return (mask & 0x7F) | ((month & 0x0F) << 8);
}

void RecurrencePattern::setOptionsData(int data1, int data2, int data3, int data4) {
    m_type = data1;
    const int mask = data4 & 0x7F;
    const int month = (data4 >> 8) & 0x0F;
    switch (m_type) {
    case RecurrenceDaily:
        m_interval = data2;
        m_everyWorkDay = data3 != 0;
        break;
    case RecurrenceWeekly:
        m_interval = data2;
        m_dayMask = mask;
        break;
    case RecurrenceMonthly:
        m_interval = data2;
        m_dayOfMonth = data3;
        break;
    case RecurrenceMonthNth:
        m_interval = data2;
        m_which = data3;
        m_dayMask = mask;
        break;
    case RecurrenceYearly:
        m_dayOfMonth = data3;
        m_month = month;
        break;
    case RecurrenceYearNth:
        m_which = data3;
        m_dayMask = mask;
        m_month = month;
        break;
    default: break;
    }
}

// --- exceptions ---

void RecurrencePattern::addException(const EventPtr& ev) {
    if (!ev) return;
    if (ev->recurrenceState() != RecurrenceException) ev->makeAsRException();
    // The pattern keeps its exceptions; they refer back to it weakly, so the series is freed.
    ev->m_pattern.reset();
    ev->m_patternWeak = weak_from_this();
    ev->m_master.reset();
    ev->m_patternId = m_id;
    for (int i = 0; i < m_exceptions.size(); ++i) {
        const EventPtr& old = m_exceptions[i];
        if (old == ev) return;
        if (old->exceptionStartOrig() == ev->exceptionStartOrig()) {
            m_exceptions[i] = ev;
            return;
        }
    }
    m_exceptions.append(ev);
}

bool RecurrencePattern::removeException(const EventPtr& ev) { return m_exceptions.removeOne(ev); }

void RecurrencePattern::removeAllExceptions() { m_exceptions.clear(); }

EventPtr RecurrencePattern::findException(const QDateTime& originalStart) const {
    for (const EventPtr& e : m_exceptions)
        if (e->exceptionStartOrig() == originalStart) return e;
    return nullptr;
}

void RecurrencePattern::markExceptionsStored() {
    m_storedExceptionIds.clear();
    for (const EventPtr& e : m_exceptions) addStoredExceptionId(e->id());
}

void RecurrencePattern::addStoredExceptionId(int id) {
    if (id > 0 && !m_storedExceptionIds.contains(id)) m_storedExceptionIds << id;
}

// --- expansion ---

namespace {

const char* const kDayCodes[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

QString byDay(int mask) {
    QStringList days;
    for (int i = 0; i < 7; ++i)
        if (mask & (1 << i)) days << QLatin1String(kDayCodes[i]);
    return days.join(QLatin1Char(','));
}

// BYMONTHDAY for a day that may lie beyond a month's length: the last of 28..day.
QString byMonthDay(int day) {
    if (day <= 28) return QStringLiteral("BYMONTHDAY=%1").arg(day);
    QStringList days;
    for (int d = 28; d <= day; ++d) days << QString::number(d);
    return QStringLiteral("BYMONTHDAY=%1;BYSETPOS=-1").arg(days.join(QLatin1Char(',')));
}

icaltimetype toIcal(const QDate& date, const QTime& time) {
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    t.is_date = 0;
    return t;
}

struct IterHolder {
    icalrecur_iterator* it = nullptr;
    ~IterHolder() {
        if (it) icalrecur_iterator_free(it);
    }
};

} // namespace

QString RecurrencePattern::ruleText() const {
    const int interval = qMax(1, m_interval);
    const QDate sd = m_startDate.isValid() ? m_startDate : QDate::currentDate();
    const int day = (m_dayOfMonth >= 1 && m_dayOfMonth <= 31) ? m_dayOfMonth : sd.day();
    const int month = (m_month >= 1 && m_month <= 12) ? m_month : sd.month();
    const int which = (m_which >= 1 && m_which <= 5) ? m_which : 1;
    const int setpos = which == WhichLast ? -1 : which;
    QString rule;
    switch (m_type) {
    case RecurrenceDaily:
        rule = m_everyWorkDay ? QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR")
                              : QStringLiteral("FREQ=DAILY;INTERVAL=%1").arg(interval);
        break;
    case RecurrenceMonthly: rule = QStringLiteral("FREQ=MONTHLY;INTERVAL=%1;%2").arg(interval).arg(byMonthDay(day)); break;
    case RecurrenceMonthNth: {
        const int mask = (m_dayMask & 0x7F) ? (m_dayMask & 0x7F) : DayMask::AnyDay;
        rule = QStringLiteral("FREQ=MONTHLY;INTERVAL=%1;BYDAY=%2;BYSETPOS=%3").arg(interval).arg(byDay(mask)).arg(setpos);
        break;
    }
    case RecurrenceYearly: {
        const int maxDay = QDate(2000, month, 1).daysInMonth(); // a leap year: 29 February exists
        rule = QStringLiteral("FREQ=YEARLY;BYMONTH=%1;%2").arg(month).arg(byMonthDay(qMin(day, maxDay)));
        break;
    }
    case RecurrenceYearNth: {
        const int mask = (m_dayMask & 0x7F) ? (m_dayMask & 0x7F) : DayMask::AnyDay;
        rule = QStringLiteral("FREQ=YEARLY;BYMONTH=%1;BYDAY=%2;BYSETPOS=%3").arg(month).arg(byDay(mask)).arg(setpos);
        break;
    }
    case RecurrenceWeekly:
    default: {
        const int mask = (m_dayMask & 0x7F) ? (m_dayMask & 0x7F) : DayMask::bitOf(sd.dayOfWeek());
        rule = QStringLiteral("FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2;WKST=MO").arg(interval).arg(byDay(mask));
        break;
    }
    }
    if (m_endMethod == EndByDate && m_endDate.isValid())
        rule += QStringLiteral(";UNTIL=%1T235959").arg(m_endDate.toString(QStringLiteral("yyyyMMdd")));
    return rule;
}

namespace {
std::atomic<qint64> g_expansions{0};
} // namespace

qint64 RecurrencePattern::expansions() { return g_expansions.load(); }

namespace {
// The expansions kept by rule, whichever object asked: the occurrences are a function of the rule's
// fields alone. Bounded: past the bound it starts again.
struct KeptExpansions {
    std::mutex lock;
    QHash<QByteArray, std::shared_ptr<const void>> byRule;
};
KeptExpansions& keptExpansions() {
    static KeptExpansions k;
    return k;
}
QByteArray ruleBytes(const std::vector<qint64>& key) {
    return QByteArray(reinterpret_cast<const char*>(key.data()), qsizetype(key.size() * sizeof(qint64)));
}
} // namespace

std::shared_ptr<const RecurrencePattern::Expanded> RecurrencePattern::keptExpansion(const std::vector<qint64>& key) {
    KeptExpansions& k = keptExpansions();
    std::lock_guard<std::mutex> g(k.lock);
    return std::static_pointer_cast<const Expanded>(k.byRule.value(ruleBytes(key)));
}

void RecurrencePattern::keepExpansion(const std::shared_ptr<const Expanded>& e) {
    constexpr qsizetype kBound = 20000;
    KeptExpansions& k = keptExpansions();
    std::lock_guard<std::mutex> g(k.lock);
    if (k.byRule.size() >= kBound) k.byRule.clear();
    k.byRule.insert(ruleBytes(e->key), e);
}

QList<QDateTime> RecurrencePattern::occurrenceStarts(const QDateTime& from, const QDateTime& to, int limit) const {
    QList<QDateTime> out;
    walk(from, to, limit, [&](const QDate& day, const QTime& time, qint64) {
        // An occurrence in the hour a spring-forward change skips shows at the first valid time
        // after the gap; it is still one of the series' occurrences.
        out << localFromWallClock(day, time);
    });
    return out;
}

QSet<QDate> RecurrencePattern::daysWithOccurrences(const QDate& first, const QDate& last) const {
    QSet<QDate> out;
    if (!first.isValid() || !last.isValid() || last < first) return out;
    const qint64 durSecs = qint64(qMax(0, m_duration)) * 60;
    // A day holds an occurrence that overlaps it as the occurrence itself is read over that one
    // day: one with a length that runs into it, one without whose start lies in it.
    walk(QDateTime(first, QTime(0, 0)), QDateTime(last.addDays(1), QTime(0, 0)), 100000,
         [&](const QDate& day, const QTime&, qint64 s) {
             for (QDate d = qMax(first, day); d <= last; d = d.addDays(1)) {
                 const qint64 f = wallSecs(d), t = f + 86400;
                 if (s >= t) break;
                 if (!(durSecs > 0 ? s + durSecs > f : s >= f)) break;
                 out.insert(d);
             }
         });
    return out;
}

std::vector<qint64> RecurrencePattern::ruleKey() const {
    return {m_startTime.isValid() ? m_startTime.msecsSinceStartOfDay() : -1,
            m_duration,
            m_startDate.isValid() ? m_startDate.toJulianDay() : -1,
            m_endMethod,
            m_endDate.isValid() ? m_endDate.toJulianDay() : -1,
            m_occurrences,
            m_type,
            m_everyWorkDay ? 1 : 0,
            m_interval,
            m_dayMask,
            m_dayOfMonth,
            m_which,
            m_month};
}

void RecurrencePattern::walk(const QDateTime& from, const QDateTime& to, int limit,
                             const std::function<void(const QDate&, const QTime&, qint64)>& take) const {
    // Everything is compared as wall-clock readings: a range may begin or end at a local midnight
    // that a daylight-saving change skips, and an occurrence may fall in the skipped hour; neither
    // is a valid QDateTime, yet both name their day and time.
    if (!m_startDate.isValid() || !hasWallClock(to) || limit <= 0) return;
    if (m_endMethod == EndByDate && m_endDate.isValid() && m_endDate < m_startDate) return;
    const QTime startTime = m_startTime.isValid() ? m_startTime : QTime(0, 0);
    const qint64 startW = wallSecs(m_startDate) + startTime.msecsSinceStartOfDay() / 1000;
    const qint64 durSecs = qint64(qMax(0, m_duration)) * 60;
    const bool hasFrom = hasWallClock(from);
    const qint64 fromW = wallSecs(from), toW = wallSecs(to);
    if (toW <= startW) return;

    // A range of days or weeks (what the views, the date picker and the reminders ask for) is
    // answered from the occurrences kept for a range around it: every occurrence that overlaps the
    // range asked for overlaps the kept one, in the same order, so the answer is the same.
    constexpr qint64 kMargin = 42 * 86400, kLongest = 400 * 86400;
    const bool keepable = hasFrom && toW > fromW && toW - fromW <= kLongest;
    if (keepable) {
        const std::vector<qint64> key = ruleKey();
        const auto covers = [&](const std::shared_ptr<const Expanded>& x) {
            return x && x->key == key && fromW >= x->fromW && toW <= x->toW;
        };
        // A series read again from the store (every read of the calendar makes its objects anew)
        // finds what the same rule gave before.
        if (!covers(m_expanded)) m_expanded = keptExpansion(key);
        if (!covers(m_expanded)) {
            auto fresh = std::make_shared<Expanded>();
            fresh->key = key;
            fresh->fromW = fromW - kMargin;
            fresh->toW = toW + kMargin;
            bool whole = true;
            expand(
                fresh->fromW, fresh->toW, true, startW, startTime, durSecs,
                [&](const QDate& d, const QTime& t, qint64 s) {
                    fresh->occurrences.push_back({d, t, s});
                    return true;
                },
                &whole);
            if (!whole) {
                m_expanded.reset();
                expand(fromW, toW, true, startW, startTime, durSecs,
                       [&, taken = 0](const QDate& d, const QTime& t, qint64 s) mutable {
                           take(d, t, s);
                           return ++taken < limit;
                       });
                return;
            }
            m_expanded = std::move(fresh);
            keepExpansion(m_expanded);
        }
        int taken = 0;
        for (const Occurrence& o : m_expanded->occurrences) {
            if (o.wall >= toW) break;
            if (durSecs > 0 ? o.wall + durSecs > fromW : o.wall >= fromW) {
                take(o.day, o.time, o.wall);
                if (++taken >= limit) break;
            }
        }
        return;
    }
    expand(fromW, toW, hasFrom, startW, startTime, durSecs,
           [&, taken = 0](const QDate& d, const QTime& t, qint64 s) mutable {
               take(d, t, s);
               return ++taken < limit;
           });
}

void RecurrencePattern::expand(qint64 fromW, qint64 toW, bool hasFrom, qint64 startW, const QTime& startTime, qint64 durSecs,
                               const std::function<bool(const QDate&, const QTime&, qint64)>& take, bool* whole) const {
    ++g_expansions;

    const QByteArray rule = ruleText().toLatin1();
    icalrecurrencetype r = icalrecurrencetype_from_string(rule.constData());
    if (r.freq == ICAL_NO_RECURRENCE) return;
    // Weeks are counted from Monday whatever the mask. libical counts the weeks of a rule on
    // Sunday alone from Sunday when the series starts on another weekday, so such a rule is
    // iterated from its first Sunday (the last day of the start's week), which is its first
    // occurrence anyway.
    QDate iterDate = m_startDate;
    if (m_type == RecurrenceWeekly) {
        const int mask = (m_dayMask & 0x7F) ? (m_dayMask & 0x7F) : DayMask::bitOf(m_startDate.dayOfWeek());
        if (mask == DayMask::Sunday) iterDate = m_startDate.addDays(7 - m_startDate.dayOfWeek());
    }
    IterHolder h;
    h.it = icalrecur_iterator_new(r, toIcal(iterDate, startTime));
    if (!h.it) return;

    const bool counted = m_endMethod == EndAfterOccurrences;
    const int count = qMax(1, m_occurrences);
    // Without a count the iteration can start near the range: occurrences before it do not matter.
    if (!counted && hasFrom) {
        const qint64 seek = fromW - durSecs - 86400;
        if (seek > startW) {
            const QDate seekDay = QDate::fromJulianDay(seek / 86400);
            if (seekDay > iterDate) icalrecur_iterator_set_start(h.it, toIcal(seekDay, QTime(0, 0)));
        }
    }
    int n = 0;
    // A safety bound: no rule the editor can make needs more steps than this for one range.
    int steps = 0;
    for (; steps < 2000000; ++steps) {
        const icaltimetype t = icalrecur_iterator_next(h.it);
        if (icaltime_is_null_time(t)) break;
        const QDate day(t.year, t.month, t.day);
        const QTime time(t.hour, t.minute, t.second);
        const qint64 s = wallSecs(day) + time.msecsSinceStartOfDay() / 1000;
        if (s < startW) continue;
        ++n;
        if (s >= toW) break;
        const qint64 e = s + durSecs;
        const bool overlaps = !hasFrom || (durSecs > 0 ? e > fromW : s >= fromW);
        if (overlaps && !take(day, time, s)) break;
        if (counted && n >= count) break;
    }
    if (whole) *whole = steps < 2000000;
}

QDateTime RecurrencePattern::firstOccurrenceStart() const {
    const QList<QDateTime> l = occurrenceStarts(QDateTime(), seriesNoEnd(), 1);
    return l.isEmpty() ? QDateTime() : l.first();
}

QDateTime RecurrencePattern::lastOccurrenceStart() const {
    if (m_endMethod == EndAfterOccurrences) {
        const QList<QDateTime> l = occurrenceStarts(QDateTime(), seriesNoEnd(), qMax(1, m_occurrences));
        return l.isEmpty() ? QDateTime() : l.last();
    }
    if (m_endMethod == EndByDate && m_endDate.isValid()) {
        // Walk back from the end date to the last occurrence (at most one interval of the rule).
        const QDateTime end(m_endDate.addDays(1), QTime(0, 0));
        for (int years = 1; years <= 64; years *= 2) {
            const QDateTime from(m_endDate.addYears(-years), QTime(0, 0));
            const QList<QDateTime> l = occurrenceStarts(from, end);
            if (!l.isEmpty()) return l.last();
        }
        return QDateTime();
    }
    return QDateTime();
}

QDateTime RecurrencePattern::seriesStart() const {
    if (!m_startDate.isValid()) return QDateTime();
    const QDateTime first = firstOccurrenceStart();
    return first.isValid() ? first : localFromWallClock(m_startDate, m_startTime);
}

QDateTime RecurrencePattern::seriesEnd() const {
    if (!m_startDate.isValid()) return QDateTime();
    if (m_endMethod == EndAfterOccurrences || m_endMethod == EndByDate) {
        const QDateTime last = lastOccurrenceStart();
        if (last.isValid()) return last.addSecs(qint64(qMax(0, m_duration)) * 60);
        const QDateTime s = seriesStart();
        return s.addSecs(qint64(qMax(0, m_duration)) * 60);
    }
    return seriesNoEnd();
}

QDateTime RecurrencePattern::seriesNoEnd() { return QDateTime(QDate(4501, 1, 1), QTime(0, 0)); }

} // namespace calendarcontrol
