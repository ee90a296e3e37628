#pragma once
// Watches the embedded engine's work on every connection opened while it lives (the program's own
// connections are opened by its start-up, so a test sees their statements too): each traced event
// of the given kinds (SQLITE_TRACE_STMT, _PROFILE, _ROW) reaches the callback with its statement.
// Connections still open after it is gone keep a trace that reaches nothing.
#include <functional>
#include <sqlite3.h>

namespace testsupport {

class TrazaMotor {
public:
    using Evento = std::function<void(unsigned tipo, sqlite3_stmt* st)>;
    TrazaMotor(unsigned tipos, Evento alVer) : m_tipos(tipos), m_alVer(std::move(alVer)) {
        s_actual = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&engancha));
    }
    ~TrazaMotor() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&engancha));
        s_actual = nullptr;
    }
    TrazaMotor(const TrazaMotor&) = delete;
    TrazaMotor& operator=(const TrazaMotor&) = delete;

private:
    static int engancha(sqlite3* db, char**, const sqlite3_api_routines*) {
        if (s_actual) sqlite3_trace_v2(db, s_actual->m_tipos, &traza, nullptr);
        return SQLITE_OK;
    }
    static int traza(unsigned tipo, void*, void* p, void*) {
        if (s_actual) s_actual->m_alVer(tipo, static_cast<sqlite3_stmt*>(p));
        return 0;
    }
    static inline TrazaMotor* s_actual = nullptr;
    unsigned m_tipos;
    Evento m_alVer;
};

} // namespace testsupport
