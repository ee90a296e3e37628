// Stock balances by warehouse, unit, lot, serial and position; stock voucher numbers, automatic
// lots, the lots that cover a quantity and the components of an article, on a small fixture.
#include "VouchersFixture.h"

#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/stock/Stock.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>
#include <iostream>

using namespace vouchers;

namespace {

// Three articles cover the three ways of keeping stock: plain, by lot and by serial. Tests add
// signed movements with mov, and the expected balances are their sums, so they can be worked out
// by hand from the calls.
class SaldosStock : public voucherstest::VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        articulo("TORNILLO", "UN", 0, 0);
        articulo("VINO", "UN", 0, 1); // by lots
        articulo("MOTOR", "UN", 1, 0); // by serials
        // This is the warehouse used when a balance is asked for with the warehouse set to be
        // ignored.
        configura("DepositoDefault", "1");
    }
    void articulo(const char* id, const char* ud, int serie, int lote) {
        sqlite("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, UsaSerie, UsaLote) VALUES (?, ?, ?, ?, ?)",
               {id, id, ud, serie, lote});
    }
    // Quantities are signed: receipts are positive and deliveries negative. Warehouse codes are
    // passed padded on the left to four characters. By default the lot is an empty text and the
    // serial a null; a null lot has to be passed explicitly.
    void mov(const char* tc, const char* id, const char* art, const char* dep, double cant, const QVariant& lote = "",
             const QVariant& serie = QVariant(), const char* pos = "") {
        sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, NroLote, NroSerie, "
               "IdPosicion, IdUnidad, IdUnidadBase) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'UN', 'UN')",
               {tc, id, art, dep, cant, lote, serie, pos});
    }
};

TEST_F(SaldosStock, PorDepositoUnidadLoteSerieYPosicion) {
    mov("IR", "000100000001X", "TORNILLO", "   1", 100, "", QVariant(), "A1");
    mov("IR", "000100000001X", "TORNILLO", "   2", 40, "", QVariant(), "B1");
    mov("RM", "000100000002X", "TORNILLO", "   1", -30, "", QVariant(), "A1");
    mov("IR", "000100000003X", "VINO", "   1", 12, "L01");
    mov("IR", "000100000003X", "VINO", "   1", 6, "L02");
    mov("IR", "000100000004X", "VINO", "   2", 5, "L01");
    mov("IR", "000100000005X", "MOTOR", "   1", 1, QVariant(), "S-1");
    mov("IR", "000100000005X", "MOTOR", "   1", 1, "LX", "S-2"); // a lot on a serial article: not counted

    // No balance here is -1, so the value shows whether a call wrote its result.
    double saldo = -1;
    // Warehouse 1 holds 100 - 30 = 70. With the 40 of warehouse 2 the total is 110, which the next
    // call gets by leaving the warehouse empty.
    Stock::ControlStock("   1", "TORNILLO", "UN", saldo);
    EXPECT_EQ(saldo, 70);
    Stock::ControlStock("", "TORNILLO", "UN", saldo);
    EXPECT_EQ(saldo, 110); // every warehouse
    // A warehouse without movements gives a written 0, unlike the blank article below, which
    // leaves the variable alone.
    Stock::ControlStock("   3", "TORNILLO", "UN", saldo);
    EXPECT_EQ(saldo, 0);
    saldo = -1;
    Stock::ControlStock("   1", "  ", "UN", saldo);
    EXPECT_EQ(saldo, -1); // no article: untouched

    ClsCmnCptes c;
    // The word for ignoring a condition is passed in different cases on purpose; all of them must
    // be accepted.
    QString dep = "Ignorar", ud = "IGNORAR";
    EXPECT_EQ(c.ObtieneStock("TORNILLO", dep, "Ignorar", "ignorar", "Ignorar", &ud), 70);
    EXPECT_EQ(dep, "   1"); // the default warehouse and the article's own unit, written back
    EXPECT_EQ(ud.trimmed(), "UN");
    dep = "Ignorar";
    // 12 + 6 + 5 = 23 over both lots and both warehouses. Here the ignored warehouse does not
    // become the default one, which would give 18.
    EXPECT_EQ(c.ObtieneStock("VINO", dep, ""), 23); // lot path without conditions: all warehouses
    dep = "1";
    // The code 1 must match rows stored with the padded code. Lot L01 also has 5 units in
    // warehouse 2, which stay out.
    EXPECT_EQ(c.ObtieneStock("VINO", dep, "L01"), 12);
    dep = "Ignorar";
    EXPECT_EQ(c.ObtieneStock("TORNILLO", dep, "", "Ignorar", "A1"), 70);
    EXPECT_EQ(c.ObtieneStock("MOTOR", dep, "Ignorar", "S-1"), 1);
    EXPECT_EQ(c.ObtieneStock("MOTOR", dep, ""), 1); // serial article: rows without a lot only
    EXPECT_EQ(c.ObtieneStock("NADA", dep, ""), 0);

    EXPECT_EQ(c.ObtieneStockLOTE("VINO", "1", "L01"), 12);
    // Here an empty lot means the stock that has no lot. VINO has all its stock in lots, so the
    // same question gives 0 for it, while ObtieneStock gave 23.
    EXPECT_EQ(c.ObtieneStockLOTE("TORNILLO", "1", ""), 70); // stock without a lot
    EXPECT_EQ(c.ObtieneStockLOTE("VINO", "1", ""), 0);

    // One CJ is 10 UN, so the 70 units are also 7 boxes. Without a second unit the second balance
    // comes back as 0.
    sqlite("INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Coeficiente) VALUES ('TORNILLO', 'CJ', 'UN', 10)");
    QString base = "UN";
    double enBase = 0, enCajas = 0;
    c.ObtieneStockxEquiv("1", "TORNILLO", base, "CJ", enBase, enCajas);
    EXPECT_EQ(enBase, 70);
    EXPECT_EQ(enCajas, 7);
    c.ObtieneStockxEquiv("1", "TORNILLO", base, "", enBase, enCajas);
    EXPECT_EQ(enCajas, 0);

    // The flag belongs to the shared configuration, so it is set after the checks that count on
    // the unit. No row has unit XX, so 40 can come out if the unit is left aside.
    data::configuracion().gUsaStockUdKg = true;
    Stock::ControlStock("   2", "TORNILLO", "XX", saldo);
    EXPECT_EQ(saldo, 40); // unit and kilogram balances: the unit takes no part
}

