/*
 * Checks the iCalendar export of tasks by parsing the output again with libical, an independent
 * reader, instead of comparing whole texts. Tasks are built in memory, turned into bytes by
 * TasksToICalendar or into a file by WriteTasksFile, and loaded into Parsed, which owns the
 * component tree. The tests then look at the individual VTODO properties and alarms. Fixed time
 * stamps keep the expected values exact, and awkward input such as reversed dates, control
 * characters and long lines must still give a valid calendar.
 */
#include "platform/office/TaskExport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libical/ical.h>

using namespace office;

namespace {

// Owns the parsed tree and frees it on destruction, so do not copy a Parsed: both copies would
// free the same tree. The parser returns null when it can make nothing of the text, hence the
// check of cal before use.
struct Parsed {
    icalcomponent* cal = nullptr;
    explicit Parsed(const QByteArray& text) { cal = icalparser_parse_string(text.constData()); }
    ~Parsed() {
        if (cal) icalcomponent_free(cal);
    }
    // The pointers are borrowed from cal and die with this object. libical keeps the position of a
    // first/next walk inside the component itself, so two such walks over the same component must
    // not be interleaved.
    std::vector<icalcomponent*> todos() const {
        std::vector<icalcomponent*> out;
        for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_VTODO_COMPONENT); c;
             c = icalcomponent_get_next_component(cal, ICAL_VTODO_COMPONENT))
            out.push_back(c);
        return out;
    }
};

QString text(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    return p ? QString::fromUtf8(icalproperty_get_value_as_string(p)) : QString();
}

// The text shows which kind of time was stored: eight digits for a day alone, a T part for a time,
// and a final Z for UTC.
QString timeText(icaltimetype t) { return QString::fromUtf8(icaltime_as_ical_string(t)); }

// No X-LIC-ERROR anywhere: the component and every part of it is valid.
int errorCount(icalcomponent* c) {
    int n = icalcomponent_count_errors(c);
    return n;
}

// A task with all the harder values at once: a key with leading blanks, a semicolon and a comma in
// the summary (both special in iCalendar text), an RTF description, and a category that contains
// the separator of categories.
TaskItem fullTask() {
    TaskItem t;
    t.key = QStringLiteral("  OT00010000123A|0002");
    t.summary = QStringLiteral("Revisión del tablero; cliente Pérez, urgente");
    t.description = QStringLiteral("{\\rtf1\\ansi Cambiar el disyuntor\\par Llevar escalera \\'f1\\par}");
    t.start = QDateTime(QDate(2024, 3, 5), QTime(9, 30));
    t.due = QDateTime(QDate(2024, 3, 6), QTime(18, 0));
    t.priority = IcalPriority(1);
    t.status = TaskItem::Status::InProcess;
    t.percentComplete = 40;
    t.categories = {QStringLiteral("Service"), QStringLiteral("Técnico, Juan")};
    t.reminderMinutesBefore = 30;
    return t;
}

} // namespace

