#include "platform/calendarcontrol/Reminders.h"
#include "base/Operacion.h"
#include "platform/calendarcontrol/CalendarEvent.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "platform/calendarcontrol/Recurrence.h"
#include "platform/calendarcontrol/RecurrencePattern.h"
#include "base/Clock.h"
#include <algorithm>

namespace calendarcontrol {

const QString RemindersManager::kDismissedUntilProperty = QStringLiteral("ReminderDismissedUntil");

// A listed reminder whose appointment is deleted (here or on another workstation), or whose
// appointment's reminder is turned off, leaves the list at the next check (a change of the store
// checks at once), told with the notification 5 (or with the 3 of the reminders that fell due in
// the same check).

QDateTime Reminder::startTime() const { return m_event ? m_event->startTime() : QDateTime(); }

void Reminder::snooze(int minutes) {
    if (m_owner) m_owner->snooze(m_owner->find(this), minutes);
}

void Reminder::dismiss() {
    if (m_owner) m_owner->dismiss(m_owner->find(this));
}

namespace {

// Whether the store no longer has the appointment of a listed reminder (read again now): an
// ordinary event (or exception) gone, or a series gone or without that occurrence; or has it with
// its reminder turned off. A store that could not be read says nothing of it: the reminder stays.
bool appointmentGone(DataProvider* provider, const ReminderPtr& r) {
    const EventPtr e = r->event();
    if (!e || !provider) return false;
    const int state = e->recurrenceState();
    if (state != RecurrenceOccurrence && state != RecurrenceException) {
        if (e->id() == 0) return false;
        const EventPtr stored = provider->getEvent(e->id());
        if (stored) return !stored->isReminder();
        return !provider->lastReadFailed();
    }
    const EventPtr held = e->masterEvent();
    const int masterId = held ? held->id() : 0;
    if (masterId == 0) return false;
    const EventPtr master = provider->getStoredEvent(masterId);
    if (!master) return !provider->lastReadFailed();
    if (master->recurrenceState() != RecurrenceMaster || !master->recurrencePattern()) return true;
    // The occurrence is still in its series (moved or not) unless it was deleted from it.
    const QDateTime orig = e->exceptionStartOrig();
    for (const EventPtr& o : expandSeries(master, orig.addDays(-1), orig.addDays(2)))
        if (o->itemKey() == r->key()) return !o->isReminder();
    if (const EventPtr x = master->recurrencePattern()->findException(orig)) return x->isExceptionDeleted();
    return true;
}

} // namespace

RemindersManager::RemindersManager(DataProvider* provider, QObject* parent) : QObject(parent), m_provider(provider) {
    m_timer.setInterval(30000);
    connect(&m_timer, &base::Reloj::timeout, this, [this] { check(); });
    // A change of the appointments (or a provider just opened) is looked at without waiting for
    // the next interval.
    if (provider)
        connect(provider, &DataProvider::dataChanged, this, [this] {
            if (!m_enabled) {
                m_provider->takeWrittenIds(); // a later start reads every reminder due anyway
                return;
            }
            if (m_checkQueued) return;
            m_checkQueued = true;
            base::Operacion::AlTerminar(
                [this] {
                    m_checkQueued = false;
                    look(base::Clock::workstationNow(), false);
                },
                this);
        });
}

void RemindersManager::setEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    m_lastLook = QDateTime(); // the list starts (or ends) empty: a new start reads every reminder due
    if (on) {
        m_timer.start();
        emit reminders(RemindersMonitoringStarted, nullptr);
        check();
    } else {
        m_timer.stop();
        m_active.clear();
        m_byKey.clear();
        m_ofSeries.clear();
        emit reminders(RemindersMonitoringStopped, nullptr);
    }
}

void RemindersManager::check() { check(base::Clock::workstationNow()); }

void RemindersManager::check(const QDateTime& now) { look(now, true); }

