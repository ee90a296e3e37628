// The work-order list's statement reads the orders first and joins their applications to them, so
// that the embedded engine takes the list's first pending orders from an index in the list's order
// and stops at its TOP. Its rows are compared one by one with those of the statement as it was
// written before (the applications joined on the right), for every state option, the grouping and
// every date sort, on the demo company and on SQL Server through the TDS test peer; and the
// engine's plan of every option reads an index in the list's order, without sorting its orders.
#include "ListasFixture.h"
#include "SentenciaOrdenesAnterior.h"

#include "data/DB_Dll.h"
#include "platform/ado/Ado.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "support/SentenciasMotor.h"
#include "support/TdsFreeTds.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>

using namespace workorders;

namespace sentenciaordenes {
namespace {

// The rows of a statement as read: its column names and each row's values as text with their type,
// so that rows compare by value and type.
struct Filas {
    QStringList columnas;
    std::vector<QStringList> filas;
    std::vector<QString> orden; // per row: the order it lists (type, number, complement)
};

Filas lee(const std::shared_ptr<ado::Recordset>& rs) {
    Filas r;
    if (!rs) return r;
    ado::Fields& f = rs->Fields();
    for (int c = 0; c < f.Count(); ++c) r.columnas << f.Item(c).Name().toUpper();
    const int tc = int(r.columnas.indexOf(QStringLiteral("TC"))),
              id = int(r.columnas.indexOf(QStringLiteral("IDCOMPROBANTE"))),
              compl_ = int(r.columnas.indexOf(QStringLiteral("IDCOMPLEMENTO")));
    for (; !rs->Eof(); rs->MoveNext()) {
        QStringList fila;
        for (int c = 0; c < f.Count(); ++c) {
            const QVariant v = f.Item(c).Value();
            fila << (v.isNull() ? QStringLiteral("<null>")
                                : QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString());
        }
        r.orden.push_back(fila.value(tc) + QLatin1Char('|') + fila.value(id) + QLatin1Char('|') + fila.value(compl_));
        r.filas.push_back(std::move(fila));
    }
    return r;
}

// Today's rows against the earlier statement's, one by one. An order applied by several vouchers
// comes back once per voucher, and the statements order those rows by the order alone: within one
// order they are compared as a set, and when the TOP cuts through them (the last order of a cut
// list) only the order is compared.
void comparaFilas(const Filas& antes, const Filas& ahora, bool cortada) {
    ASSERT_EQ(ahora.columnas, antes.columnas);
    ASSERT_EQ(ahora.filas.size(), antes.filas.size());
    const size_t n = antes.filas.size();
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && antes.orden[j] == antes.orden[i]) ++j;
        for (size_t k = i; k < j; ++k) ASSERT_EQ(ahora.orden[k], antes.orden[i]) << "row " << k;
        if (!(cortada && j == n)) {
            std::vector<QStringList> a(antes.filas.begin() + qsizetype(i), antes.filas.begin() + qsizetype(j)),
                b(ahora.filas.begin() + qsizetype(i), ahora.filas.begin() + qsizetype(j));
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(b[k], a[k]) << "row " << i + k;
        }
        i = j;
    }
}

// The list's statement restricted to some of its orders (what a notice of states recorded reads)
// gives those orders' rows as the whole list gives them, in the same order: for every case of the
// list not grouped, the first and the last order it lists.
void comparaSolo(const FiltroOrdenes& filtro, const std::function<Filas(const SentenciaLista&)>& leer) {
    if (filtro.Agrupar || !filtro.Top.isEmpty()) return;
    const Filas todas = leer(ArmaSentenciaOrdenes(filtro));
    if (todas.filas.empty()) return;
    const int id = int(todas.columnas.indexOf(QStringLiteral("IDCOMPROBANTE")));
    ASSERT_GE(id, 0);
    const QString primera = todas.orden.front().section(QLatin1Char('|'), 1, 1).section(QLatin1Char(':'), 1);
    const QString ultima = todas.orden.back().section(QLatin1Char('|'), 1, 1).section(QLatin1Char(':'), 1);
    FiltroOrdenes f = filtro;
    f.Solo = {primera, ultima};
    const Filas solo = leer(ArmaSentenciaOrdenes(f));
    Filas esperadas;
    esperadas.columnas = todas.columnas;
    for (size_t i = 0; i < todas.filas.size(); ++i)
        if (todas.orden[i] == todas.orden.front() || todas.orden[i] == todas.orden.back()) {
            esperadas.filas.push_back(todas.filas[i]);
            esperadas.orden.push_back(todas.orden[i]);
        }
    comparaFilas(esperadas, solo, false);
}

