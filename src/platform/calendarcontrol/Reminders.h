#pragma once
// The control's reminders: which reminders are due, the list the page's reminders window shows,
// and snooze and dismiss. The control asks its data provider for upcoming events at intervals,
// expands the series among them, and raises a notification with the action codes of
// ReminderAction: 3 when reminders fall due (each is raised once), 4 after a snooze, 5 after a
// dismiss, 6 after dismiss-all, 1 and 2 when monitoring starts and stops (the list is cleared).
//
// A reminder is due when its time (start minus its minutes) has come and its occurrence started
// at most `lookBackMinutes` ago, so a calendar full of old appointments does not flood the list.
// Dismissing is kept with the appointment: an ordinary event (or exception) loses its reminder
// flag, a series remembers in its master's custom property "ReminderDismissedUntil" the start of
// the last dismissed occurrence. Only that is written, over the appointment as it is stored at
// that moment (read again from the provider), never the copy the reminder was raised with. A
// reminder set again after its dismissal fires at its time. A snooze lasts while the program runs.
#include "platform/calendarcontrol/CalendarTypes.h"
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include "base/Reloj.h"

namespace calendarcontrol {

class DataProvider;
class RemindersManager;

class Reminder {
public:
    EventPtr event() const { return m_event; }
    // The reminder's own minutes (the event's lead time); the reminders window proposes them as
    // the snooze time.
    int minutesBeforeStart() const { return m_minutes; }
    QDateTime startTime() const;
    QDateTime dueTime() const { return m_due; }
    QString key() const { return m_key; }
    void snooze(int minutes);
    void dismiss();

private:
    friend class RemindersManager;
    RemindersManager* m_owner = nullptr;
    EventPtr m_event;
    QString m_key;
    QDateTime m_due;
    int m_minutes = 0;
    // Where the list holds it: by the start it was placed with, then (for one start) the one placed
    // first first.
    QDateTime m_placedStart;
    quint64 m_seq = 0;
};
using ReminderPtr = std::shared_ptr<Reminder>;

class RemindersManager : public QObject {
    Q_OBJECT
public:
    static const QString kDismissedUntilProperty;

    explicit RemindersManager(DataProvider* provider, QObject* parent = nullptr);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    int checkIntervalMs() const { return m_timer.interval(); }
    void setCheckIntervalMs(int ms) { m_timer.setInterval(ms); }
    int lookBackMinutes = 24 * 60;
    int lookAheadDays = 15; // the longest lead time the editor offers is two weeks
    int periodMinutes = 60; // the upcoming-events request's period beyond now
    // Whether a dismissal is written back to the appointment through the data provider (so that it
    // holds after a restart); off, it lasts while the program runs.
    bool persistDismissals = true;

    int count() const { return m_active.size(); }
    ReminderPtr item(int index) const { return m_active.value(index); }
    const QList<ReminderPtr>& items() const { return m_active; }
    void dismissAll();

    // Looks for reminders due at `now` (the workstation's clock by default), as the timer does:
    // every reminder due and the listed reminders' appointments as stored now (another workstation
    // may have changed or deleted them). The check that follows a change made here reads only what
    // came due since the last look and the appointments written.
    void check();
    void check(const QDateTime& now);
    // How many listed reminders the last check judged again: all of them on the timer, after a change
    // made here only those whose appointments it read, asked for or found off, and the series'.
    int lastCheckJudged() const { return m_judged; }

    void snooze(const ReminderPtr& r, int minutes);
    void dismiss(const ReminderPtr& r);

signals:
    void reminders(int action, calendarcontrol::ReminderPtr reminder);

private:
    friend class Reminder;
    void dismissQuietly(const ReminderPtr& r);
    // A check: `listed` reads every reminder due and the listed reminders' appointments again (a
    // check on the timer); a check after a change made here reads what came due since the last look
    // and, of what was there before, only the appointments written.
    void look(const QDateTime& now, bool listed);
    ReminderPtr find(Reminder* raw) const;
    // Takes the reminder out of the list and of its index by key.
    void unlist(const ReminderPtr& r);
    // Puts the reminder in the list after those that start before it or with it, and in its index.
    void place(const ReminderPtr& r);
    // The reminder's place in the list, kept by start (and, for one start, in the order placed).
    qsizetype position(const ReminderPtr& r) const;
    static bool placedBefore(const ReminderPtr& a, const ReminderPtr& b);
    DataProvider* m_provider;
    bool m_enabled = false;
    bool m_checkQueued = false;
    base::Reloj m_timer;
    QList<ReminderPtr> m_active;
    QHash<QString, ReminderPtr> m_byKey; // m_active by key
    QHash<QString, ReminderPtr> m_ofSeries; // the listed occurrences, judged at every check with their series
    quint64 m_placed = 0;
    int m_judged = 0;
    QHash<QString, QDateTime> m_snoozedUntil;
    // The stored event of a snoozed reminder of an ordinary appointment: read again once the snooze
    // is over (a series' occurrences come with their master at every check).
    QHash<QString, int> m_snoozedIds;
    // The `now` of the last check whose read succeeded, and the store's opening it read: a check
    // after a change made here reads what came due after it. Invalid: every reminder due is read.
    QDateTime m_lastLook;
    int m_lastOpen = -1;
    // Dismissals the store does not hold (not written, or refused): the due time dismissed.
    QHash<QString, QDateTime> m_dismissed;
};

} // namespace calendarcontrol

Q_DECLARE_METATYPE(calendarcontrol::ReminderPtr)