TEST_F(SaldosStock, LotesQueCubrenUnaCantidad) {
    // The balances by lot are 5, 3, 10 and 0, plus 9 units without a lot.
    mov("IR", "000100000001X", "VINO", "   1", 5, "1");
    mov("IR", "000100000002X", "VINO", "   1", 3, "2");
    mov("IR", "000100000003X", "VINO", "   1", 10, "3");
    mov("IR", "000100000004X", "VINO", "   1", 4, "4");
    mov("RM", "000100000005X", "VINO", "   1", -4, "4"); // used up
    mov("IR", "000100000006X", "VINO", "   1", 9, QVariant()); // no lot
    using Lotes = QList<std::pair<QString, double>>;
    // Returns the lots as trimmed code and quantity, after checking that each code comes padded to
    // 25 characters. The function's own answer goes out through hay.
    auto pide = [](const QString& dep, double cantidad, bool& hay) {
        QList<Stock::ItemStock> l;
        hay = Stock::ArticuloTieneLotes("VINO", dep, l, cantidad);
        Lotes r;
        for (const auto& i : l) {
            EXPECT_EQ(i.Codigo.size(), 25);
            r << std::pair{i.Codigo.trimmed(), i.Cantidad};
        }
        return r;
    };
    bool hay = false;
    // Lots are used in order and the last one in part: 7 is the 5 of lot 1 and 2 of the 3 in lot
    // 2. Asking for 8 uses both up exactly, with no further entry.
    EXPECT_EQ(pide("1", 7, hay), (Lotes{{"1", 5}, {"2", 2}}));
    EXPECT_TRUE(hay);
    EXPECT_EQ(pide("1", 8, hay), (Lotes{{"1", 5}, {"2", 3}}));
    // Lots 1 to 3 cover 18 of the 20, and the other 2 come back under a blank lot. Lot 4 has
    // nothing left and does not appear.
    EXPECT_EQ(pide("1", 20, hay), (Lotes{{"1", 5}, {"2", 3}, {"3", 10}, {"", 2}}));
    // Without lots in the warehouse the answer is false, yet the list still carries the whole
    // quantity under a blank lot.
    EXPECT_EQ(pide("2", 4, hay), (Lotes{{"", 4}}));
    EXPECT_FALSE(hay);
    // With this word as the warehouse the answer is false too, but the caller's list keeps its
    // entry.
    QList<Stock::ItemStock> intacta{{"X", "", 1}};
    EXPECT_FALSE(Stock::ArticuloTieneLotes("VINO", "eldelgrid", intacta, 3));
    EXPECT_EQ(intacta.size(), 1);
    // A warehouse code that is not a number is a value, not part of the statement.
    EXPECT_EQ(pide("1' OR '1'='1", 3, hay), (Lotes{{"", 3}}));

    sqlite("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES "
           "('MOTOR', 'TORNILLO', 'UN', 8), ('MOTOR', 'VINO', 'LT', 0.5)");
    QList<Stock::ItemStock> insumos;
    EXPECT_TRUE(Stock::IdArticuloTieneInsumos("MOTOR", insumos, false));
    // Two components and a closing blank entry make three.
    ASSERT_EQ(insumos.size(), 3);
    EXPECT_EQ(insumos[1].Codigo.trimmed(), "VINO");
    EXPECT_EQ(insumos[1].Unidad, "LT  ");
    EXPECT_EQ(insumos[1].Cantidad, 0.5);
    EXPECT_TRUE(insumos[2].Codigo.trimmed().isEmpty());
    // The answer is the same with true, but the list goes from three entries to one, so what it
    // held before is not kept.
    EXPECT_TRUE(Stock::IdArticuloTieneInsumos("MOTOR", insumos, true));
    EXPECT_EQ(insumos.size(), 1);
    // VINO is a component of MOTOR but has no components itself.
    EXPECT_FALSE(Stock::IdArticuloTieneInsumos("VINO", insumos, false));
}