TEST(TaskExport, EveryFieldReadsBackAndTheCalendarIsValid) {
    const QDateTime stamp(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC);
    TaskItem done;
    done.key = QStringLiteral("  OT00010000124A|0001");
    done.summary = QStringLiteral("Entrega");
    done.start = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    done.due = QDateTime(QDate(1980, 1, 1), QTime(0, 0)); // the program's "no date"
    done.priority = IcalPriority(3);
    done.status = TaskItem::Status::Completed;
    done.percentComplete = 100;
    done.completed = QDateTime(QDate(2024, 3, 2), QTime(10, 0), Qt::UTC);

    const QByteArray ics = TasksToICalendar({fullTask(), done}, stamp);
    // iCalendar lines end in CRLF, so the searches below include the line ends to match whole
    // lines.
    ASSERT_TRUE(ics.startsWith("BEGIN:VCALENDAR\r\n")) << ics.constData();
    EXPECT_TRUE(ics.contains("\r\nPRODID:-//agenda//Tareas 1.0//ES\r\n"));
    EXPECT_TRUE(ics.contains("\r\nVERSION:2.0\r\n"));

    Parsed p(ics);
    ASSERT_NE(p.cal, nullptr);
    EXPECT_EQ(icalrestriction_check(p.cal), 1) << ics.constData();
    EXPECT_EQ(errorCount(p.cal), 0) << icalcomponent_as_ical_string(p.cal);
    const auto todos = p.todos();
    ASSERT_EQ(todos.size(), 2u);

    // The VTODOs come out in the order of the input list, so index 0 is fullTask() and index 1 is
    // done.
    icalcomponent* a = todos[0];
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_uid(a)), TaskUid(fullTask().key));
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(a)), fullTask().summary);
    // The RTF is reduced to plain text: \par becomes a line break, the last one is dropped, and
    // the escape \'f1 becomes ñ.
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(a)),
              QStringLiteral("Cambiar el disyuntor\nLlevar escalera ñ"));
    EXPECT_EQ(timeText(icalcomponent_get_dtstart(a)), QStringLiteral("20240305T093000")); // floating: no Z, no TZID
    EXPECT_EQ(timeText(icalcomponent_get_due(a)), QStringLiteral("20240306T180000"));
    EXPECT_EQ(timeText(icalcomponent_get_dtstamp(a)), QStringLiteral("20240301T120000Z"));
    EXPECT_EQ(icalproperty_get_priority(icalcomponent_get_first_property(a, ICAL_PRIORITY_PROPERTY)), 1);
    EXPECT_EQ(icalcomponent_get_status(a), ICAL_STATUS_INPROCESS);
    EXPECT_EQ(icalproperty_get_percentcomplete(icalcomponent_get_first_property(a, ICAL_PERCENTCOMPLETE_PROPERTY)), 40);
    QStringList cats;
    for (icalproperty* c = icalcomponent_get_first_property(a, ICAL_CATEGORIES_PROPERTY); c;
         c = icalcomponent_get_next_property(a, ICAL_CATEGORIES_PROPERTY))
        cats << QString::fromUtf8(icalproperty_get_categories(c));
    // A comma separates values in CATEGORIES, so the one inside "Técnico, Juan" is written as a
    // semicolon.
    EXPECT_EQ(cats, QStringList({"Service", "Técnico; Juan"})); // one category, not two
    icalcomponent* alarm = icalcomponent_get_first_component(a, ICAL_VALARM_COMPONENT);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(icalproperty_get_action(icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY)), ICAL_ACTION_DISPLAY);
    icalproperty* trig = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
    // Negative means before: 30 minutes are -1800 seconds. With RELATED=END below, they count back
    // from the due time, so this alarm falls at 17:30 on 6 March and not before the 9:30 start.
    EXPECT_EQ(icaldurationtype_as_int(icalproperty_get_trigger(trig).duration), -30 * 60);
    icalparameter* rel = icalproperty_get_first_parameter(trig, ICAL_RELATED_PARAMETER);
    ASSERT_NE(rel, nullptr);
    EXPECT_EQ(icalparameter_get_related(rel), ICAL_RELATED_END);

    icalcomponent* b = todos[1];
    EXPECT_EQ(timeText(icalcomponent_get_dtstart(b)), QStringLiteral("20240301")); // a day alone
    EXPECT_TRUE(icalcomponent_get_dtstart(b).is_date);
    // The due date of 1 January 1980 counts as absent, so no DUE is written at all.
    EXPECT_EQ(icalcomponent_get_first_property(b, ICAL_DUE_PROPERTY), nullptr);
    EXPECT_EQ(icalcomponent_get_first_property(b, ICAL_DESCRIPTION_PROPERTY), nullptr);
    // IcalPriority maps 3 to 9 here and 1 to 1 in the first task; in iCalendar 1 is the highest
    // priority and 9 the lowest.
    EXPECT_EQ(icalproperty_get_priority(icalcomponent_get_first_property(b, ICAL_PRIORITY_PROPERTY)), 9);
    EXPECT_EQ(icalcomponent_get_status(b), ICAL_STATUS_COMPLETED);
    EXPECT_EQ(timeText(icalproperty_get_completed(icalcomponent_get_first_property(b, ICAL_COMPLETED_PROPERTY))),
              QStringLiteral("20240302T100000Z"));
    EXPECT_EQ(icalcomponent_get_first_component(b, ICAL_VALARM_COMPONENT), nullptr);
}