void RemindersManager::look(const QDateTime& now, bool listed) {
    if (!m_enabled || !m_provider) return;
    const QDateTime oldest = now.addSecs(-qint64(lookBackMinutes) * 60);
    QList<ReminderPtr> fresh;
    // The keys of the reminders this pass adds (those listed are in m_byKey, kept with the list:
    // thousands listed are not hashed again at every check).
    QSet<QString> added;
    const QHash<QString, ReminderPtr>& activeByKey = m_byKey;

    // The appointments of the listed reminders that this pass read: one not read may be gone. Of
    // those read, the ones whose reminder is off now.
    QSet<QString> seen, off;
    // Listed reminders whose appointment now starts at another time: put in their new place once
    // this pass has read them (the list is kept by start).
    QList<ReminderPtr> moved;
    QSet<const Reminder*> movedSet;
    const auto takeEvent = [&](const ReminderPtr& r, const EventPtr& e) {
        r->m_event = e;
        if (e->startTime() != r->m_placedStart && !movedSet.contains(r.get())) {
            movedSet.insert(r.get());
            moved << r;
        }
    };
    auto consider = [&](const EventPtr& e, const QDateTime& dismissedUntil) {
        const QString key = e->itemKey();
        seen.insert(key);
        const QDateTime start = e->startTime();
        const QDateTime due = start.addSecs(-qint64(e->reminderMinutesBeforeStart()) * 60);
        // A reminder already in the list takes the appointment as it is stored now, so that the
        // window shows it and opens it as the user last saved it.
        if (const ReminderPtr r = activeByKey.value(key)) {
            if (!e->isReminder()) off.insert(key); // turned off since it fell due
            takeEvent(r, e);
            r->m_due = due;
            r->m_minutes = e->reminderMinutesBeforeStart();
            return;
        }
        if (!e->isReminder()) return;
        if (!start.isValid() || start < oldest) return;
        if (due > now) return;
        if (activeByKey.contains(key) || added.contains(key)) return;
        // A dismissal held only in memory covers the reminder as it was dismissed; one set again
        // for another time reminds at that time.
        if (auto d = m_dismissed.constFind(key); d != m_dismissed.constEnd()) {
            if (*d == due) return;
            m_dismissed.erase(d);
        }
        if (dismissedUntil.isValid() && e->exceptionStartOrig().isValid() && e->exceptionStartOrig() <= dismissedUntil)
            return;
        auto sn = m_snoozedUntil.constFind(key);
        if (sn != m_snoozedUntil.constEnd() && *sn > now) return;
        m_snoozedUntil.remove(key);
        ReminderPtr r = std::make_shared<Reminder>();
        r->m_owner = this;
        r->m_event = e;
        r->m_key = key;
        r->m_due = due;
        r->m_minutes = e->reminderMinutesBeforeStart();
        fresh << r;
        added.insert(key);
    };

    // On the timer (and at the first look, after an opening of another store or agenda, or with the
    // clock set back) every reminder due is read, as the whole request reads them: another
    // workstation may have added, moved or changed any appointment. A check after a change made
    // here reads, of ordinary appointments, only those whose reminder time lies after the last
    // look, and those written here since; whatever another workstation did meanwhile waits for the
    // timer's check, as it always did. Ordinary appointments are found by their start (a reminder
    // is never set more than `lookAheadDays` ahead, and one whose start is past the look-back
    // reminds no more), series as the whole request reads them. A provider that cannot read so
    // answers the whole request, and every listed reminder is judged by it.
    const QDateTime dueBy = now.addSecs(qint64(periodMinutes) * 60);
    const bool fromScratch = !m_lastLook.isValid() || m_lastOpen != m_provider->openCount() || now < m_lastLook;
    const bool whole = listed || fromScratch;
    const QSet<int> written = m_provider->takeWrittenIds();
    bool bounded = false;
    EventList read = m_provider->upcomingEventsBetween(whole ? oldest : qMax(oldest, m_lastLook),
                                                       dueBy.addDays(lookAheadDays), whole ? QDateTime() : m_lastLook,
                                                       dueBy, bounded);
    const bool readFailed = bounded && m_provider->lastReadFailed();
    // The ordinary appointments read again by number: the listed ones the read did not bring (on the
    // timer), those of the snoozes that are over, and those written here since the last look. One of
    // these not read may be gone; a listed one not asked for is left as it is.
    QSet<int> asked;
    if (!bounded) {
        read = m_provider->upcomingEvents(now, periodMinutes);
    } else {
        QSet<int> have;
        for (const EventPtr& e : read) have.insert(e->id());
        asked = written;
        if (listed)
            for (const ReminderPtr& r : m_active)
                if (r->m_event && r->m_event->recurrenceState() == RecurrenceNotRecurring && r->m_event->id() != 0)
                    asked.insert(r->m_event->id());
        for (auto it = m_snoozedIds.begin(); it != m_snoozedIds.end();) {
            if (m_snoozedUntil.value(it.key()) <= now) {
                asked.insert(it.value());
                it = m_snoozedIds.erase(it);
            } else {
                ++it;
            }
        }
        QList<int> ids;
        for (int id : asked)
            if (!have.contains(id)) ids << id;
        std::sort(ids.begin(), ids.end());
        for (const EventPtr& e : m_provider->readEvents(ids))
            if (e->recurrenceState() == RecurrenceNotRecurring || e->recurrenceState() == RecurrenceMaster) read << e;
    }
    if (!readFailed) {
        m_lastLook = now;
        m_lastOpen = m_provider->openCount();
    }

    QSet<int> mastersDone;
    for (const EventPtr& e : read) {
        if (e->recurrenceState() == RecurrenceMaster && e->id() != 0) {
            if (mastersDone.contains(e->id())) continue;
            mastersDone.insert(e->id());
        }
        if (e->recurrenceState() == RecurrenceMaster) {
            const QDateTime until = e->customProperties().property(kDismissedUntilProperty).toDateTime();
            // Of a series only the latest due occurrence reminds: it supersedes the earlier ones.
            EventPtr latest;
            for (const EventPtr& o : expandSeries(e, oldest, now.addDays(lookAheadDays))) {
                if (const ReminderPtr r = activeByKey.value(o->itemKey())) {
                    // A listed occurrence the series still has (superseded or not) stays listed.
                    seen.insert(o->itemKey());
                    if (!o->isReminder()) off.insert(o->itemKey());
                    takeEvent(r, o);
                }
                if (!o->isReminder()) continue;
                const QDateTime due = o->startTime().addSecs(-qint64(o->reminderMinutesBeforeStart()) * 60);
                if (due <= now && (!latest || o->startTime() > latest->startTime())) latest = o;
            }
            if (latest) consider(latest, until);
        } else {
            consider(e, QDateTime());
        }
    }
    if (moved.size() * 16 <= m_active.size()) {
        for (const ReminderPtr& r : std::as_const(moved)) m_active.removeAt(position(r));
        for (const ReminderPtr& r : std::as_const(moved)) place(r);
    } else {
        // Many moved (another workstation's change of many, read on the timer): one sort of the list.
        for (const ReminderPtr& r : std::as_const(moved)) {
            r->m_placedStart = r->startTime();
            r->m_seq = ++m_placed;
        }
        std::sort(m_active.begin(), m_active.end(), placedBefore);
    }
    // A listed reminder whose appointment the store no longer has (deleted here or on another
    // workstation, an occurrence deleted from its series), or no longer has with its reminder on,
    // leaves the list, and the page hears it.
    ReminderPtr gone;
    // Read in this pass: every listed reminder when the whole request was read; else an occurrence
    // (its series is read at every check) and an appointment asked for by number.
    const auto judged = [&](const ReminderPtr& r) {
        if (!bounded) return true;
        const EventPtr e = r->m_event;
        return !e || e->recurrenceState() != RecurrenceNotRecurring || asked.contains(e->id());
    };
    // The timer's check judges every listed reminder (it asked for each); the check after a change
    // made here only those it read, asked for or found off, and the series' occurrences: thousands
    // listed are not walked for one write. In the list's order either way.
    QList<ReminderPtr> candidates;
    if (!bounded || listed) {
        candidates = m_active;
    } else {
        QSet<const Reminder*> taken;
        const auto take = [&](const ReminderPtr& r) {
            if (r && !taken.contains(r.get())) {
                taken.insert(r.get());
                candidates << r;
            }
        };
        for (const QString& key : std::as_const(off)) take(m_byKey.value(key));
        for (int id : std::as_const(asked)) take(m_byKey.value(QString::number(id)));
        for (const ReminderPtr& r : std::as_const(m_ofSeries)) take(r);
        std::sort(candidates.begin(), candidates.end(), placedBefore);
    }
    m_judged = int(candidates.size());
    for (const ReminderPtr& r : std::as_const(candidates))
        if (off.contains(r->m_key) || (judged(r) && !seen.contains(r->m_key) && appointmentGone(m_provider, r))) {
            unlist(r);
            m_snoozedUntil.remove(r->m_key);
            m_dismissed.remove(r->m_key);
            gone = r;
        }
    if (gone && fresh.isEmpty()) emit reminders(ReminderDismissed, gone);
    if (fresh.isEmpty()) return;
    // Each new reminder after those that start with it (those listed before, the new ones by due
    // time): a list of thousands is not sorted again for a few.
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const ReminderPtr& a, const ReminderPtr& b) { return a->m_due < b->m_due; });
    if (fresh.size() * 16 <= m_active.size()) {
        for (const ReminderPtr& r : std::as_const(fresh)) place(r);
    } else {
        // Many at once (the orders' reminders falling due): one sort of the list.
        for (const ReminderPtr& r : std::as_const(fresh)) {
            r->m_placedStart = r->startTime();
            r->m_seq = ++m_placed;
            m_active << r;
            m_byKey.insert(r->m_key, r);
            if (r->m_key.startsWith(QLatin1Char('p'))) m_ofSeries.insert(r->m_key, r);
        }
        std::sort(m_active.begin(), m_active.end(), placedBefore);
    }
    emit reminders(RemindersFire, fresh.first());
}