TEST_F(SaldosStock, NumerosDeStockYLotesAutomaticos) {
    voucherstest::Libro l;
    l.codigo = "AJP";
    l.ultimo = 7; // the book proposes 00000007
    l.sistema = "STOCK";
    libro(l);
    // With no AJP rows stored, the number in the book is used as it stands.
    EXPECT_EQ(Stock::AsignarNumeroComprobante("AJP", "0001", "X"), "000100000007X");
    mov("AJP", "000100000007X", "TORNILLO", "   1", 1);
    // 41 is beyond the book's 7, so the next number is the highest stored in the branch plus one,
    // 42.
    mov("AJP", "000100000041X", "TORNILLO", "   1", 1);
    mov("AJP", "000200000090X", "TORNILLO", "   1", 1); // another branch does not count
    EXPECT_EQ(Stock::AsignarNumeroComprobante("AJP", "0001", "X"), "000100000042X");
    // This is the highest number that fits in eight digits. The next would need nine, so the
    // result is empty and the message gives the reason.
    mov("AJP", "000199999999X", "TORNILLO", "   1", 1);
    QString mensaje;
    EXPECT_EQ(Stock::AsignarNumeroComprobante("AJP", "0001", "X", &mensaje), "");
    EXPECT_TRUE(mensaje.contains("ocho dígitos")) << mensaje.toStdString();
    // No transaction is open here, so the claim refuses. Branch 0002 has reached just 90, so the
    // refusal cannot come from running out of digits.
    EXPECT_EQ(Stock::ReclamaNumeroComprobante("AJP", "0002", "X", mensaje), "");
    EXPECT_TRUE(mensaje.contains("transacción"));

    ClsCmnCptes c;
    EXPECT_EQ(c.ObtieneLoteAutomatico(), "1");
    // Automatic lots are numbers aligned to the right in 25 characters, which places 41 above 9
    // even when compared as text. The next one is 42.
    mov("IR", "000100000001X", "VINO", "   1", 1, QString("41").rightJustified(25));
    mov("IR", "000100000001X", "TORNILLO", "   1", 1, QString("9").rightJustified(25));
    mov("IR", "000100000001X", "VINO", "   1", 1, "L999"); // not automatic
    EXPECT_EQ(c.ObtieneLoteAutomatico(), "42");
    EXPECT_FALSE(c.TieneSPNL("OP", "000100000001X"));
    // The answer turns true once a stock row of type SPNL names the order as its origin.
    sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, TC_ORIGEN, IDCOMPROBANTE_ORIGEN) VALUES ('SPNL', '1', 'OP', "
           "'000100000001X')");
    EXPECT_TRUE(c.TieneSPNL("OP", "000100000001X"));
}

} // namespace

