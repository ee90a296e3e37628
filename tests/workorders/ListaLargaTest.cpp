// A long work-order list (more orders than the chunked look-ups take, so the states come from one
// pass over every movement) shows each order's own state, colour and amount, whatever the spelling
// of its keys; and it is built from the cells the result keeps: an order's key, type, line, flags,
// amount and the movements' codes are read without a text or value made per cell, so the load's
// allocations follow the orders it lists, not the cells it looks at. They are counted through the C
// library's allocator, not timed.
#include "ListasFixture.h"

#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "platform/ado/sqlite/Extensions.h"
#include "workorders/ABM_Varios.h"

#include <QColor>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {
std::atomic<long> g_reservas{0};
}

// Counts the allocations made through the C library (Qt's texts and containers and the standard
// library's come here); the real allocator does the work.
extern "C" void* __libc_malloc(size_t);
extern "C" void* malloc(size_t n) {
    g_reservas.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}

using namespace workorders;

namespace listastest {
namespace {

class ListaLargaTest : public ListasFixture {
protected:
    void crudo(const char* sql) {
        sqlite3* db = ado::sqlite::nativeHandle(*data::gBaseDatos().gCnn);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
    }
};

TEST_F(ListaLargaTest, TresMilOrdenesLlevanSusEstadosYSeArmanSinUnTextoPorCelda) {
    // 3,000 orders: every seventh of type "  OT", every fifth spelled with a small letter; two
    // movements each (the later one on a blank task, some on a Null task or a line), the key of
    // every third spelled in small letters.
    crudo("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, NOMBRE, "
          "COMENTARIOS, IMPORTE, IDTECNICO, FECHAESTINICIO, ANULADA, FINALIZADA, USUARIO) SELECT "
          "CASE WHEN i % 7 = 0 THEN '  OT' ELSE 'OT' END, '0009' || substr('0000000' || i, -8) || "
          "CASE WHEN i % 5 = 0 THEN 'x' ELSE 'X' END, 0, '0009', substr('0000000' || i, -8), 'X', "
          "'2025-05-01 00:00:00', '1120100001', 'CLIENTE ' || i, 'Orden ' || i, i * 1.25, '   ' || (1 + i % 4), "
          "'2025-05-02 08:00:00', 0, i % 2, 'ADMIN' FROM n");
    crudo("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
          "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, SECUENCIA) "
          "SELECT 800000 + i, '   1', 'OT', '0009' || substr('0000000' || i, -8) || 'X', '   1', '   1', "
          "'2025-05-02 00:00:00', 1 FROM n UNION ALL "
          "SELECT 810000 + i, '   1', 'OT', '0009' || substr('0000000' || i, -8) || CASE WHEN i % 3 = 0 THEN 'x' "
          "ELSE 'X' END, CASE WHEN i % 4 = 0 THEN '   2' WHEN i % 4 = 1 THEN NULL ELSE '    ' END, "
          "'   ' || (1 + i % 5), '2025-05-03 00:00:00', CASE WHEN i % 6 = 0 THEN NULL ELSE i % 2 END FROM n");
    FiltroOrdenes f;
    f.Opcion = 2;
    f.Top = QStringLiteral("100000");
    (void)CargaOrdenes(f); // the engine's and the layer's first-use allocations
    const long antes = g_reservas.load();
    const ResultadoLista r = CargaOrdenes(f);
    const long reservas = g_reservas.load() - antes;
    ASSERT_GT(r.filas.size(), 3000u);
    // Its reads take about three allocations per order; the rows, one per order for its key and a
    // few for the keys spelled otherwise. A text or value made per cell looked at takes twenty.
    EXPECT_LT(reservas, 12 * long(r.filas.size())) << "a text or value was made per cell read";

    QHash<QString, QColor> colores;
    for (const QString& c : columna(QStringLiteral("SELECT CODIGOESTADO FROM V_TA_STATUS"))) {
        const QVariant color = valor(QStringLiteral("SELECT Color FROM V_TA_STATUS WHERE CODIGOESTADO = ?"), {c});
        colores.insert(c.trimmed(), color.isNull() ? QColor() : data::ColorWindows(color.toLongLong()));
    }
    int vistas = 0;
    double total = 0;
    for (const FilaLista& fila : r.filas) {
        const ClaveOrden k = PartesClave(fila.clave);
        ASSERT_TRUE(k.valida) << fila.clave.toStdString();
        total += fila.importe;
        if (!k.IdComprobante.startsWith(QLatin1String("0009"))) continue;
        ++vistas;
        const int i = k.Numero.toInt();
        SCOPED_TRACE(fila.clave.toStdString());
        EXPECT_EQ(fila.clave.left(4), QStringLiteral("  OT"));
        EXPECT_EQ(k.IdComprobante.right(1), QString(i % 5 == 0 ? QStringLiteral("x") : QStringLiteral("X")));
        EXPECT_DOUBLE_EQ(fila.importe, i * 1.25);
        const QString estado = ABM_Varios::EstadoActual(QStringLiteral("OT"), k.IdComprobante, QString(), 0).trimmed();
        ASSERT_FALSE(estado.isEmpty());
        EXPECT_TRUE(fila.codigoEstado.startsWith(estado + QLatin1Char(' '))) << fila.codigoEstado.toStdString();
        EXPECT_EQ(fila.colorEstado, colores.value(estado));
        EXPECT_EQ(fila.icono, i % 2 ? 3 : 1);
    }
    EXPECT_EQ(vistas, 3000);
    EXPECT_DOUBLE_EQ(r.total, total);
}

} // namespace
} // namespace listastest
