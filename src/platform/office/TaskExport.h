#pragma once
// Handing tasks to the desktop's task program: the tasks go into an iCalendar file (.ics, one
// VTODO per task in one VCALENDAR) that any task or calendar program imports (Thunderbird,
// Evolution, GNOME, KOrganizer, Outlook), then the file is opened with the desktop's default
// program (OpenWithDesktop, platform/office/Desktop.h).
//
// Times. Start and due times are written as floating local times (no time zone, no "Z"): the
// wall-clock time the operator typed, which the task program shows as the same time in its own
// zone; the office and its desktops share one zone, and a floating time needs no VTIMEZONE
// block that every importer would have to understand. A time of exactly 00:00 is a date alone
// (VALUE=DATE), as the task lists keep day-only dates at midnight. DTSTAMP, COMPLETED and an
// absolute reminder are in UTC, as the standard requires.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace office {

struct TaskItem {
    enum class Status { NeedsAction, InProcess, Completed, Cancelled };

    QString key; // the task's key in the program (e.g. voucher and line); gives the UID
    QString summary;
    QString description; // plain text; an RTF text is turned into its plain text
    QDateTime start; // invalid: none
    QDateTime due; // invalid or 01/01/1980 00:00 (the program's "no date"): none
    int priority = 0; // iCalendar: 1 highest .. 9 lowest, 0 undefined (see IcalPriority)
    Status status = Status::NeedsAction;
    int percentComplete = -1; // 0..100; negative: not written
    QDateTime completed; // when it was finished (written for a completed task)
    QStringList categories; // a comma inside a name is written as ";" (the list separator)
    int reminderMinutesBefore = -1; // >= 0: a display reminder that many minutes before the due
                                    // time (before the start when there is no due time)
    QDateTime reminderAt; // a reminder at this local time (used when no minutes are set)
};

// The UID of a task: the same key always gives the same UID, so importing a task again updates
// it instead of duplicating it. An empty key gives a new random UID.
QString TaskUid(const QString& key);

// iCalendar priority of the program's task priority: 1 "Alta" -> 1, 2 "Intermedia" -> 5,
// 3 "Baja" -> 9, anything else -> 0 (undefined).
int IcalPriority(int prioridad);

// The tasks as one iCalendar text (UTF-8, CRLF lines folded at 75 octets). `stamp` is the
// DTSTAMP (now when invalid).
QByteArray TasksToICalendar(const QVector<TaskItem>& tasks, const QDateTime& stamp = QDateTime());

// Writes the tasks into the file (replaced whole, never left half written). False with a Spanish
// reason in `error` when the file cannot be written.
bool WriteTasksFile(const QString& path, const QVector<TaskItem>& tasks, QString* error = nullptr,
                    const QDateTime& stamp = QDateTime());

} // namespace office