void RemindersManager::snooze(const ReminderPtr& r, int minutes) {
    if (!r || m_byKey.value(r->m_key) != r) return;
    // A postponement of nothing would bring the reminder straight back at every check.
    minutes = qMax(1, minutes);
    unlist(r);
    m_snoozedUntil.insert(r->m_key, base::Clock::workstationNow().addSecs(qint64(minutes) * 60));
    if (r->m_event && r->m_event->recurrenceState() == RecurrenceNotRecurring && r->m_event->id() != 0)
        m_snoozedIds.insert(r->m_key, r->m_event->id());
    emit reminders(ReminderSnoozed, r);
}

void RemindersManager::dismissQuietly(const ReminderPtr& r) {
    unlist(r);
    m_dismissed.insert(r->m_key, r->m_due);
    m_snoozedUntil.remove(r->m_key);
    const EventPtr e = r->m_event;
    if (!e || !m_provider || !persistDismissals) return;
    // Once the store holds the dismissal (the reminder flag off, or the series' mark), the store
    // alone says whether the reminder is on: a reminder the user sets again fires at its time.
    auto guardado = [&](bool ok) {
        if (ok) m_dismissed.remove(r->m_key);
    };
    // The reminder holds the appointment as it was read when it fell due; it may have been
    // changed since (in the editor, by a drag, on another workstation). Only the reminder is
    // written, over the appointment as it is stored now; one that is gone is left alone.
    m_provider->invalidate();
    if (e->recurrenceState() == RecurrenceOccurrence) {
        const EventPtr held = e->masterEvent();
        const EventPtr master = held && held->id() != 0 ? m_provider->getEvent(held->id()) : nullptr;
        if (!master || master->recurrenceState() != RecurrenceMaster) return;
        const QDateTime old = master->customProperties().property(kDismissedUntilProperty).toDateTime();
        if (!old.isValid() || old < e->exceptionStartOrig())
            master->customProperties().setProperty(kDismissedUntilProperty, e->exceptionStartOrig());
        guardado(m_provider->changeEvent(master));
    } else {
        const EventPtr stored = e->id() != 0 ? m_provider->getEvent(e->id()) : nullptr;
        if (!stored) return;
        stored->setReminder(false);
        guardado(m_provider->changeEvent(stored));
    }
}

