#pragma once
// What the calendar benchmarks share: the made-up appointments (the same spread over the six weeks
// of a month view, so that their figures compare), the company database holding them for the
// program's own provider, and that provider set on a data provider.
#include "calendar/AgendaGlobal.h"
#include "calendar/Proveedores.h"
#include "calendar/SQLDataHelper.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/calendarcontrol/DataProvider.h"
#include "schema/Fixtures.h"

#include <QDateTime>
#include <sqlite3.h>

#include <memory>
#include <random>

namespace bench {

struct Appointment {
    QDateTime start;
    QDateTime end;
    int allDay = 0;
};

// The i-th appointment drawn from rng within the 42 days from `first`: half an hour to three hours
// in office hours, every 40th one a whole-day event of one to three days.
inline Appointment randomAppointment(std::mt19937& rng, const QDate& first, int i) {
    const QDate d = first.addDays(rng() % 42);
    QDateTime s(d, QTime(7 + rng() % 12, (rng() % 4) * 15));
    QDateTime e = s.addSecs(60 * (30 + (rng() % 6) * 30));
    int allDay = 0;
    if (i % 40 == 0) {
        s = QDateTime(d, QTime(0, 0));
        e = s.addDays(1 + rng() % 3);
        allDay = 1;
    }
    return {s, e, allDay};
}

inline const QDate kMesPrimero(2025, 2, 24); // the month view of March 2025 (six weeks)
inline const QDate kMesUltimo = kMesPrimero.addDays(41);
inline const QString kFiltroAgenda = QStringLiteral(" and NOMBREAGENDA = 'ADMIN' ");

// The company database with `n` appointments of the agenda shown in those six weeks (and as many of
// another agenda that the filter leaves out), opened as the program's main connection. Made again
// only when `n` changes.
struct BaseCalendario {
    std::unique_ptr<schema::TestDatabases> dbs;
    int eventos = 0;
};

inline BaseCalendario& baseCalendario(int n) {
    static BaseCalendario b;
    if (b.eventos == n) return b;
    calendar::resetEstadoAgenda();
    data::resetBasesDeDatos();
    b.dbs = std::make_unique<schema::TestDatabases>();
    b.eventos = n;
    std::mt19937 rng(42);
    sqlite3* db = b.dbs->company();
    sqlite3_exec(db, "DELETE FROM CalendarEvents; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(
        db,
        "INSERT INTO CalendarEvents (Subject, Location, Body, LabelID, StartDateTime, EndDateTime, IsAllDayEvent, "
        "IsReminder, NombreAgenda) VALUES (?, 'Oficina', 'Llevar el presupuesto', ?, ?, ?, ?, 1, ?)",
        -1, &ins, nullptr);
    for (int i = 0; i < 2 * n; ++i) {
        const auto [s, e, allDay] = randomAppointment(rng, kMesPrimero, i);
        const QByteArray subj = QStringLiteral("Visita %1 - Cliente %2").arg(i).arg(rng() % 300).toUtf8();
        const QByteArray ss = s.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        const QByteArray es = e.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(ins, 1, subj.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 2, int(rng() % 11));
        sqlite3_bind_text(ins, 3, ss.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, es.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 5, allDay);
        sqlite3_bind_text(ins, 6, i % 2 ? "JPEREZ" : "ADMIN", -1, SQLITE_STATIC);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);

    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    data::DB_Dll& g = data::gBaseDatos();
    g.gServidor = QStringLiteral("sqlite");
    g.gDBName = b.dbs->companyDatabase();
    g.gUsuario = g.gDBName;
    g.gUserPassWord = g.gDBName;
    g.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    calendar::gNombreAgenda() = QStringLiteral("ADMIN");
    return b;
}

// The program's provider of the company database, set on `dp` and open.
inline std::unique_ptr<calendar::providerSQLServer> proveedorCalendario(calendarcontrol::DataProvider* dp) {
    auto p = std::make_unique<calendar::providerSQLServer>();
    p->OpenDB(QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    p->FiltroAgenda = kFiltroAgenda;
    dp->setConnectionString(QStringLiteral("Provider=Custom;DSN=") + data::gBaseDatos().gDBName);
    p->SetCalendar(dp);
    dp->setCacheMode(1);
    dp->open();
    return p;
}

} // namespace bench
