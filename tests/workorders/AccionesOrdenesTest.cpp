// The actions of the work-order list on the demo company: the rows each one writes, the refusals it
// tells, the failures it counts, and the group headers it passes over.
#include "ListasFixture.h"

#include "base/ScriptedDialogs.h"
#include "base/Variant.h"
#include "data/DB_Dll.h"
#include "workorders/AccionesOrdenes.h"

#include <gtest/gtest.h>

using namespace workorders;

namespace listastest {
namespace {

// Runs the work-order actions against the demo database and checks both the rows left behind and
// the messages shown. The fixture's helpers pick orders by their state with SQL, and most tests
// turn an id into a list key with clave, call one action, then read single columns back with
// valor. Lambdas take the place of the date dialog and of the progress sign. Orders and expected
// values are picked before the action runs, because finishing, deleting or retyping an order
// changes what those same queries would find. Where a test reads messages in several stages, it
// clears dlg first so earlier ones are not counted.
class AccionesOrdenesTest : public ListasFixture {
protected:
    // A pending order that no voucher took, with task lines.
    QString pendiente(int n = 0) {
        // An order listed in MV_APLICACION would be refused by EliminarOrdenes as billed, so those
        // are left out. The EXISTS on tasks keeps later checks on task rows from passing merely
        // because there were none. There is no ORDER BY, so n is only a position in the result,
        // not an age or a number.
        const QStringList ids = columna(
            "SELECT C.IDCOMPROBANTE FROM V_MV_CPTE C WHERE C.TC = 'OT' AND C.FINALIZADA = 0 AND C.ANULADA = 0 AND "
            "C.IDCOMPROBANTE <> '999000000000X' AND NOT EXISTS (SELECT 1 FROM MV_APLICACION A WHERE A.TCO_ORIGEN = 'OT' "
            "AND A.IDCOMPROBANTE_ORIGEN = C.IDCOMPROBANTE) AND EXISTS (SELECT 1 FROM V_MV_CPTETAREAS T WHERE T.TC = 'OT' "
            "AND T.IDCOMPROBANTE = C.IDCOMPROBANTE)");
        // Past the last match this gives an empty string instead of failing; the search loop in
        // the origin test depends on that to stop.
        return ids.value(n);
    }
    // Finished but not applied to any voucher, so a refusal to delete it can only come from its
    // being finished. Empty when the data has no such order.
    QString finalizada() {
        return columna(
                   "SELECT C.IDCOMPROBANTE FROM V_MV_CPTE C WHERE C.TC = 'OT' AND C.FINALIZADA = 1 AND C.ANULADA = 0 AND "
                   "NOT EXISTS (SELECT 1 FROM MV_APLICACION A WHERE A.TCO_ORIGEN = 'OT' AND A.IDCOMPROBANTE_ORIGEN = "
                   "C.IDCOMPROBANTE)")
            .value(0);
    }
    qint64 cuantas(const QString& tabla, const QString& id) {
        // The schedule table is matched by order id alone, while the other tables also need the
        // type, since an id by itself does not say which kind of voucher it belongs to.
        const QString tc = tabla.compare(QLatin1String("V_MV_CRONOGRAMA"), Qt::CaseInsensitive) == 0
                               ? QString()
                               : QStringLiteral(" AND TC = 'OT'");
        return valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE IDCOMPROBANTE = ?") + tc, {id})
            .toLongLong();
    }
};

TEST_F(AccionesOrdenesTest, CambiarFechasEscribeLaOrdenElCronogramaYLaAgendaGrupal) {
    const QString id = pendiente();
    ASSERT_FALSE(id.isEmpty());
    // Gives the order a schedule row, so that the FECHA_INICIO check below has a row to read.
    ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, CADA, Repeticiones, Total_Repeticiones, "
                           "Principal) VALUES (?, 'M', 1, 4, 1, 1)"),
            {id});
    QString propuestaF, propuestaH;
    // The callback plays the dialog: it receives the proposed texts by reference, overwrites them
    // with the user's entry and returns true to accept. The proposals are copied out first because
    // the assignment destroys them.
    ASSERT_TRUE(CambiarFechas(clave(id), [&](QString& F, QString& H) {
        propuestaF = F;
        propuestaH = H;
        F = QStringLiteral("10/04/26");
        H = QStringLiteral("14:30");
        return true;
    }));
    EXPECT_EQ(propuestaF.size(), 8); // dd/mm/yy
    EXPECT_EQ(propuestaH.size(), 5); // hh:mm
    // The text is read day first and the two-digit year lands in the 2000s: "10/04/26" with
    // "14:30" becomes 10 April 2026, 14:30.
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime(),
              QDateTime(QDate(2026, 4, 10), QTime(14, 30)));
    EXPECT_EQ(valor("SELECT FECHA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime().date(),
              QDate(2026, 4, 10));
    EXPECT_EQ(valor("SELECT FECHAESTFIN FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime().date(),
              QDate(2026, 4, 10));
    EXPECT_EQ(valor("SELECT FECHA_INICIO FROM V_MV_CRONOGRAMA WHERE IDCOMPROBANTE = ?", {id}).toDateTime(),
              QDateTime(QDate(2026, 4, 10), QTime(14, 30)));
    // "OTAgendar" is "SI" in the demo: one entry, in the group agenda, at the new time.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt(), 1);
    EXPECT_EQ(valor("SELECT NombreAgenda FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toString(),
              QStringLiteral("QUORVEL"));
    EXPECT_EQ(valor("SELECT StartDateTime FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime(),
              QDateTime(QDate(2026, 4, 10), QTime(14, 30)));

    // With the hour cleared the order starts at midnight and its entry at 10:00.
    ASSERT_TRUE(CambiarFechas(clave(id), [&](QString& F, QString& H) {
        // A four-digit year is accepted too. This second change runs on the same order, so it must
        // move an agenda entry that already exists.
        F = QStringLiteral("11/04/2026");
        H.clear();
        return true;
    }));
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime(),
              QDateTime(QDate(2026, 4, 11), QTime(0, 0)));
    EXPECT_EQ(valor("SELECT StartDateTime FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toDateTime(),
              QDateTime(QDate(2026, 4, 11), QTime(10, 0)));
}

TEST_F(AccionesOrdenesTest, CambiarFechasNoEscribeNadaConUnaFechaOHoraInvalidaNiAlCancelar) {
    const QString id = pendiente();
    // Taken once before all the refused attempts and compared after them, so a write by any single
    // case shows up at the end.
    const QVariant antes = valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id});
    const int agenda = valor("SELECT COUNT(*) FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt();
    // mensaje is compared as a prefix. The cases are a day that February lacks, an hour past 23, a
    // valid date with extra text behind it, which must be refused whole, and an empty date. An
    // empty hour is allowed, so the last case complains about the date.
    struct Caso {
        QString F, H, mensaje;
    } casos[] = {{"31/02/26", "10:00", "La fecha ingresada no es válida: 31/02/26"},
                 {"10/04/26", "25:10", "La hora ingresada no es válida: 25:10"},
                 {"10/04/26'; DELETE V_MV_CPTE; --", "10:00", "La fecha ingresada no es válida"},
                 {"", "", "La fecha ingresada no es válida"}};
    for (const Caso& c : casos) {
        // Messages pile up across calls; without this the count of one would fail from the second
        // case on.
        dlg->clear();
        EXPECT_FALSE(CambiarFechas(clave(id), [&](QString& F, QString& H) {
            F = c.F;
            H = c.H;
            return true;
        }));
        ASSERT_EQ(mensajes().size(), 1);
        EXPECT_TRUE(mensajes().first().startsWith(c.mensaje)) << mensajes().first().toStdString();
    }
    // Returning false is the user cancelling.
    EXPECT_FALSE(CambiarFechas(clave(id), [](QString&, QString&) { return false; }));
    EXPECT_EQ(valor("SELECT FECHAESTINICIO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}), antes);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CalendarEvents WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt(), agenda);

    // A finished order is refused before the dialog opens.
    dlg->clear();
    bool preguntado = false;
    // The assignment inside the return both records that the dialog was opened and accepts it, so
    // a missing early refusal would be noticed.
    EXPECT_FALSE(CambiarFechas(clave(finalizada()), [&](QString&, QString&) { return preguntado = true; }));
    EXPECT_FALSE(preguntado);
    EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Este comprobante se encuentra finalizado, no se puede modificar")});
}

TEST_F(AccionesOrdenesTest, FinalizarTerminaLaOrdenYSusTareasYCuentaLasRechazadas) {
    const QString id = pendiente();
    const QString anulada = columna("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND ANULADA = 1").value(0);
    ASSERT_FALSE(anulada.isEmpty());
    // The page's sign is told each order before it is finished: which of the ticked ones, of how many.
    QList<QPair<int, int>> avance;
    // Three keys go in: a pending order, a group header and an annulled order. The header is left
    // out of the total, so the sign hears 0 of 2 and then 1 of 2, and the result is one processed
    // and one failed.
    const ResultadoMasivo r = FinalizarOrdenes({clave(id), QStringLiteral("  OT7"), clave(anulada)},
                                               [&](int hechas, int total) { avance.append({hechas, total}); });
    EXPECT_EQ(avance, (QList<QPair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(r.procesadas, 1);
    EXPECT_EQ(r.fallidas, 1);
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {id}).toInt(), 1);
    // Finishing the order must also put a real end date on its task lines, leaving none open.
    EXPECT_EQ(
        valor("SELECT COUNT(*) FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND IDCOMPROBANTE = ? AND FECHAREALFIN IS NULL", {id})
            .toInt(),
        0);
    ASSERT_EQ(mensajes().size(), 1);
    EXPECT_TRUE(mensajes().first().startsWith(QStringLiteral("La Orden de Trabajo informada fue anulada previamente!!!")));
    EXPECT_TRUE(mensajes().first().endsWith(QStringLiteral(" OT ") + anulada));
    EXPECT_EQ(TextoCierre(r.fallidas), QStringLiteral("Proceso Finalizado\r\n1 órdenes no se pudieron procesar"));
    EXPECT_EQ(TextoCierre(0), QStringLiteral("Proceso Finalizado"));
}

TEST_F(AccionesOrdenesTest, EliminarBorraLaPendienteConTodoLoQueCuelgaYRespetaFinalizadasYFacturadas) {
    const QString id = pendiente();
    const QString fin = finalizada();
    const QString facturada = columna("SELECT A.IDCOMPROBANTE_ORIGEN FROM MV_APLICACION A, V_MV_CPTE C WHERE "
                                      "A.TCO_ORIGEN = 'OT' AND C.TC = 'OT' AND C.IDCOMPROBANTE = A.IDCOMPROBANTE_ORIGEN")
                                  .value(0);
    ASSERT_FALSE(facturada.isEmpty());
    // Reopens the billed order so that the refusal has to come from its voucher and not from its
    // being finished.
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET FINALIZADA = 0 WHERE TC = 'OT' AND IDCOMPROBANTE = ?"), {facturada});
    // The note here and the schedule row below give the deletion something to remove in those
    // tables.
    ejecuta(QStringLiteral("INSERT INTO V_MV_CPTE_OBSERV (TC, IDCOMPROBANTE, IDCOMPLEMENTO, OBSERVACION) VALUES ('OT', ?, "
                           "0, 'nota')"),
            {id});
    ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, Repeticiones) VALUES (?, 'M', 2)"),
            {id});
    ASSERT_GT(cuantas("V_MV_CPTETAREAS", id), 0);
    // Refused orders stand on both sides of the pending one, which shows that a failure does not
    // stop the run. Of four keys, one is deleted, two fail and the header counts as neither.
    const ResultadoMasivo r = EliminarOrdenes({clave(fin), QStringLiteral("  OT3"), clave(id), clave(facturada)});
    EXPECT_EQ(r.procesadas, 1);
    EXPECT_EQ(r.fallidas, 2);
    for (const char* t : {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CPTE_OBSERV", "V_MV_CPTEINSUMOS", "V_MV_CRONOGRAMA"})
        EXPECT_EQ(cuantas(QString::fromLatin1(t), id), 0) << t;
    EXPECT_EQ(cuantas("V_MV_CPTE", fin), 1);
    EXPECT_EQ(cuantas("V_MV_CPTE", facturada), 1);
    // The messages follow the order of the keys and quote the whole key, not just the id. Joining
    // them into one string compares count, order and text together.
    EXPECT_EQ(mensajes().join("\n").toStdString(),
              (QStringList{QStringLiteral("El comprobante OT ") + clave(fin) +
                               QStringLiteral(" esta finalizada, no se puede eliminar!"),
                           QStringLiteral("El comprobante OT ") + clave(facturada) +
                               QStringLiteral(" esta facturada, no se puede eliminar!")})
                  .join("\n")
                  .toStdString());
}

// The account's orders stored right-aligned ("  OT") by another program of the suite: the origin
// proposed is still the account's first order.
TEST_F(AccionesOrdenesTest, ElOrigenPropuestoEncuentraOrdenesAlineadasALaDerecha) {
    const QString a = pendiente(0);
    const QString cuenta = valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {a}).toString();
    const QString sucursal =
        valor("SELECT IFNULL(SUCURSALCUENTA, '') FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {a}).toString();
    // Must be read before the update below, after which TC = 'OT' may no longer match these rows.
    // IFNULL lets a missing branch equal an empty one, and ordering by FECHA puts the oldest order
    // first.
    const QString primera = valor("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND ANULADA = 0 AND CUENTA = ? AND "
                                  "IFNULL(SUCURSALCUENTA, '') = ? ORDER BY FECHA",
                                  {cuenta, sucursal})
                                .toString();
    ASSERT_FALSE(primera.isEmpty());
    ejecuta(QStringLiteral("UPDATE V_MV_CPTE SET TC = '  OT' WHERE TC = 'OT' AND CUENTA = ?"), {cuenta});
    const PropuestaOrigen p = ProponerOrigen(clave(a));
    ASSERT_TRUE(p.hay);
    EXPECT_EQ(p.Cuenta, cuenta);
    // The three parts joined again give the order id: four digits of branch, eight of number and
    // the letter.
    EXPECT_EQ(p.Sucursal + p.Numero + p.Letra, primera);
}

TEST_F(AccionesOrdenesTest, CambiarOrigenSoloTocaLasOrdenesDeLaCuentaYSusCronogramas) {
    const QString a = pendiente(0);
    QString b;
    const QString cuentaA = valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {a}).toString();
    // Looks for a pending order of a different account. If the data has none, pendiente runs out,
    // returns an empty id and the assertion ends the loop.
    for (int i = 1; b.isEmpty(); ++i) {
        const QString x = pendiente(i);
        ASSERT_FALSE(x.isEmpty());
        if (valor("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {x}).toString() != cuentaA) b = x;
    }
    ejecuta(QStringLiteral("INSERT INTO V_MV_CRONOGRAMA (IdComprobante, Frecuencia, Repeticiones, Total_Repeticiones) "
                           "VALUES (?, 'M', 2, 5)"),
            {a});
    const PropuestaOrigen p = ProponerOrigen(clave(a));
    ASSERT_TRUE(p.hay);
    EXPECT_EQ(p.Cuenta, cuentaA);
    EXPECT_FALSE(p.Descripcion.isEmpty());
    EXPECT_EQ(
        p.Sucursal + p.Numero + p.Letra,
        valor("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'OT' AND ANULADA = 0 AND CUENTA = ? ORDER BY FECHA", {cuentaA})
            .toString());
    const QString origen = QStringLiteral("000199999999X");
    // The blanks after the account must not prevent the match. Order b belongs to another account
    // and is passed over like the header, so three keys give one processed and no failures.
    const ResultadoMasivo r = CambiarOrigenOrdenes({clave(a), clave(b), QStringLiteral("  OT1")}, origen, cuentaA + "  ");
    EXPECT_EQ(r.procesadas, 1);
    EXPECT_EQ(r.fallidas, 0);
    EXPECT_EQ(valor("SELECT COMPROBANTEORIGEN FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {a}).toString(),
              origen);
    EXPECT_EQ(valor("SELECT TCORIGEN FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {a}).toString(),
              QStringLiteral("OT"));
    EXPECT_EQ(valor("SELECT IDCOMPROBANTEORIGEN FROM V_MV_CRONOGRAMA WHERE IDCOMPROBANTE = ?", {a}).toString(), origen);
    EXPECT_NE(valor("SELECT COMPROBANTEORIGEN FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", {b}).toString(),
              origen);
}

TEST_F(AccionesOrdenesTest, LosTextosParaLosProgramasDeLaSuite) {
    // The key is the type right-aligned to four characters, then branch 0001, number 00000012,
    // letter X and a tail of " 0".
    const QString k = QStringLiteral("  OT000100000012X 0");
    // The blank before the tail is dropped, so "X 0" arrives as "X0".
    EXPECT_EQ(ParametroEditarOrden(k), QStringLiteral("@Opcion:frmmvotrabajo/modificacion|@NroComprobante000100000012X0|"));
    EXPECT_EQ(ParametroNuevaOrden(), QStringLiteral("@ParametroAdicional=@Opcion:frmmvotrabajo|@NroComprobante=|"));
    // The technician's code is trimmed and placed after the id and a "0", giving "X02"; when it is
    // present, the filter is ignored.
    EXPECT_EQ(ParametroCargarTarea(k, QStringLiteral("   2"), QStringLiteral("'   1','   3'")),
              QStringLiteral("000100000012X02"));
    // A user who is no technician hands the last filter over; the caller's texts stay as they were.
    const QString tecnico, filtro = QStringLiteral("'0007','0001'");
    // Without a technician the filter takes that place with its quotes removed: "X0" followed by
    // "0007,0001".
    EXPECT_EQ(ParametroCargarTarea(k, tecnico, filtro), QStringLiteral("000100000012X00007,0001"));
    EXPECT_TRUE(tecnico.isEmpty());
    const ClaveOrden c = PartesClave(k);
    EXPECT_TRUE(c.valida);
    EXPECT_EQ(c.TC, QStringLiteral("OT"));
    EXPECT_EQ(c.Sucursal + QLatin1Char('|') + c.Numero + QLatin1Char('|') + c.Letra, QStringLiteral("0001|00000012|X"));
    // A header key has the type but is too short to hold branch, number and letter, and valida is
    // how a caller can tell it from an order.
    EXPECT_FALSE(PartesClave(QStringLiteral("  OT17")).valida);
}

} // namespace
} // namespace listastest