void RemindersManager::dismiss(const ReminderPtr& r) {
    if (!r || m_byKey.value(r->m_key) != r) return;
    dismissQuietly(r);
    emit reminders(ReminderDismissed, r);
}

void RemindersManager::dismissAll() {
    if (m_active.isEmpty()) return;
    const QList<ReminderPtr> all = m_active;
    for (const ReminderPtr& r : all) dismissQuietly(r);
    emit reminders(RemindersDismissedAll, nullptr);
}

bool RemindersManager::placedBefore(const ReminderPtr& a, const ReminderPtr& b) {
    return a->m_placedStart != b->m_placedStart ? a->m_placedStart < b->m_placedStart : a->m_seq < b->m_seq;
}

qsizetype RemindersManager::position(const ReminderPtr& r) const {
    const auto it = std::lower_bound(m_active.cbegin(), m_active.cend(), r, placedBefore);
    if (it != m_active.cend() && *it == r) return it - m_active.cbegin();
    return m_active.indexOf(r); // not where its start puts it (never expected): looked for
}

void RemindersManager::place(const ReminderPtr& r) {
    r->m_placedStart = r->startTime();
    r->m_seq = ++m_placed;
    const auto it = std::upper_bound(m_active.cbegin(), m_active.cend(), r, placedBefore);
    m_active.insert(it - m_active.cbegin(), r);
    m_byKey.insert(r->m_key, r);
    if (r->m_key.startsWith(QLatin1Char('p'))) m_ofSeries.insert(r->m_key, r);
}

void RemindersManager::unlist(const ReminderPtr& r) {
    const qsizetype i = position(r);
    if (i >= 0) m_active.removeAt(i);
    m_byKey.remove(r->m_key);
    m_ofSeries.remove(r->m_key);
}

ReminderPtr RemindersManager::find(Reminder* raw) const {
    const ReminderPtr r = raw ? m_byKey.value(raw->m_key) : nullptr;
    return r && r.get() == raw ? r : nullptr;
}

} // namespace calendarcontrol