// The worker of the test below: claims a stock voucher number and an automatic lot in each
// transaction that stores the stock row, holding the transaction a moment so that the other
// process has to wait.
TEST(ReclamoStockConcurrente, Proceso) {
    const QString carpeta = qEnvironmentVariable("AGENDA_STOCK_CARPETA");
    if (carpeta.isEmpty()) GTEST_SKIP() << "runs as a child process of SaldosStock.DosPuestosReclamanNumerosYLotesDistintos";
    base::setDataDirForTests(carpeta);
    testsupport::ScriptedDialogsFixture::installScripted();
    ASSERT_TRUE(voucherstest::abreArchivo(QStringLiteral("EMPRESA")));
    auto& db = data::gBaseDatos();
    ClsCmnCptes c;
    // Five rounds in each of two processes give the ten lines the parent expects; the two counts
    // must change together.
    for (int i = 0; i < 5; ++i) {
        // Number, lot and the row that uses them share one transaction. Both are worked out from
        // stored rows, so the row has to be in place when the other process gets its turn.
        ado::Transaction tx(db.gCnn);
        QString mensaje;
        const QString id = Stock::ReclamaNumeroComprobante("AJP", "0001", "X", mensaje);
        ASSERT_FALSE(id.isEmpty()) << mensaje.toStdString();
        const QString lote = c.ReclamaLoteAutomatico(mensaje);
        ASSERT_FALSE(lote.isEmpty()) << mensaje.toStdString();
        QThread::msleep(10);
        // The lot is stored aligned to 25 characters, the form in which the next claim counts it
        // as an automatic lot.
        ASSERT_TRUE(db.EjecutaConsultaSQL("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, "
                                          "NroLote) VALUES ('AJP', ?, 'VINO', '   1', 1, ?)",
                                          QVariantList{id, lote.rightJustified(25)}));
        tx.commit();
        // The parent splits this line at the spaces, so its word order is fixed.
        std::cout << "NRO " << id.toStdString() << " LOTE " << lote.toStdString() << std::endl;
    }
    data::resetBasesDeDatos();
}

TEST_F(SaldosStock, DosPuestosReclamanNumerosYLotesDistintos) {
    // The workers open the database from their own processes, so it has to be on disk.
    abre(schema::TestDatabases::Storage::DataFolder);
    voucherstest::Libro l;
    l.codigo = "AJP";
    l.ultimo = 1;
    l.sistema = "STOCK";
    libro(l);
    data::resetBasesDeDatos();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AGENDA_STOCK_CARPETA", base::dataDir());
    QProcess a, b;
    // Both are started before the first wait, so that their transactions overlap.
    for (QProcess* p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ReclamoStockConcurrente.Proceso"});
    }
    QStringList numeros, lotes;
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        for (const QString& linea : out.split('\n'))
            if (linea.startsWith("NRO ")) {
                // Counting from 0, field 1 is the voucher number and field 3 the lot, as in NRO
                // 000100000001X LOTE 1.
                numeros << linea.section(' ', 1, 1);
                lotes << linea.section(' ', 3, 3);
            }
    }
    // The total is checked before duplicates are removed, so a lost line and a number given out
    // twice fail at different checks.
    ASSERT_EQ(numeros.size(), 10);
    numeros.removeDuplicates();
    lotes.removeDuplicates();
    EXPECT_EQ(numeros.size(), 10) << numeros.join(' ').toStdString();
    EXPECT_EQ(lotes.size(), 10) << lotes.join(' ').toStdString();
}
