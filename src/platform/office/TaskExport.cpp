#include "platform/office/TaskExport.h"
#include "base/ArchivoSeguro.h"

#include "platform/office/Rtf.h"

#include <QUuid>

#include <libical/ical.h>

#include <cstdlib>

namespace office {

namespace {

// Our own namespace for name-based UIDs: the same key gives the same UID on every workstation.
const QUuid kTaskNamespace(QStringLiteral("{6f1c2b0e-5a44-4d1e-9c36-7a2f0b8e4d51}"));

// Midnight of 1 January 1980 counts as unset, for the start as well as the due time.
bool isNoDate(const QDateTime& dt) { return !dt.isValid() || dt == QDateTime(QDate(1980, 1, 1), QTime(0, 0)); }

icaltimetype floatingTime(const QDateTime& dt) {
    icaltimetype t = icaltime_null_time();
    const QDate d = dt.date();
    const QTime tm = dt.time();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    // Midnight is written as a bare date: 10/03/2024 00:00 gives 20240310, while 00:01 keeps its
    // time.
    if (tm == QTime(0, 0)) {
        t.is_date = 1;
    } else {
        t.hour = tm.hour();
        t.minute = tm.minute();
        t.second = tm.second();
    }
    return t; // no zone: floating
}

icaltimetype utcTime(const QDateTime& dt) {
    const QDateTime u = dt.toUTC();
    icaltimetype t = icaltime_null_time();
    t.year = u.date().year();
    t.month = u.date().month();
    t.day = u.date().day();
    t.hour = u.time().hour();
    t.minute = u.time().minute();
    t.second = u.time().second();
    // The zone pointer is what makes libical write the closing "Z".
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

icalproperty_status statusOf(TaskItem::Status s) {
    switch (s) {
    case TaskItem::Status::InProcess: return ICAL_STATUS_INPROCESS;
    case TaskItem::Status::Completed: return ICAL_STATUS_COMPLETED;
    case TaskItem::Status::Cancelled: return ICAL_STATUS_CANCELLED;
    default: return ICAL_STATUS_NEEDSACTION;
    }
}

// Text values without the characters iCalendar cannot carry (control characters other than the
// line break); libical escapes the rest (commas, semicolons, backslashes, line breaks).
QByteArray textValue(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        // Dropping the carriage return leaves one line break of a CRLF pair.
        if (c == u'\r') continue;
        if (c == QChar(0x2028) || c == QChar(0x2029)) c = u'\n';
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t') continue;
        out.append(c);
    }
    return out.toUtf8();
}

// The caller receives ownership of the returned component and must add it to a parent or free it.
icalcomponent* todoFor(const TaskItem& t, const icaltimetype& stamp) {
    icalcomponent* todo = icalcomponent_new(ICAL_VTODO_COMPONENT);
    icalcomponent_add_property(todo, icalproperty_new_uid(TaskUid(t.key).toUtf8().constData()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(todo, icalproperty_new_summary(textValue(t.summary).constData()));
    const QString description = IsRtf(t.description) ? RtfToPlainText(t.description) : t.description;
    if (!description.trimmed().isEmpty())
        icalcomponent_add_property(todo, icalproperty_new_description(textValue(description).constData()));

    const bool hasStart = !isNoDate(t.start);
    const bool hasDue = !isNoDate(t.due);
    if (hasStart) icalcomponent_add_property(todo, icalproperty_new_dtstart(floatingTime(t.start)));
    if (hasDue) {
        // DUE may not come before DTSTART; and a date-only start needs a date-only due.
        QDateTime due = t.due;
        if (hasStart && due < t.start) due = t.start;
        icaltimetype d = floatingTime(due);
        if (hasStart) {
            const icaltimetype s = floatingTime(t.start);
            // Both ends must be of one type. A start of 10/03 09:00 with a due date of 12/03 gives
            // 12/03 23:59:59; a date-only start with a due time of 12/03 15:00 gives the bare date
            // 12/03.
            if (s.is_date != d.is_date) {
                d = floatingTime(QDateTime(due.date(), QTime(0, 0)));
                if (!s.is_date) { // a timed start: the due date then ends that day
                    d = floatingTime(QDateTime(due.date(), QTime(23, 59, 59)));
                }
            }
        }
        icalcomponent_add_property(todo, icalproperty_new_due(d));
    }
    // A priority outside 0..9 is left out, not clamped; 0 is written and means undefined.
    if (t.priority >= 0 && t.priority <= 9) icalcomponent_add_property(todo, icalproperty_new_priority(t.priority));
    icalcomponent_add_property(todo, icalproperty_new_status(statusOf(t.status)));
    // A negative percentage is omitted, while 120 is written as 100.
    if (t.percentComplete >= 0)
        icalcomponent_add_property(todo, icalproperty_new_percentcomplete(qBound(0, t.percentComplete, 100)));
    if (t.status == TaskItem::Status::Completed && t.completed.isValid())
        icalcomponent_add_property(todo, icalproperty_new_completed(utcTime(t.completed)));
    // CATEGORIES is a comma-separated list, and libical writes a name's comma unescaped: a comma
    // inside one name becomes a semicolon so that the name stays one category.
    for (const QString& c : t.categories) {
        QString name = c.trimmed();
        name.replace(u',', u';');
        if (!name.isEmpty()) icalcomponent_add_property(todo, icalproperty_new_categories(textValue(name).constData()));
    }

    // A reminder relative to a time needs that time in the task.
    const bool relative = t.reminderMinutesBefore >= 0 && (hasDue || hasStart);
    // Minutes before take precedence over reminderAt. When the task has neither start nor due time
    // they cannot apply, and a valid reminderAt is used instead.
    if (relative || t.reminderAt.isValid()) {
        icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        // A DISPLAY alarm must carry a description, so a task without a summary gets a fixed word.
        icalcomponent_add_property(
            alarm,
            icalproperty_new_description(textValue(t.summary.isEmpty() ? QStringLiteral("Tarea") : t.summary).constData()));
        struct icaltriggertype trig;
        // Both parts start out null and one is filled below, which tells libical the form of
        // trigger to write.
        trig.time = icaltime_null_time();
        trig.duration = icaldurationtype_null_duration();
        icalproperty* p;
        if (relative) {
            // Negative seconds mean earlier: 15 minutes become -900, written as -PT15M.
            trig.duration = icaldurationtype_from_int(-t.reminderMinutesBefore * 60);
            p = icalproperty_new_trigger(trig);
            // For a VTODO, END refers to the due time; without this parameter a trigger counts
            // from the start.
            icalproperty_add_parameter(p, icalparameter_new_related(hasDue ? ICAL_RELATED_END : ICAL_RELATED_START));
        } else {
            trig.time = utcTime(t.reminderAt);
            p = icalproperty_new_trigger(trig);
            // A trigger's default value type is a duration, so an absolute time has to declare its
            // own.
            icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATETIME));
        }
        icalcomponent_add_property(alarm, p);
        icalcomponent_add_component(todo, alarm);
    }
    return todo;
}

} // namespace

QString TaskUid(const QString& key) {
    // A version 5 UUID is a hash of namespace and key. Changing the namespace or the suffix would
    // give known tasks new UIDs, and importing them again would duplicate them.
    const QUuid id = key.isEmpty() ? QUuid::createUuid() : QUuid::createUuidV5(kTaskNamespace, key);
    return id.toString(QUuid::WithoutBraces) + QStringLiteral("@agenda");
}

int IcalPriority(int prioridad) {
    switch (prioridad) {
    case 1: return 1;
    case 2: return 5;
    case 3: return 9;
    default: return 0;
    }
}

QByteArray TasksToICalendar(const QVector<TaskItem>& tasks, const QDateTime& stamp) {
    icalcomponent* cal = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(cal, icalproperty_new_prodid("-//agenda//Tareas 1.0//ES"));
    icalcomponent_add_property(cal, icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal, icalproperty_new_calscale("GREGORIAN"));
    // Taken once, so the tasks of one export carry the same stamp.
    const icaltimetype st = utcTime(stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc());
    for (const TaskItem& t : tasks) icalcomponent_add_component(cal, todoFor(t, st));
    // The _r variant returns memory that belongs to the caller, hence the free() below; a null
    // result becomes an empty array.
    char* text = icalcomponent_as_ical_string_r(cal);
    QByteArray out(text ? text : "");
    std::free(text);
    icalcomponent_free(cal);
    return out;
}

bool WriteTasksFile(const QString& path, const QVector<TaskItem>& tasks, QString* error, const QDateTime& stamp) {
    const QByteArray data = TasksToICalendar(tasks, stamp);
    return base::GrabaArchivo(path, data, error);
}

} // namespace office
