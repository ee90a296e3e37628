#pragma once
// The two clocks of the program: the database server's ("today" for the behaviour) and the
// workstation's. Both can be fixed by tests; the embedded engine's GETDATE() reads the server clock.
#include <QDateTime>
#include <functional>

namespace base {

class Clock {
public:
    // The server clock: by default the workstation's local time. Data-access code that can ask the
    // real server does so; the embedded engine answers with this.
    static QDateTime serverNow();
    static QDateTime workstationNow();

    // Tests: fix a clock (an invalid date-time restores the real one).
    static void setServerNow(const QDateTime& fixed);
    static void setWorkstationNow(const QDateTime& fixed);
    static void setServerSource(std::function<QDateTime()> source);
    static void reset();
};

// A local date-time is worked out by the C library, which re-reads the zone settings on every call
// while TZ is unset (a stat of /etc/localtime, and often the whole file, per value). Naming the same
// system zone in TZ once makes it load the rules a single time; the values stay those of the
// system's local time. Every path that turns many values into local date-times calls it first.
void pinLocalZone();

} // namespace base