// Every state option, the grouping and every sort the page's header gives (the dates, a column the
// list sorts itself, none), each with the default TOP and with a TOP that cuts the list.
struct Caso {
    QString nombre;
    FiltroOrdenes filtro;
};
std::vector<Caso> casos(const std::function<void(FiltroOrdenes&)>& ademas = {}) {
    std::vector<Caso> r;
    const QString campos[] = {QString(), QStringLiteral("V_MV_CPTE.FECHA"), QStringLiteral("V_MV_CPTE.FECHAESTINICIO"),
                              QStringLiteral("v_mv_cpte.FechaEstFin"), QStringLiteral("Cliente")};
    for (int opcion : {0, 1, 2, 3})
        for (int orden = 0; orden < 6; ++orden)
            for (const char* top : {"", "3"}) {
                FiltroOrdenes f;
                f.Opcion = opcion;
                f.Agrupar = orden == 5;
                if (orden < 5) f.CampoOrden = campos[orden];
                f.Top = QString::fromLatin1(top);
                if (ademas) ademas(f);
                r.push_back({QStringLiteral("option %1, %2, top '%3'")
                                 .arg(opcion)
                                 .arg(f.Agrupar ? QStringLiteral("grouped")
                                                : QStringLiteral("sort '") + f.CampoOrden + QLatin1Char('\''))
                                 .arg(f.Top),
                             f});
            }
    return r;
}