TEST(TaskExport, UidsAreStablePerKey) {
    EXPECT_EQ(TaskUid(QStringLiteral("OT1|1")), TaskUid(QStringLiteral("OT1|1")));
    EXPECT_NE(TaskUid(QStringLiteral("OT1|1")), TaskUid(QStringLiteral("OT1|2")));
    EXPECT_TRUE(TaskUid(QStringLiteral("OT1|1")).endsWith(QStringLiteral("@agenda")));
    // A null key gives a new UID on each call, so tasks without a key do not collapse into one in
    // the importing calendar.
    EXPECT_NE(TaskUid(QString()), TaskUid(QString()));
    // Written twice with the same stamp, the same file.
    const QDateTime stamp(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(TasksToICalendar({fullTask()}, stamp), TasksToICalendar({fullTask()}, stamp));
}

TEST(TaskExport, AwkwardValuesStayValid) {
    TaskItem t;
    t.key = QStringLiteral("k");
    // The 200 letters push the summary well past one line and force folding; the line break,
    // semicolon, backslash and comma must survive escaping and unfolding.
    t.summary = QStringLiteral("Línea 1\nLínea 2; con \\ barra, coma y un texto largo ") + QString(200, u'x');
    t.description = QStringLiteral("tab\there\x01 control");
    t.start = QDateTime(QDate(2024, 5, 10), QTime(0, 0)); // a day alone
    t.due = QDateTime(QDate(2024, 5, 9), QTime(15, 0)); // before the start, with a time
    t.reminderMinutesBefore = 10;
    TaskItem noTimes;
    noTimes.key = QStringLiteral("n");
    noTimes.summary = QStringLiteral("Sin fechas");
    noTimes.reminderMinutesBefore = 15; // nothing to be relative to
    TaskItem absolute;
    absolute.key = QStringLiteral("a");
    absolute.summary = QStringLiteral("Aviso fijo");
    absolute.reminderAt = QDateTime(QDate(2024, 6, 1), QTime(8, 0), Qt::UTC);

    const QByteArray ics = TasksToICalendar({t, noTimes, absolute});
    // Splitting at \n leaves the \r on each line, so 76 is the limit of 75 bytes plus that \r.
    for (const QByteArray& line : ics.split('\n')) EXPECT_LE(line.size(), 76) << line.constData();
    Parsed p(ics);
    ASSERT_NE(p.cal, nullptr);
    EXPECT_EQ(icalrestriction_check(p.cal), 1) << ics.constData();
    EXPECT_EQ(errorCount(p.cal), 0);
    const auto todos = p.todos();
    ASSERT_EQ(todos.size(), 3u);
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_summary(todos[0])), t.summary);
    // The tab is kept while the control character 0x01 is removed.
    EXPECT_EQ(QString::fromUtf8(icalcomponent_get_description(todos[0])), QStringLiteral("tab\there control"));
    // DUE never before DTSTART, and of the same value type.
    const icaltimetype s = icalcomponent_get_dtstart(todos[0]);
    const icaltimetype d = icalcomponent_get_due(todos[0]);
    EXPECT_EQ(s.is_date, d.is_date);
    EXPECT_GE(icaltime_compare(d, s), 0);
    // A relative reminder needs a start or due time to count from; without either, the alarm is
    // left out and the task stays.
    EXPECT_EQ(icalcomponent_get_first_component(todos[1], ICAL_VALARM_COMPONENT), nullptr);
    icalcomponent* alarm = icalcomponent_get_first_component(todos[2], ICAL_VALARM_COMPONENT);
    ASSERT_NE(alarm, nullptr);
    // A fixed reminder is stored as a UTC time in the trigger instead of a duration.
    EXPECT_EQ(timeText(icalproperty_get_trigger(icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)).time),
              QStringLiteral("20240601T080000Z"));
}

TEST(TaskExport, FileIsWrittenWholeOrReportsWhy) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tareas.ics"));
    QString error;
    ASSERT_TRUE(WriteTasksFile(path, {fullTask()}, &error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    Parsed p(f.readAll());
    ASSERT_NE(p.cal, nullptr);
    EXPECT_EQ(p.todos().size(), 1u);

    // The parent folder is not created on demand: the call fails and the message carries the full
    // path.
    EXPECT_FALSE(WriteTasksFile(dir.filePath(QStringLiteral("no/existe/tareas.ics")), {fullTask()}, &error));
    EXPECT_EQ(error, QStringLiteral("No se pudo escribir el archivo %1: la carpeta no existe.")
                         .arg(dir.filePath(QStringLiteral("no/existe/tareas.ics"))));
}
