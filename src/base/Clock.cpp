/*
 * Answers two clocks from one mutex-guarded state: a fixed value wins, then, for the server clock,
 * the installed source, then the system's time. serverNow falls back to workstationNow, so a fixed
 * workstation time also shows through the server clock when nothing else answers.
 */
#include "base/Clock.h"
#include <QFileInfo>
#include <mutex>
#include <time.h>

namespace base {

namespace {
struct State {
    std::mutex m;
    QDateTime fixedServer, fixedWorkstation;
    std::function<QDateTime()> serverSource;
};
State& st() {
    static State s;
    return s;
}
} // namespace

QDateTime Clock::serverNow() {
    std::function<QDateTime()> src;
    {
        // The lock must end with this block: workstationNow takes the same non-recursive mutex,
        // and the copied source runs unlocked, so it may call Clock itself.
        std::lock_guard<std::mutex> l(st().m);
        if (st().fixedServer.isValid()) return st().fixedServer;
        src = st().serverSource;
    }
    if (src) {
        QDateTime d = src();
        if (d.isValid()) return d;
    }
    return workstationNow();
}

QDateTime Clock::workstationNow() {
    {
        std::lock_guard<std::mutex> l(st().m);
        if (st().fixedWorkstation.isValid()) return st().fixedWorkstation;
    }
    return QDateTime::currentDateTime();
}

void Clock::setServerNow(const QDateTime& fixed) {
    std::lock_guard<std::mutex> l(st().m);
    st().fixedServer = fixed;
}
void Clock::setWorkstationNow(const QDateTime& fixed) {
    std::lock_guard<std::mutex> l(st().m);
    st().fixedWorkstation = fixed;
}
void Clock::setServerSource(std::function<QDateTime()> source) {
    std::lock_guard<std::mutex> l(st().m);
    st().serverSource = std::move(source);
}
void Clock::reset() {
    std::lock_guard<std::mutex> l(st().m);
    st().fixedServer = QDateTime();
    st().fixedWorkstation = QDateTime();
    st().serverSource = nullptr;
}

void pinLocalZone() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A zone already named in TZ is kept, and without /etc/localtime nothing changes.
        if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime"))) return;
        qputenv("TZ", ":/etc/localtime");
        tzset();
    });
}

} // namespace base
