#pragma once
// Runs a test's body under a zone named in TZ (the process's local time, as the C library and Qt's
// local date-times read it) and restores what was there at the end of the scope.
//
//   testsupport::ZoneScope zone("Europe/Madrid");
#include <QByteArray>
#include <QtGlobal>
#include <ctime>

namespace testsupport {

class ZoneScope {
public:
    explicit ZoneScope(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope() {
        if (m_had) qputenv("TZ", m_old);
        else qunsetenv("TZ");
        tzset();
    }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

} // namespace testsupport