class SentenciaOrdenes : public listastest::ListasFixture {
protected:
    Filas leeEnLaBase(const SentenciaLista& s) { return lee(data::gBaseDatos().AbreRecordset(s.sql, s.valores)); }
    sqlite3* motor() {
        auto* b = dynamic_cast<ado::sqlite::SqliteBackend*>(data::gBaseDatos().gCnn->backend());
        return b ? b->handle() : nullptr;
    }
    // The statistics of the orders', applications' and schedules' tables as they read on a company
    // of a million tasks (445,919 work orders, 170,334 of them finished), for the engine's plans.
    void estadisticasDeUnMillon() {
        static const char* const filas[] = {
            "'MV_APLICACION', 'IX_MV_APLICACION_CPTE', '198130 2 1'",
            "'MV_APLICACION', 'IX_MV_APLICACION_ORIGEN', '198130 49533 1'",
            "'V_MV_CRONOGRAMA', 'IX_V_MV_CRONOGRAMA_IDCOMPROBANTE', '12 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FINALIZADAS_FIN', '170334 936 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FINALIZADAS_INICIO', '170334 947 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FINALIZADAS_CARGA', '170334 931 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FINALIZADAS_FECHA', '170334 931 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FINALIZADAS_CUENTA', '170334 57 57'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FIN', '445919 2009 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_INICIO', '445919 2104 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_CARGA', '445919 2411 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_FECHA', '445919 2411 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_CUENTA_TC', '644468 215 37 2 1 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_PENDIENTES_CUENTA', '275585 92 92'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_PENDIENTES_FIN', '275585 1242 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_PENDIENTES_INICIO', '275585 1300 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_PENDIENTES_CARGA', '275585 1490 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_OT_PENDIENTES_FECHA', '275585 1490 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_RESUMEN', '644468 107412 1 1 1 1 1'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_FECHA', '644468 107412 795'",
            "'V_MV_CPTE', 'IX_V_MV_CPTE_CUENTA', '644468 215 3'",
            "'V_MV_CPTE', 'sqlite_autoindex_V_MV_CPTE_1', '644468 107412 1 1'",
        };
        QString sql = QStringLiteral(
            "DELETE FROM sqlite_stat1 WHERE tbl IN ('V_MV_CPTE', 'MV_APLICACION', 'V_MV_CRONOGRAMA');");
        for (const char* f : filas) sql += QStringLiteral("INSERT INTO sqlite_stat1 VALUES (%1);").arg(QLatin1String(f));
        sql += QStringLiteral("ANALYZE sqlite_schema;");
        char* error = nullptr;
        ASSERT_EQ(sqlite3_exec(motor(), sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK) << error;
    }
};

TEST_F(SentenciaOrdenes, DaLasFilasDeLaSentenciaAnteriorEnSuOrden) {
    // What the demo company lacks: an application without a voucher type (the earlier statement
    // lists its order as not applied, once per such row), an order applied twice, one stored with
    // its type right-aligned, ties on the dates the list sorts by, orders without dates, and a
    // schedule for the grouped list.
    const QStringList pendientes =
        columna("SELECT IDCOMPROBANTE FROM V_MV_CPTE C WHERE TC = 'OT' AND FINALIZADA = 0 AND NOT EXISTS (SELECT 1 FROM "
                "MV_APLICACION A WHERE A.TCO_ORIGEN = C.TC AND A.IDCOMPROBANTE_ORIGEN = C.IDCOMPROBANTE)");
    ASSERT_GE(pendientes.size(), 8);
    const QString aplicada = valor("SELECT IDCOMPROBANTE_ORIGEN FROM MV_APLICACION WHERE TCO_ORIGEN = 'OT'").toString();
    ASSERT_FALSE(aplicada.isEmpty());
    ejecuta("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN) VALUES "
            "(NULL, '000100009998A', 'OT', ?), (NULL, '000100009997A', 'OT', ?), ('FC', '000100009999A', 'OT', ?)",
            {pendientes.at(0), pendientes.at(0), aplicada});
    ejecuta("UPDATE V_MV_CPTE SET TC = '  OT' WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {pendientes.at(1)});
    const QVariant primera = valor("SELECT MIN(FECHA) FROM V_MV_CPTE WHERE TC = 'OT'");
    const QVariant inicio = valor("SELECT MIN(FECHAESTINICIO) FROM V_MV_CPTE WHERE TC = 'OT'");
    ejecuta(
        "UPDATE V_MV_CPTE SET FECHA = ?, FECHAESTINICIO = ?, FECHAESTFIN = ? WHERE TC = 'OT' AND IDCOMPROBANTE IN (?, ?, ?)",
        {primera, inicio, inicio, pendientes.at(2), pendientes.at(3), pendientes.at(0)});
    ejecuta("UPDATE V_MV_CPTE SET FECHA = NULL, FECHAESTINICIO = NULL, FECHAESTFIN = NULL WHERE TC = 'OT' AND "
            "IDCOMPROBANTE = ?",
            {pendientes.at(4)});
    ejecuta("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobante IN (?, ?)", {pendientes.at(5), pendientes.at(6)});
    ejecuta("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, IdComprobanteOrigen, Frecuencia, CADA, Repeticiones, "
            "Total_Repeticiones, Principal) VALUES (?, NULL, 'M', 1, 12, 1, 1), (?, ?, 'M', 1, 12, 3, 0)",
            {pendientes.at(5), pendientes.at(6), pendientes.at(5)});
    const QString tecnico =
        valor("SELECT IDTECNICO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {pendientes.at(2)}).toString();
    const QString cuenta =
        valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {pendientes.at(2)}).toString();
    std::vector<Caso> todos = casos();
    for (Caso& c : casos([&](FiltroOrdenes& f) {
             f.FechaDesde = QStringLiteral("01/01/2000");
             f.FechaHasta = QStringLiteral("31/12/2030");
             f.TodosTecnicos = false;
             f.Tecnicos = {tecnico, QStringLiteral("9999")};
         }))
        todos.push_back({c.nombre + QStringLiteral(", dates and technicians"), c.filtro});
    for (Caso& c : casos([&](FiltroOrdenes& f) { f.Cliente = cuenta; }))
        todos.push_back({c.nombre + QStringLiteral(", customer"), c.filtro});
    int conFilas = 0;
    for (const Caso& c : todos) {
        SCOPED_TRACE(c.nombre.toStdString());
        const Filas antes = leeEnLaBase(ordenesanterior::SentenciaAnterior(c.filtro));
        const Filas ahora = leeEnLaBase(ArmaSentenciaOrdenes(c.filtro));
        conFilas += !antes.filas.empty();
        comparaFilas(antes, ahora, !c.filtro.Top.isEmpty());
        comparaSolo(c.filtro, [this](const SentenciaLista& s) { return leeEnLaBase(s); });
    }
    EXPECT_GT(conFilas, int(todos.size()) * 3 / 4);
}

// The pending orders, in each order the list sorts them by on the database: the engine walks an
// index of the pending orders in that order (under the grouping, in its first two keys, sorting only
// the rest of each customer's orders) and stops at the TOP, instead of reading and sorting every
// pending order.
TEST_F(SentenciaOrdenes, LasPendientesSeLeenDeUnIndiceEnElOrdenDeLaLista) {
    struct Orden {
        bool agrupar;
        const char* campo;
        const char* indice;
    } ordenes[] = {{false, "", "IX_V_MV_CPTE_OT_PENDIENTES_FECHA"},
                   {false, "Cliente", "IX_V_MV_CPTE_OT_PENDIENTES_FECHA"},
                   {false, "V_MV_CPTE.FECHA", "IX_V_MV_CPTE_OT_PENDIENTES_CARGA"},
                   {false, "V_MV_CPTE.FECHAESTINICIO", "IX_V_MV_CPTE_OT_PENDIENTES_INICIO"},
                   {false, "V_MV_CPTE.FECHAESTFIN", "IX_V_MV_CPTE_OT_PENDIENTES_FIN"},
                   {true, "", "IX_V_MV_CPTE_OT_PENDIENTES_CUENTA"}};
    ASSERT_TRUE(motor());
    for (const Orden& o : ordenes) {
        SCOPED_TRACE(o.campo);
        FiltroOrdenes f;
        f.Agrupar = o.agrupar;
        f.CampoOrden = QString::fromLatin1(o.campo);
        const SentenciaLista s = ArmaSentenciaOrdenes(f);
        const auto sentencias = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, s.sql, s.valores);
        ASSERT_EQ(sentencias.size(), 1u);
        const QStringList plan = testsupport::planMotor(motor(), sentencias.front());
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_EQ(plan.front(), QStringLiteral("SCAN V_MV_Cpte USING INDEX ") + QLatin1String(o.indice))
            << plan.join('\n').toStdString();
        EXPECT_FALSE(plan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY"))) << plan.join('\n').toStdString();
    }
}

// The other options ("Finalizadas", "Facturadas", "Todas"), in each order the list sorts them by on
// the database: the engine walks an index in that order (of the finished orders, or of every work
// order keeping the option's), and stops at the TOP (grouped, in the customer's account, sorting only
// the rest of each account's orders), instead of reading and sorting every order of the option. On
// the demo company's statistics and on those of a company of a million tasks.
TEST_F(SentenciaOrdenes, LasDemasOpcionesSeLeenDeUnIndiceEnElOrdenDeLaLista) {
    struct Orden {
        bool agrupar;
        const char* campo;
        const char* finalizadas; // the index of "Finalizadas"
        const char* demas;       // that of "Facturadas" and "Todas"
    } ordenes[] = {{false, "", "IX_V_MV_CPTE_OT_FINALIZADAS_FECHA", "IX_V_MV_CPTE_OT_FECHA"},
                   {false, "Cliente", "IX_V_MV_CPTE_OT_FINALIZADAS_FECHA", "IX_V_MV_CPTE_OT_FECHA"},
                   {false, "V_MV_CPTE.FECHA", "IX_V_MV_CPTE_OT_FINALIZADAS_CARGA", "IX_V_MV_CPTE_OT_CARGA"},
                   {false, "V_MV_CPTE.FECHAESTINICIO", "IX_V_MV_CPTE_OT_FINALIZADAS_INICIO", "IX_V_MV_CPTE_OT_INICIO"},
                   {false, "V_MV_CPTE.FECHAESTFIN", "IX_V_MV_CPTE_OT_FINALIZADAS_FIN", "IX_V_MV_CPTE_OT_FIN"},
                   {true, "", "IX_V_MV_CPTE_OT_FINALIZADAS_CUENTA", "IX_V_MV_CPTE_CUENTA_TC"}};
    ASSERT_TRUE(motor());
    for (bool grande : {false, true}) {
        if (grande) ASSERT_NO_FATAL_FAILURE(estadisticasDeUnMillon());
        for (int opcion : {1, 3, 2})
            for (const Orden& o : ordenes) {
                SCOPED_TRACE(QStringLiteral("option %1, %2%3%4")
                                 .arg(opcion)
                                 .arg(QLatin1String(o.campo), o.agrupar ? QStringLiteral("grouped") : QString(),
                                      grande ? QStringLiteral(", statistics of a million tasks") : QString())
                                 .toStdString());
                FiltroOrdenes f;
                f.Opcion = opcion;
                f.Agrupar = o.agrupar;
                f.CampoOrden = QString::fromLatin1(o.campo);
                const SentenciaLista s = ArmaSentenciaOrdenes(f);
                const auto sentencias = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, s.sql, s.valores);
                ASSERT_EQ(sentencias.size(), 1u);
                const QStringList plan = testsupport::planMotor(motor(), sentencias.front());
                ASSERT_FALSE(plan.isEmpty());
                EXPECT_EQ(plan.front().toStdString(),
                          std::string("SCAN V_MV_Cpte USING INDEX ") + (opcion == 1 ? o.finalizadas : o.demas))
                    << plan.join('\n').toStdString();
                EXPECT_FALSE(plan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY"))) << plan.join('\n').toStdString();
            }
    }
}

// The orders a notice names are read through the list's own statement restricted to them: the
// engine finds them by their number, whatever order the list is in, instead of walking the pending
// orders in the list's order until it has met them all. And a delete of an order finds its rows in
// each table that hangs on it by the order's number.
TEST_F(SentenciaOrdenes, LasOrdenesNombradasYSusFilasSeBuscanPorSuNumero) {
    ASSERT_TRUE(motor());
    for (const char* campo : {"", "V_MV_CPTE.FECHA", "V_MV_CPTE.FECHAESTINICIO", "V_MV_CPTE.FECHAESTFIN"}) {
        SCOPED_TRACE(campo);
        FiltroOrdenes f;
        f.CampoOrden = QString::fromLatin1(campo);
        f.Solo = {QStringLiteral("000100000005X"), QStringLiteral("000100000027X")};
        const SentenciaLista s = ArmaSentenciaOrdenes(f);
        const auto sentencias = testsupport::sentenciasMotor(*data::gBaseDatos().gCnn, s.sql, s.valores);
        ASSERT_EQ(sentencias.size(), 1u);
        const QStringList plan = testsupport::planMotor(motor(), sentencias.front());
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_TRUE(plan.front().startsWith(QStringLiteral("SEARCH V_MV_Cpte USING INDEX")) &&
                    plan.front().contains(QStringLiteral("IDCOMPROBANTE=?")))
            << plan.join('\n').toStdString();
    }
    for (const char* tabla : {"V_MV_CpteInsumos", "V_MV_CPTE_OBSERV", "V_MV_CpteDoc", "V_MV_CpteTareas", "V_MV_CpteTerceros",
                              "V_MV_CpteEnComision", "V_MV_Cpte"}) {
        SCOPED_TRACE(tabla);
        const auto sentencias = testsupport::sentenciasMotor(
            *data::gBaseDatos().gCnn,
            QStringLiteral("DELETE %1 WHERE TC IN (?, ?) AND IDCOMPROBANTE = ? AND IDCOMPLEMENTO = ?")
                .arg(QLatin1String(tabla)),
            {QStringLiteral("OT"), QStringLiteral("  OT"), QStringLiteral("000100000005X"), 0});
        ASSERT_EQ(sentencias.size(), 1u);
        const QStringList plan = testsupport::planMotor(motor(), sentencias.front());
        ASSERT_EQ(plan.size(), 1) << plan.join('\n').toStdString();
        EXPECT_TRUE(plan.front().startsWith(QStringLiteral("SEARCH ")) &&
                    plan.front().contains(QStringLiteral("IDCOMPROBANTE=?")))
            << plan.front().toStdString();
    }
}

// The same comparison on SQL Server, through FreeTDS against the TDS test peer, which reads a
// statement without an order backwards: a handful of orders in every state, an application without a
// type, an order applied twice, an order of another type, a schedule and a machine's description.
testsupport::TdsPeer::Options opcionesPeer() {
    testsupport::TdsPeer::Options o;
    o.unorderedReversed = true;
    o.init = QStringLiteral(
        "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
        "IDCOMPLEMENTO INT, CUENTA NVARCHAR(15), SUCURSALCUENTA NVARCHAR(6), NOMBRE NVARCHAR(40), CODIGOMANT NVARCHAR(25), "
        "IDTECNICO NVARCHAR(4), FECHA DATETIME, FECHAESTINICIO DATETIME, FECHAESTFIN DATETIME, REPETICION INT, "
        "ANULADA INT, FINALIZADA INT);"
        "CREATE TABLE MV_APLICACION (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
        "TCO_ORIGEN NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE_ORIGEN NVARCHAR(13));"
        "CREATE TABLE V_MA_MANTENIMIENTOS (CODIGO NVARCHAR(25), DESCRIPCION NVARCHAR(40));"
        "CREATE TABLE V_MV_CRONOGRAMA (ID INTEGER PRIMARY KEY, IdComprobante NVARCHAR(13), IdComprobanteOrigen "
        "NVARCHAR(13), Frecuencia NVARCHAR(1), CADA INT, Repeticiones INT, Total_Repeticiones INT, Principal INT);"
        "INSERT INTO V_MV_CPTE VALUES "
        "(1, 'OT', '000100000005X', 0, '1120100002', '0', 'CINCO', 'M1', '   1', '2026-03-02 00:00:00', "
        "'2026-03-09 08:00:00', '2026-03-09 18:00:00', 0, 0, 0),"
        "(2, 'OT', '000100000001X', 0, '1120100001', '0', 'UNO', NULL, '   1', '2026-03-02 00:00:00', "
        "'2026-03-10 08:00:00', NULL, 0, 0, 0),"
        "(3, 'OT', '000100000003X', 0, '1120100001', '0', 'TRES', 'M1', '   2', '2026-03-01 00:00:00', "
        "'2026-03-09 08:00:00', '2026-03-11 18:00:00', 0, 0, 1),"
        "(4, '  OT', '000100000004X', 0, '1120100002', '0', 'CUATRO', NULL, '   2', '2026-03-01 00:00:00', "
        "'2026-03-08 08:00:00', '2026-03-08 18:00:00', 0, 0, 0),"
        "(5, 'OT', '000100000002X', 0, '1120100001', '0', 'DOS', NULL, '   1', NULL, NULL, NULL, 0, 0, 0),"
        "(6, 'OT', '000100000006X', 0, '1120100003', '0', 'SEIS', NULL, '   1', '2026-03-03 00:00:00', "
        "'2026-03-07 08:00:00', '2026-03-07 18:00:00', 1, 1, 0),"
        "(7, 'OT', '000100000007X', 0, '1120100003', '0', 'SIETE', NULL, '   2', '2026-03-03 00:00:00', "
        "'2026-03-12 08:00:00', '2026-03-12 18:00:00', 2, 0, 0),"
        "(8, 'OT', '000100000008X', 0, '1120100001', '0', 'OCHO', NULL, '   1', '2026-02-28 00:00:00', "
        "'2026-03-06 08:00:00', '2026-03-06 18:00:00', 0, 0, 1),"
        "(9, 'FC', '000100000001A', 0, '1120100001', '0', 'FACTURA', NULL, NULL, '2026-02-01 00:00:00', NULL, NULL, "
        "0, 0, 0);"
        "INSERT INTO MV_APLICACION VALUES (1, 'FC', '000100000001A', 'OT', '000100000008X'),"
        "(2, 'FC', '000100000002A', 'OT', '000100000008X'), (3, NULL, '000100000003A', 'OT', '000100000001X'),"
        "(4, 'FC', '000100000004A', 'OT', '000100000005X');"
        "INSERT INTO V_MA_MANTENIMIENTOS VALUES ('M1', 'COMPRESOR DE FRIO');"
        "INSERT INTO V_MV_CRONOGRAMA VALUES (1, '000100000006X', NULL, 'M', 1, 12, 1, 1),"
        "(2, '000100000007X', '000100000006X', 'M', 1, 12, 2, 0);");
    return o;
}

class SentenciaOrdenesServidor : public testsupport::PruebaConPeer<opcionesPeer> {
protected:
    Filas leeEnElServidor(const SentenciaLista& s) { return lee(cn->Execute(s.sql, s.valores)); }
};

TEST_F(SentenciaOrdenesServidor, DaLasFilasDeLaSentenciaAnteriorEnSuOrden) {
    std::vector<Caso> todos = casos();
    for (Caso& c : casos([](FiltroOrdenes& f) {
             f.TodosTecnicos = false;
             f.Tecnicos = {QStringLiteral("   1")};
             f.Cliente = QStringLiteral("1120100001");
         }))
        todos.push_back({c.nombre + QStringLiteral(", customer and technician"), c.filtro});
    int conFilas = 0;
    for (const Caso& c : todos) {
        SCOPED_TRACE(c.nombre.toStdString());
        const Filas antes = leeEnElServidor(ordenesanterior::SentenciaAnterior(c.filtro));
        const Filas ahora = leeEnElServidor(ArmaSentenciaOrdenes(c.filtro));
        ASSERT_FALSE(antes.columnas.isEmpty()) << peer.log().right(2000).toStdString();
        conFilas += !antes.filas.empty();
        comparaFilas(antes, ahora, !c.filtro.Top.isEmpty());
        comparaSolo(c.filtro, [this](const SentenciaLista& s) { return leeEnElServidor(s); });
    }
    EXPECT_GT(conFilas, int(todos.size()) * 3 / 4);
}

} // namespace
} // namespace sentenciaordenes
