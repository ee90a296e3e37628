// The work-order and order-note lists on the demo company: every filter lists exactly the orders
// the list's query selects (checked against plain statements of our own), with the state colours,
// amounts, repetitions and group headers the rows must carry.
#include "ListasFixture.h"

#include "base/ErrorProtocol.h"
#include "base/Runtime.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "workorders/ABM_Varios.h"
#include "workorders/Ordenes.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace workorders;

namespace listastest {
namespace {

// Expects the order table under the alias C and ends in a space, so that a case can append its own
// "AND ..." directly.
const QString kNoAnulada = QStringLiteral("C.TC = 'OT' AND C.ANULADA = 0 ");
// One application row naming the order as origin is enough to count it as invoiced. EXISTS, unlike
// a join, keeps an order with two such rows to a single id in the expected list.
const QString kAplicada =
    QStringLiteral("EXISTS (SELECT 1 FROM MV_APLICACION A WHERE A.TCO_ORIGEN = 'OT' AND A.IDCOMPROBANTE_ORIGEN = "
                   "C.IDCOMPROBANTE)");

// Adds nothing to the fixture but the suite's name. SetUp generates the demo company anew for each
// test, so a test may insert, update or rename without putting the data back for the next one.
class ListaOrdenesTest : public ListasFixture {};

// Runs a table of filters through CargaOrdenes and compares the ids with a select written here.
// The untouched filter means pending orders; Opcion 1 is finished, 2 all and 3 invoiced. Annulled
// orders are out of every case, and an applied order counts neither as pending nor as finished,
// whatever its FINALIZADA says.
TEST_F(ListaOrdenesTest, CadaFiltroListaLasOrdenesQueSeleccionaSuConsulta) {
    // The account with the most work orders, so that the client case has rows to find.
    const QString cuenta =
        valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' GROUP BY CUENTA ORDER BY COUNT(*) DESC").toString();
    // The ids keep their padding to four characters, because the check's IN compares them with the
    // stored column as they stand.
    const QStringList tecnicos = {QStringLiteral("   1"), QStringLiteral("   3")};
    struct Caso {
        const char* nombre;
        std::function<void(FiltroOrdenes&)> filtro;
        // Follows the WHERE of the check; its question marks take valores in order, so the two
        // must agree in number.
        QString donde;
        QVariantList valores;
    };
    // Some of the lambdas hold cuenta and tecnicos by reference, so the table has to stay in the
    // scope of both. A start date that is no date ("ayer") must leave the list as if no date had
    // been given.
    const std::vector<Caso> casos = {
        {"pendientes", [](FiltroOrdenes&) {}, kNoAnulada + QStringLiteral("AND C.FINALIZADA = 0 AND NOT ") + kAplicada, {}},
        {"finalizadas",
         [](FiltroOrdenes& f) { f.Opcion = 1; },
         kNoAnulada + QStringLiteral("AND C.FINALIZADA = 1 AND NOT ") + kAplicada,
         {}},
        {"facturadas", [](FiltroOrdenes& f) { f.Opcion = 3; }, kNoAnulada + QStringLiteral("AND ") + kAplicada, {}},
        {"todas", [](FiltroOrdenes& f) { f.Opcion = 2; }, kNoAnulada, {}},
        {"fechas",
         [](FiltroOrdenes& f) {
             // The cases for a single criterion start from all orders, so that the criterion alone
             // decides what is listed and not whether an order is pending.
             f.Opcion = 2;
             f.FechaDesde = QStringLiteral("01/03/2026");
             // The upper limit is midnight at the start of the day: the check selects an order due
             // to start on 20/03/2026 at 00:00, but not one due at 08:00 that day.
             f.FechaHasta = QStringLiteral("20/03/2026");
         },
         kNoAnulada + QStringLiteral("AND C.FECHAESTINICIO >= ? AND C.FECHAESTINICIO <= ?"),
         {QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 20), QTime(0, 0))}},
        {"fecha que no es fecha",
         [](FiltroOrdenes& f) { f.Opcion = 2, f.FechaDesde = QStringLiteral("ayer"); },
         kNoAnulada,
         {}},
        {"cliente",
         [&](FiltroOrdenes& f) {
             f.Opcion = 2;
             f.Cliente = cuenta;
         },
         kNoAnulada + QStringLiteral("AND C.CUENTA = ?"),
         {cuenta}},
        {"tecnicos",
         [&](FiltroOrdenes& f) {
             f.Opcion = 2;
             // The list of technicians counts only with this turned off; the next case fills the
             // same list, leaves the flag at its default and expects all orders.
             f.TodosTecnicos = false;
             f.Tecnicos = tecnicos;
         },
         kNoAnulada + QStringLiteral("AND C.IDTECNICO IN (?, ?)"),
         {tecnicos.at(0), tecnicos.at(1)}},
        {"tecnicos con la casilla de todos",
         [&](FiltroOrdenes& f) {
             f.Opcion = 2;
             f.Tecnicos = tecnicos;
         },
         kNoAnulada,
         {}},
        {"texto",
         [](FiltroOrdenes& f) {
             f.Opcion = 2;
             // The text is looked for in the order's name and comments and also in its tasks,
             // supplies and observations. The check uses IN for those three tables, so an order
             // with several matching tasks still appears once.
             f.Contenido = QStringLiteral("compresor");
         },
         kNoAnulada +
             QStringLiteral("AND (C.NOMBRE LIKE '%compresor%' OR C.COMENTARIOS LIKE '%compresor%' OR C.IDCOMPROBANTE "
                            "IN (SELECT IDCOMPROBANTE FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND (DESCRIPCION LIKE "
                            "'%compresor%' OR IDTAREA LIKE '%compresor%')) OR C.IDCOMPROBANTE IN (SELECT "
                            "IDCOMPROBANTE FROM V_MV_CPTEINSUMOS WHERE TC = 'OT' AND (DESCRIPCION LIKE "
                            "'%compresor%' OR IDARTICULO LIKE '%compresor%')) OR C.IDCOMPROBANTE IN (SELECT "
                            "IDCOMPROBANTE FROM V_MV_CPTE_OBSERV WHERE TC = 'OT' AND OBSERVACION LIKE "
                            "'%compresor%'))"),
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new filter for each case, so that nothing set by the previous one carries over.
        FiltroOrdenes f;
        c.filtro(f);
        const ResultadoLista r = CargaOrdenes(f);
        // Both lists come sorted as text from columna and idsDe, so the comparison says nothing
        // about the order of the rows. Duplicates are kept on both sides, so an order listed twice
        // makes it fail.
        const QStringList esperadas =
            columna(QStringLiteral("SELECT C.IDCOMPROBANTE FROM V_MV_CPTE C WHERE ") + c.donde, c.valores);
        // Keeps a case from passing because neither side found anything.
        EXPECT_FALSE(esperadas.isEmpty());
        EXPECT_EQ(idsDe(r.filas), esperadas);
    }
}

TEST_F(ListaOrdenesTest, TopLimitaLasOrdenesLeidas) {
    struct Caso {
        QString texto;
        // Leading digits count and the rest is dropped, so "12abc" gives 12. Empty text, zero and
        // text without a leading number fall back to 500, while a negative or fractional number
        // gives -1 instead of the default.
        int top;
    } casos[] = {{"", 500}, {"0", 500}, {"abc", 500}, {"12abc", 12}, {"7", 7}, {"-3", -1}, {"2.5", -1}};
    for (const Caso& c : casos) EXPECT_EQ(TopDeTexto(c.texto), c.top) << c.texto.toStdString();
    FiltroOrdenes f;
    f.Opcion = 2;
    f.Top = QStringLiteral("12");
    // Exactly twelve, so the demo company must hold at least that many orders that are not
    // annulled.
    EXPECT_EQ(CargaOrdenes(f).filas.size(), 12u);
}

// On the embedded engine the list's order is the one the engine read the orders in anyway (by
// date, then as stored) when the statement had no order: the TOP takes the orders it always took
// there, in the views it cuts most. Without an order the engine now walks whichever of the indexes
// the other options were given since is cheapest (the finished orders' by account, say), so the
// orders it took then are read on the indexes it had then.
TEST_F(ListaOrdenesTest, ElTopTomaLasOrdenesQueElMotorYaDaba) {
    // Reads the ids in the order the engine returns them. The fixture's columna would not do here:
    // it sorts, and the sequence is what this test compares.
    const auto lee = [](const QString& sql, const QVariantList& valores) {
        QStringList r;
        auto rs = data::gBaseDatos().AbreRecordset(sql, valores);
        for (; rs && !rs->Eof(); rs->MoveNext())
            r << inhouse::gUtil().ValorCampo(rs->Fields().Item(QStringLiteral("IDCOMPROBANTE")).Value());
        return r;
    };
    for (int opcion : {0, 1}) {
        SCOPED_TRACE(opcion);
        FiltroOrdenes f;
        f.Opcion = opcion;
        f.Top = QStringLiteral("5");
        // The statement is built without being run, so that the same text and values can be read
        // twice, with and without its ORDER BY.
        const SentenciaLista s = ArmaSentenciaOrdenes(f);
        const qsizetype orden = s.sql.lastIndexOf(QLatin1String(" ORDER BY V_MV_CPTE.FECHA, V_MV_CPTE.ID"));
        // Without a match the position is -1, and QString::left with a negative length returns the
        // whole text: the statement would then be compared with itself.
        ASSERT_GT(orden, 0) << s.sql.toStdString();
        const QStringList leidas = lee(s.sql, s.valores);
        EXPECT_EQ(leidas.size(), 5);
        // The indexes are dropped inside a transaction, so that the rollback brings them back. The
        // second pass of the loop drops the same names again and would fail if they were gone.
        data::gBaseDatos().gCnn->BeginTrans();
        for (const char* i : {"FINALIZADAS_FECHA", "FINALIZADAS_CARGA", "FINALIZADAS_INICIO", "FINALIZADAS_FIN",
                              "FINALIZADAS_CUENTA", "FECHA", "CARGA", "INICIO", "FIN"})
            ejecuta(QStringLiteral("DROP INDEX IX_V_MV_CPTE_OT_") + QLatin1String(i));
        // Has to be read before the rollback, while the dropped indexes are still missing. Cutting
        // the text at the ORDER BY leaves the engine to choose the sequence.
        const QStringList antes = lee(s.sql.left(orden), s.valores);
        data::gBaseDatos().gCnn->RollbackTrans();
        EXPECT_EQ(leidas, antes);
    }
}

// Rebuilds each row's cells from single-value selects and compares them with what the load
// produced. The amounts are added up along the way to check the list's total at the end.
TEST_F(ListaOrdenesTest, LasFilasLlevanElEstadoSuColorElResponsableYLosImportes) {
    FiltroOrdenes f;
    f.Opcion = 2;
    const ResultadoLista r = CargaOrdenes(f);
    ASSERT_FALSE(r.filas.empty());
    // Argentine format: a dot between thousands and a comma before the decimals.
    const QLocale ar(QLocale::Spanish, QLocale::Argentina);
    double total = 0;
    int coloreadas = 0;
    for (const FilaLista& fila : r.filas) {
        // The key must split into its parts before anything else is checked, as the order id taken
        // from it feeds all the selects below.
        const ClaveOrden k = PartesClave(fila.clave);
        ASSERT_TRUE(k.valida) << fila.clave.toStdString();
        SCOPED_TRACE(k.IdComprobante.toStdString());
        const QString estado = ABM_Varios::EstadoActual(QStringLiteral("OT"), k.IdComprobante, QString(), 0);
        if (estado.isEmpty()) {
            // An order without state movements (the placeholder of new tasks): no state, no colour.
            EXPECT_TRUE(fila.Celda(OT_CodigoEstado).isEmpty());
            EXPECT_FALSE(fila.colorEstado.isValid());
        } else {
            const QString desc = valor("SELECT Descripcion FROM V_TA_STATUS WHERE CODIGOESTADO = ?", {estado}).toString();
            // The code is trimmed for display only; the look-ups by CODIGOESTADO use the state as
            // EstadoActual returned it.
            EXPECT_EQ(fila.Celda(OT_CodigoEstado), estado.trimmed() + QLatin1Char(' ') + desc);
            const qint64 color = valor("SELECT Color FROM V_TA_STATUS WHERE CODIGOESTADO = ?", {estado}).toLongLong();
            // The stored number holds red in its lowest byte, then green, then blue. For example
            // 33023 is 0x0080FF, which gives red 255, green 128 and blue 0.
            EXPECT_EQ(fila.colorEstado, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
            coloreadas += fila.colorEstado.isValid();
        }
        // When no technician matches the order, valor returns an invalid variant whose text is
        // empty, so the cell must be empty too.
        EXPECT_EQ(fila.Celda(OT_Responsable),
                  valor("SELECT T.Nombre FROM V_TA_TECNICOS T, V_MV_CPTE C WHERE C.TC = 'OT' AND C.IDCOMPROBANTE = ? AND "
                        "T.IdTecnico = C.IDTECNICO",
                        {k.IdComprobante})
                      .toString());
        const double importe =
            valor("SELECT IMPORTE FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {k.IdComprobante}).toDouble();
        // Two decimals, padded on the left to 15 characters: 1234.5 becomes "1.234,50" after seven
        // spaces.
        EXPECT_EQ(fila.Celda(OT_Importe), ar.toString(importe, 'f', 2).rightJustified(15));
        // An order without a cost budget shows a run of spaces here, not an empty text; the cell
        // is empty only when the amounts are hidden.
        EXPECT_EQ(fila.Celda(OT_ImportePRC), QStringLiteral("               "));
        total += importe;
        const bool aplicada = valor("SELECT COUNT(*) FROM MV_APLICACION WHERE TCO_ORIGEN = 'OT' AND "
                                    "IDCOMPROBANTE_ORIGEN = ?",
                                    {k.IdComprobante})
                                  .toInt() > 0;
        const bool finalizada =
            valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {k.IdComprobante}).toBool();
        // Being applied wins over being finished: an order that is both has icon 2, a finished one
        // that is not applied has 3, and the rest have 1.
        EXPECT_EQ(fila.icono, aplicada ? 2 : finalizada ? 3 : 1);
        if (aplicada) EXPECT_TRUE(fila.Celda(OT_Estado).startsWith(QStringLiteral("Facturada en FC ")));
    }
    // Allows one row at most without a colour: with 40 rows the count must be above 38, so at
    // least 39.
    EXPECT_GT(coloreadas, int(r.filas.size()) - 2);
    // Both sums are in floating point, so they may differ by less than half a cent.
    EXPECT_NEAR(r.total, total, 0.005);
    // The money form of the balances page's totals, right-aligned in 15.
    EXPECT_EQ(TextoTotal(1234.5), QStringLiteral("Total: ") + QStringLiteral("$ 1.234,50").rightJustified(15));
    EXPECT_EQ(TextoTotal(0), QStringLiteral("Total: ") + QStringLiteral("$ 0,00").rightJustified(15));
    // "$ 54.799.164,99" is exactly 15 characters long, so no padding is left between it and the
    // label.
    EXPECT_EQ(TextoTotal(54799164.99), QStringLiteral("Total: $ 54.799.164,99"));
}

// A refused read of the load goes to the operator's answer: Reintentar reads again, Omitir goes on
// without it, Anular ends the load with no rows.
TEST_F(ListaOrdenesTest, UnaLecturaRechazadaSigueLaRespuestaDelOperador) {
    FiltroOrdenes f;
    f.Opcion = 2;
    // The undisturbed load is taken before any table is moved away; the cases below measure
    // themselves against it.
    const ResultadoLista todas = CargaOrdenes(f);
    ASSERT_GT(todas.filas.size(), 1u);
    // Makes reads of a table fail by renaming it, and renames it back. Each call with true needs
    // one with false before the table is moved again, or the rename itself fails.
    const auto aparta = [&](const char* tabla, bool apartada) {
        const QString t = QString::fromLatin1(tabla);
        ejecuta(apartada ? QStringLiteral("ALTER TABLE %1 RENAME TO %1_APARTE").arg(t)
                         : QStringLiteral("ALTER TABLE %1_APARTE RENAME TO %1").arg(t));
    };
    struct Caso {
        const char* nombre;
        const char* tabla;
        base::OnError respuesta;
        size_t filas;
        bool cancelado;
    };
    // MV_APLICACION belongs to the read of the list itself, so skipping it leaves no rows.
    // V_TA_TECNICOS only supplies names: skipping it keeps all the rows and empties their
    // Responsable cell.
    const Caso casos[] = {
        {"Reintentar la lista", "MV_APLICACION", base::OnError::Retry, todas.filas.size(), false},
        {"Omitir la lista", "MV_APLICACION", base::OnError::Next, 0, false},
        {"Anular en la lista", "MV_APLICACION", base::OnError::Leave, 0, true},
        {"Omitir los tecnicos", "V_TA_TECNICOS", base::OnError::Next, todas.filas.size(), false},
        {"Anular en los tecnicos", "V_TA_TECNICOS", base::OnError::Leave, 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        aparta(c.tabla, true);
        int preguntas = 0;
        const ResultadoLista r = CargaOrdenes(f, {}, [&](const base::VbError&, int) {
            ++preguntas;
            // The table is back before the read is tried again.
            if (c.respuesta == base::OnError::Retry) aparta(c.tabla, false);
            return c.respuesta;
        });
        // After a retry the handler has already put the table back, and a second rename would find
        // nothing to rename.
        if (c.respuesta != base::OnError::Retry) aparta(c.tabla, false);
        // One question per load: the retry succeeds the first time, and a skipped read of the
        // technicians is not asked about again for each row.
        EXPECT_EQ(preguntas, 1);
        EXPECT_EQ(r.filas.size(), c.filas);
        // Tells the two empty results apart: skipping the list is a load that ended normally,
        // ending it is a cancelled one.
        EXPECT_EQ(r.cancelado, c.cancelado);
        if (!r.filas.empty()) EXPECT_EQ(idsDe(r.filas), idsDe(todas.filas));
        // Holds only in the case that skips the technicians, since skipping the list leaves no
        // rows to look at.
        if (c.respuesta == base::OnError::Next && !r.filas.empty())
            for (const FilaLista& fila : r.filas) EXPECT_TRUE(fila.Celda(OT_Responsable).isEmpty());
    }
    // Without a handler a refused read reaches the caller.
    aparta("MV_APLICACION", true);
    EXPECT_THROW(CargaOrdenes(f), ordenes::FalloSql);
    aparta("MV_APLICACION", false);
}

// The expected orders are found by asking EstadoActual for each one, as the state is not read from
// a column of the order here.
TEST_F(ListaOrdenesTest, ElFiltroDeEstadoDejaSoloLasOrdenesEnEseEstado) {
    FiltroOrdenes f;
    f.Opcion = 2;
    f.CodigoEstado = QStringLiteral("5");
    const ResultadoLista r = CargaOrdenes(f);
    QStringList esperadas;
    // The ids come sorted from columna and are appended in that sequence, so the list needs no
    // sort of its own before it is compared with idsDe.
    for (const QString& id : columna(QStringLiteral("SELECT C.IDCOMPROBANTE FROM V_MV_CPTE C WHERE ") + kNoAnulada))
        if (ABM_Varios::EstadoActual(QStringLiteral("OT"), id, QString(), 0).trimmed() == QLatin1String("5"))
            esperadas << id;
    ASSERT_FALSE(esperadas.isEmpty());
    EXPECT_EQ(idsDe(r.filas), esperadas);
    // The total must cover the listed orders alone, without the amounts of those the state filter
    // dropped.
    double total = 0;
    for (const QString& id : esperadas)
        total += valor("SELECT IMPORTE FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDouble();
    EXPECT_NEAR(r.total, total, 0.005);
}

TEST_F(ListaOrdenesTest, UnaOrdenAplicadaPorDosComprobantesSeListaYSeSumaUnaVez) {
    const QString id = valor("SELECT IDCOMPROBANTE_ORIGEN FROM MV_APLICACION WHERE TCO_ORIGEN = 'OT'").toString();
    ASSERT_FALSE(id.isEmpty());
    // The order already has one application, so this gives it a second. A plain join would now
    // return it twice and count its amount twice.
    ejecuta(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, IMPORTE) "
                           "VALUES ('FC', '000100009999A', 'OT', ?, 1)"),
            {id});
    FiltroOrdenes f;
    f.Opcion = 3;
    const ResultadoLista r = CargaOrdenes(f);
    int veces = 0;
    double total = 0;
    for (const FilaLista& fila : r.filas) {
        // Characters 4 to 16 of the key are the order id. The amount is added before the other
        // orders are skipped, because the total covers every listed row.
        total +=
            valor("SELECT IMPORTE FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {fila.clave.mid(4, 13)}).toDouble();
        if (fila.clave.mid(4, 13) != id) continue;
        ++veces;
        // With several applications the cell names a single document, here the one just inserted.
        EXPECT_EQ(fila.Celda(OT_Estado), QStringLiteral("Facturada en FC 000100009999A"));
    }
    EXPECT_EQ(veces, 1);
    EXPECT_NEAR(r.total, total, 0.005);
}

// A budget's amount reads as the order's own amount beside it: thousands marks and two decimals.
TEST_F(ListaOrdenesTest, LosImportesDeLosPresupuestosSeMuestranComoElImporteDeLaOrden) {
    const QString id =
        valor("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND ANULADA = 0 ORDER BY IDCOMPROBANTE").toString();
    ASSERT_FALSE(id.isEmpty());
    // The order points to its cost and sale budgets by their ids; the two documents of type PR
    // that carry the amounts are inserted next.
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET PRCOSTO = 7001, PRVENTA = 7002 WHERE TC = 'OT' AND IDCOMPROBANTE = ?"),
            {id});
    for (const auto& [pr, importe] : {std::pair{"7001", 1234567.5}, std::pair{"7002", 0.25}})
        ejecuta(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IMPORTE) VALUES ('PR', ?, ?)"),
                {QString::fromLatin1(pr), importe});
    FiltroOrdenes f;
    f.Opcion = 2;
    const ResultadoLista r = CargaOrdenes(f);
    int vistas = 0;
    for (const FilaLista& fila : r.filas) {
        if (fila.clave.mid(4, 13) != id) continue;
        ++vistas;
        EXPECT_EQ(fila.Celda(OT_PRCosto), QStringLiteral("7001"));
        // "1.234.567,50" has 12 characters, so three spaces go before it.
        EXPECT_EQ(fila.Celda(OT_ImportePRC), QStringLiteral("1.234.567,50").rightJustified(15));
        EXPECT_EQ(fila.Celda(OT_PRVenta), QStringLiteral("7002"));
        EXPECT_EQ(fila.Celda(OT_ImportePRV), QStringLiteral("0,25").rightJustified(15));
    }
    // Without this the test would pass if the order were not listed at all, as the checks in the
    // loop would not run.
    EXPECT_EQ(vistas, 1);
}

TEST_F(ListaOrdenesTest, SinElDerechoALosImportesNoSeLeeNingunImporte) {
    FiltroOrdenes f;
    f.Opcion = 2;
    f.MuestraImportes = false;
    const ResultadoLista r = CargaOrdenes(f);
    ASSERT_FALSE(r.filas.empty());
    for (const FilaLista& fila : r.filas)
        for (int c = OT_Importe; c <= OT_ImportePRV; ++c) EXPECT_TRUE(fila.Celda(c).isEmpty());
    // An exact comparison will do, as no amount may have been added to the total.
    EXPECT_EQ(r.total, 0.0);
}

// Loads the pending orders grouped, after giving one order a schedule as master, another as a
// later occurrence and leaving a third without any. Header rows and order rows come mixed in one
// list and are told apart by cabecera.
TEST_F(ListaOrdenesTest, AgrupadaPoneCabecerasPorCuentaYLasRepeticionesDelCronograma) {
    // A schedule of twelve monthly occurrences: its master and its third occurrence.
    const QStringList ids =
        columna("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND ANULADA = 0 AND FINALIZADA = 0");
    ASSERT_GE(ids.size(), 3);
    const QString maestra = ids.at(0), tercera = ids.at(1), sola = ids.at(2);
    // Clears the schedules the demo data may have given these three orders; the third must have
    // none for its check below.
    ejecuta(QStringLiteral("DELETE FROM V_MV_CRONOGRAMA WHERE IdComprobante IN (?, ?, ?)"), {maestra, tercera, sola});
    // Going by the text expected below, Repeticiones holds the length of the schedule and
    // Total_Repeticiones the place of this occurrence in it: 12 and 1 read "1 de 12".
    ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, IdComprobanteOrigen, Frecuencia, CADA, "
                           "Repeticiones, Total_Repeticiones, Principal) VALUES (?, NULL, 'M', 1, 12, 1, 1)"),
            {maestra});
    ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, IdComprobanteOrigen, Frecuencia, CADA, "
                           "Repeticiones, Total_Repeticiones, Principal) VALUES (?, ?, 'M', 1, 12, 3, 0)"),
            {tercera, maestra});
    FiltroOrdenes f;
    f.Agrupar = true;
    const ResultadoLista r = CargaOrdenes(f);
    QString grupo;
    int cabeceras = 0;
    for (const FilaLista& fila : r.filas) {
        if (fila.cabecera) {
            ++cabeceras;
            EXPECT_FALSE(PartesClave(fila.clave).valida);
            EXPECT_TRUE(fila.Celda(OT_Orden).startsWith(QLatin1Char('*')) &&
                        fila.Celda(OT_Orden).endsWith(QLatin1Char('*')));
            EXPECT_EQ(fila.Celda(OT_Asunto), QStringLiteral("***"));
            // Compares with the previous header only. An account split by another one in between
            // is caught by the number of headers at the end.
            EXPECT_NE(fila.Celda(OT_Orden), grupo) << "una cuenta con dos cabeceras";
            grupo = fila.Celda(OT_Orden);
            continue;
        }
        const QString id = fila.clave.mid(4, 13);
        if (id == maestra) {
            EXPECT_EQ(fila.Celda(OT_Repeticion), QStringLiteral("1 de 12 Cada 1 Mes/es"));
            EXPECT_TRUE(fila.negritaMaestra);
            // The master names itself as origin, as does an order without a schedule; a later
            // occurrence names its master.
            EXPECT_EQ(fila.Celda(OT_Origen), maestra);
        } else if (id == tercera) {
            EXPECT_EQ(fila.Celda(OT_Repeticion), QStringLiteral("3 de 12 Cada 1 Mes/es"));
            EXPECT_FALSE(fila.negritaMaestra);
            EXPECT_EQ(fila.Celda(OT_Origen), maestra);
        } else if (id == sola) {
            // Without a schedule row the fixed words of the text remain and the values between
            // them are blank.
            EXPECT_EQ(fila.Celda(OT_Repeticion), QStringLiteral(" de  Cada  "));
            EXPECT_EQ(fila.Celda(OT_Origen), sola);
        }
    }
    // One header for each pair of account and branch. IFNULL is needed because joining text to
    // NULL gives NULL, which would fold all accounts without a branch into one.
    EXPECT_EQ(cabeceras,
              columna(QStringLiteral("SELECT DISTINCT CUENTA || '/' || IFNULL(SUCURSALCUENTA, '') FROM V_MV_CPTE C "
                                     "WHERE C.TC = 'OT' AND C.FINALIZADA = 0 AND NOT ") +
                      kAplicada)
                  .size());
    EXPECT_EQ(TextoRepeticion(0, 1, 1, QStringLiteral("M")), QStringLiteral("Sin repeticiones"));
    // The arguments are the length of the schedule, the place in it, the interval and the unit: 4,
    // 2 and 2 with "s" read "2 de 4 Cada 2 Semana/s". The letter may be lower case, and a length
    // of zero gives the text without repetitions.
    EXPECT_EQ(TextoRepeticion(4, 2, 2, QStringLiteral("s")), QStringLiteral("2 de 4 Cada 2 Semana/s"));
    EXPECT_EQ(TextoRepeticion(4, 2, 1, QStringLiteral("D")), QStringLiteral("2 de 4 Cada 1 Dia/s"));
}

