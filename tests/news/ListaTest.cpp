// The news list: which records a user sees for a filter, in date order, with the names joined in;
// and the first visit's date range. On a handful of rows, then on the demo company against a
// count made straight on the engine.
#include "NovedadesFixture.h"

#include "base/Paths.h"
#include "news/Novedades.h"
#include "platform/ado/sqlite/Extensions.h"
#include "tools/demodb/DemoGenerator.h"

#include <QSet>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace newstest;
using news::FiltroNovedades;

namespace {

// Fixture for the list tests. Its two helpers let a test state a filter in one line and check the
// result by the detail texts alone.
class ListaNovedades : public NovedadesFixture {
protected:
    // Keeps the rows in the order the query returned them, so comparing with a list checks the
    // order as well as which records came.
    QStringList detalles(const FiltroNovedades& f) {
        QStringList r;
        for (const auto& fila : news::ConsultaNovedades(f)) r << fila.Detalle;
        return r;
    }
    // Dates go in as day-first text, the form the filter takes. Hoy is fixed, so empty dates
    // resolve to 10/03/2026 whatever the clock says. No priority is ticked here.
    FiltroNovedades filtro(const QString& desde, const QString& hasta) {
        FiltroNovedades f;
        f.FechaDesde = desde;
        f.FechaHasta = hasta;
        f.Usuario = QStringLiteral("MGOMEZ");
        f.Hoy = QDate(2026, 3, 10);
        return f;
    }
};

TEST_F(ListaNovedades, UserDatesPrioritiesTaskAndAccountFilters) {
    // Dates across months and years, so a comparison of day-first texts would put them out of order.
    novedad(1, "2026-01-09 10:00:00", "ADMIN", QStringLiteral("MGOMEZ"), 1, "para ella, enero");
    novedad(2, "2025-12-10 09:00:00", "MGOMEZ", QStringLiteral("ADMIN"), 2, "escrita por ella, diciembre");
    // The last second of the upper day must still be listed, while record 6, one second later,
    // must not. The empty addressee means everyone, unlike the null one in record 4.
    novedad(3, "2026-03-10 23:59:59", "ADMIN", QStringLiteral(""), 3, "para todos, hoy al final del dia");
    novedad(4, "2026-02-01 08:00:00", "ADMIN", QVariant::fromValue(nullptr), 4, "sin destinatario, de ADMIN");
    novedad(5, "2026-02-02 08:00:00", "ADMIN", QStringLiteral("JPEREZ"), 1, "de otro a otro");
    novedad(6, "2026-03-11 00:00:00", "ADMIN", QStringLiteral("MGOMEZ"), 2, "mañana");
    // The only record here given its own account and task, so either filter alone must single it
    // out. The task code is stored padded to four characters.
    novedad(7, "2026-02-15 12:00:00", "ADMIN", QStringLiteral("MGOMEZ"), 2, "otra cuenta y tarea",
            QStringLiteral("1120100002"), QStringLiteral("   5"));

    // Date order, not insertion order: records 2, 1, 7, 3. Records 4 and 5 are neither by nor for
    // MGOMEZ, and 6 falls after the range.
    const QStringList todas = {"escrita por ella, diciembre", "para ella, enero", "otra cuenta y tarea",
                               "para todos, hoy al final del dia"};
    EXPECT_EQ(detalles(filtro("01/12/2025", "10/03/2026")), todas);
    // Empty dates stand for today (the workstation's): only today's record.
    EXPECT_EQ(detalles(filtro("", "")), QStringList{"para todos, hoy al final del dia"});
    // A bound that is not a date is left out.
    EXPECT_EQ(detalles(filtro("xx", "31/12/2025")), QStringList{"escrita por ella, diciembre"});
    // A "hasta" before "desde" lists nothing.
    EXPECT_TRUE(detalles(filtro("10/03/2026", "01/03/2026")).isEmpty());

    FiltroNovedades f = filtro("01/12/2025", "10/03/2026");
    // Position 0 stands for priority 1, so this ticks 1 and 3 and drops records 2 and 7, both of
    // priority 2.
    f.Prioridades = {true, false, true, false};
    EXPECT_EQ(detalles(f), (QStringList{"para ella, enero", "para todos, hoy al final del dia"}));
    // Ticking all four must list the same as ticking none.
    f.Prioridades = {true, true, true, true};
    EXPECT_EQ(detalles(f), todas);

    f = filtro("01/12/2025", "10/03/2026");
    f.IdTarea = QStringLiteral("5"); // compared as the four-character code
    EXPECT_EQ(detalles(f), QStringList{"otra cuenta y tarea"});
    // The task is cleared first so that the account filter is tested on its own.
    f.IdTarea.clear();
    f.Cuenta = QStringLiteral("1120100002");
    EXPECT_EQ(detalles(f), QStringList{"otra cuenta y tarea"});

    // A record with no addressee at all is its author's only.
    f = filtro("01/12/2025", "10/03/2026");
    // ADMIN wrote records 4 and 5 and sees them as author, though neither is addressed to ADMIN.
    f.Usuario = QStringLiteral("ADMIN");
    EXPECT_TRUE(detalles(f).contains("sin destinatario, de ADMIN"));
    EXPECT_TRUE(detalles(f).contains("de otro a otro"));
}

TEST_F(ListaNovedades, RowTextsCarryTheJoinedNamesAndTheOneLineDetail) {
    novedad(8, "2026-03-02 14:05:09", "ADMIN", QStringLiteral("MGOMEZ"), 3, "primera\r\nsegunda");
    // This state has no name to join, yet the row must stay in the list: the size check below
    // still expects two.
    sqlite("UPDATE MV_AGENDANOVEDADES SET CodigoEstado = '  99' WHERE Numero = 8");
    novedad(9, "2026-03-03 14:05:09", "ADMIN", QStringLiteral("MGOMEZ"), 1, "con estado");
    const auto filas = news::ConsultaNovedades(filtro("01/03/2026", "10/03/2026"));
    ASSERT_EQ(filas.size(), 2);
    const QStringList t = filas.at(0).Textos();
    ASSERT_EQ(t.size(), 10);
    // The priority digit comes after a hundred blanks.
    EXPECT_EQ(t.at(0), QString(100, QLatin1Char(' ')) + "3");
    EXPECT_EQ(t.at(1), "02/03/2026 14:05:09");
    EXPECT_EQ(t.at(2), "MGOMEZ");
    EXPECT_EQ(t.at(3), "CONSORCIO AV. RIVADAVIA 5400");
    EXPECT_EQ(t.at(4), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT");
    EXPECT_EQ(t.at(5), "primera segunda");
    EXPECT_EQ(t.at(6), "ADMIN");
    EXPECT_EQ(t.at(7), "8");
    EXPECT_EQ(t.at(8), "  99 "); // a state without a catalogue row: the code and one blank
    EXPECT_EQ(t.at(9), filas.at(0).ID);
    // A known state shows its code padded to four characters, one blank and its name.
    EXPECT_EQ(filas.at(1).Textos().at(8), "   1 PENDIENTE");
}

TEST_F(ListaNovedades, FirstVisitStartsAtTheOldestOpenRecordElseToday) {
    const QDate hoy(2026, 3, 10);
    EXPECT_EQ(news::FechaDesdePrimeraVisita(hoy), hoy);
    // Priority 4 counts as finished, so this record never sets the start date, even though it is
    // the oldest of the three.
    novedad(1, "2025-11-20 10:00:00", "ADMIN", QStringLiteral(""), 4);
    EXPECT_EQ(news::FechaDesdePrimeraVisita(hoy), hoy); // only finished ones
    // The newer open record goes in before the older one, so taking the first row instead of the
    // earliest date would fail.
    novedad(2, "2026-01-05 10:00:00", "ADMIN", QStringLiteral(""), 2);
    novedad(3, "2025-12-24 10:00:00", "ADMIN", QStringLiteral(""), 3);
    EXPECT_EQ(news::FechaDesdePrimeraVisita(hoy), QDate(2025, 12, 24));
}

// On the demo company: for several users, ranges and priority sets the list holds exactly the
// records a straight count on the engine finds, oldest first.
TEST_F(ListaNovedades, DemoCompanyListsExactlyTheUsersNews) {
    demodb::Options o;
    o.outDir = base::dataDir();
    o.name = QStringLiteral("DEMONOV");
    o.tasks = 200;
    // The same fixed day is passed to the generator and, below, to each filter as Hoy.
    o.today = QDate(2026, 3, 10);
    o.force = true;
    demodb::Generate(o);
    // The reset comes before the reference to the global database is taken and its connection
    // settings are filled in.
    data::resetBasesDeDatos();
    auto& b = data::gBaseDatos();
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = QStringLiteral("DEMONOV");
    b.gUsuario = b.gDBName;
    b.gUserPassWord = b.gDBName;
    b.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    ASSERT_TRUE(b.gOpenFlag);

    // A second, read-only connection: the expected lists come straight from SQLite, not through
    // the query under test.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((base::dataDir() + "/DEMONOV.db").toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    ado::sqlite::installExtensions(db);
    // Returns the expected IDs for one case. An empty priority text means no priority filter.
    auto esperado = [&](const QString& usuario, const QDate& desde, const QDate& hasta, const QString& prioridades) {
        QStringList ids;
        // A null PARA matches neither comparison on it, so such a record is found only through
        // USUARIO. With ?4 as '12', instr finds priorities 1 and 2. Equal times are ordered by ID.
        const QByteArray sql = "SELECT ID FROM MV_AGENDANOVEDADES WHERE (PARA = ?1 OR USUARIO = ?1 OR PARA = '') "
                               "AND FECHAHORA >= ?2 AND FECHAHORA <= ?3 AND (?4 = '' OR instr(?4, PRIORIDAD) > 0) "
                               "ORDER BY FECHAHORA, ID";
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK);
        // Both days count whole, from 00:00:00 to 23:59:59. Year-first text sorts in time order,
        // so comparing it as text works.
        const QByteArray u = usuario.toUtf8(), d = (desde.toString(Qt::ISODate) + " 00:00:00").toUtf8(),
                         h = (hasta.toString(Qt::ISODate) + " 23:59:59").toUtf8(), p = prioridades.toUtf8();
        sqlite3_bind_text(st, 1, u.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, h.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, p.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) ids << QString::number(sqlite3_column_int64(st, 0));
        // The statement must be finalized, or sqlite3_close would refuse to close the connection.
        sqlite3_finalize(st);
        return ids;
    };
    // Dates are kept as QDate because each side needs its own text: day-first for the filter, ISO
    // for the SQL.
    struct Caso {
        QString usuario;
        QDate desde, hasta;
        QString prioridades;
    };
    const QList<Caso> casos = {{"ADMIN", {2025, 11, 10}, {2026, 3, 10}, ""},
                               {"MGOMEZ", {2026, 1, 1}, {2026, 2, 28}, "12"},
                               {"JPEREZ", {2025, 12, 1}, {2026, 3, 10}, "34"},
                               {"NADIE", {2025, 11, 10}, {2026, 3, 10}, "2"}};
    int total = 0;
    for (const Caso& c : casos) {
        FiltroNovedades f;
        f.Usuario = c.usuario;
        f.FechaDesde = c.desde.toString("dd/MM/yyyy");
        f.FechaHasta = c.hasta.toString("dd/MM/yyyy");
        f.Hoy = o.today;
        // Digit '1' sets position 0, so "34" sets positions 2 and 3. An empty text sets none.
        for (QChar p : c.prioridades) f.Prioridades[size_t(p.digitValue() - 1)] = true;
        QStringList ids;
        // Starts invalid, which lets the first row pass the order check.
        QDateTime anterior;
        for (const auto& fila : news::ConsultaNovedades(f)) {
            ids << fila.ID;
            EXPECT_TRUE(!anterior.isValid() || anterior <= fila.FechaHora) << c.usuario.toStdString();
            anterior = fila.FechaHora;
        }
        // Compares whole lists, so a missing, extra or repeated record fails, and so does a wrong
        // order among equal times.
        EXPECT_EQ(ids, esperado(c.usuario, c.desde, c.hasta, c.prioridades)) << c.usuario.toStdString();
        total += int(ids.size());
    }
    sqlite3_close(db);
    EXPECT_GT(total, 10); // the cases do list something
}

} // namespace