TEST_F(ListaOrdenesTest, LasNotasDePedidoSeFiltranPorEstadoYVendedor) {
    const QString aplicada = QStringLiteral("EXISTS (SELECT 1 FROM MV_APLICACION A WHERE A.TCO_ORIGEN = 'NP' AND "
                                            "A.IDCOMPROBANTE_ORIGEN = C.IDCOMPROBANTE)");
    const QString base = QStringLiteral("SELECT C.IDCOMPROBANTE FROM V_MV_CPTE C WHERE C.TC = 'NP' AND C.ANULADA = 0 ");
    const QString vendedor = valor("SELECT IDVENDEDOR FROM V_MV_CPTE WHERE TC = 'NP' GROUP BY IDVENDEDOR ORDER BY "
                                   "COUNT(*) DESC")
                                 .toString();
    // The numbers differ from those of the work orders: here 2 is invoiced and 3 is all, while
    // there 3 is invoiced and 2 is all.
    struct Caso {
        int opcion;
        QString donde;
    } casos[] = {{0, QStringLiteral("AND C.FINALIZADA = 0 AND NOT ") + aplicada},
                 {1, QStringLiteral("AND C.FINALIZADA = 1 AND NOT ") + aplicada},
                 {2, QStringLiteral("AND ") + aplicada},
                 {3, QString()}};
    // A single option may be empty in the demo data, so only the sum over the four is required to
    // be above zero.
    int listadas = 0;
    for (const Caso& c : casos) {
        FiltroNotasPedido f;
        f.Opcion = c.opcion;
        const ResultadoLista r = CargaNotasPedido(f);
        EXPECT_EQ(idsDe(r.filas), columna(base + c.donde)) << c.opcion;
        listadas += int(r.filas.size());
        for (const FilaLista& fila : r.filas) {
            // The mark follows FINALIZADA even for an invoiced note, whose icon is 2 and whose
            // state text names the invoice, so the icon alone does not decide it.
            EXPECT_EQ(fila.marcada, fila.icono == 3 || fila.Celda(NP_Estado) == QLatin1String("Finalizada") ||
                                        valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'NP' AND IDCOMPROBANTE = ?",
                                              {fila.clave.mid(4, 13)})
                                            .toBool());
            if (fila.icono == 2) EXPECT_TRUE(fila.Celda(NP_Estado).startsWith(QStringLiteral("Facturada en ")));
        }
    }
    EXPECT_GT(listadas, 0);
    FiltroNotasPedido f;
    f.Opcion = 3;
    // As with the technicians, the list of sellers is given together with turning off the flag for
    // all of them.
    f.TodosVendedores = false;
    f.Vendedores = {vendedor};
    EXPECT_EQ(idsDe(CargaNotasPedido(f).filas), columna(base + QStringLiteral("AND C.IDVENDEDOR = ?"), {vendedor}));
}

TEST_F(ListaOrdenesTest, LaCargaCanceladaDejaLasFilasLeidas) {
    FiltroOrdenes f;
    f.Opcion = 2;
    int puntos = 0;
    // The callback lets ten calls pass and asks to stop at the eleventh. Rows read until then are
    // kept, unlike when the operator ends the load after a refused read, which leaves none; both
    // set cancelado.
    const ResultadoLista r = CargaOrdenes(f, [&] { return ++puntos > 10; });
    EXPECT_TRUE(r.cancelado);
    EXPECT_GT(r.filas.size(), 0u);
    EXPECT_LT(r.filas.size(), 10u);
}

} // namespace
} // namespace listastest
