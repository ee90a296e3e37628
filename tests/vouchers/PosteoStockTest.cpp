// The stock posting of a voucher on a small company: a purchase delivery, a sale with a kit of
// components, a transfer between warehouses and a production order write the stock rows and the
// accounting entry, and move the balances by exactly the posted quantities; a posting that fails
// half way leaves nothing; two workstations posting at once take different entry numbers.
#include "EmpresaStock.h"
#include "VouchersFixture.h"
#include "support/Instantanea.h"

#include "base/Clock.h"
#include "base/Paths.h"
#include "base/ScriptedDialogs.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "platform/ado/Transaction.h"
#include "vouchers/ClsCmnCptes.h"
#include "vouchers/lots/CargaLotesSeries.h"
#include "vouchers/lots/VentanasLotes.h"
#include "vouchers/stock/Stock.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <optional>

using namespace vouchers;

namespace posteotest {

const QChar M(0xFF);

// The business the postings run on: articles with accounts and costs, a kit of two components,
// voucher types with their stock sign and sub-ledger, stock motives with their accounts.
void preparaEmpresa(const std::function<void(const QString&, const QVariantList&)>& sql) {
    auto articulo = [&](const char* id, double costo, const char* cuenta, int serie = 0, int lote = 0,
                        const char* procedencia = "") {
        sql("INSERT OR REPLACE INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, UsaSerie, UsaLote, Costo, "
            "cuentacontableC, procedencia) VALUES (?, ?, 'UN', ?, ?, ?, ?, ?)",
            {id, QString("%1 DE PRUEBA").arg(id), serie, lote, costo, cuenta, procedencia});
    };
    articulo("TORNILLO", 10, "1140100001");
    articulo("VINO", 20, "1140100002", 0, 1);
    articulo("MOTOR", 300, "1140100003", 1, 0);
    articulo("KIT", 50, "1140100001");
    articulo("CHAPA", 4, "1140100004");
    articulo("PINTURA", 8, "1140100004");
    articulo("PRODUCTO", 70, "1140100005", 0, 0, "PRODUCCION");
    sql("INSERT OR REPLACE INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES ('KIT', 'CHAPA', "
        "'UN', 2)",
        {});
    sql("INSERT OR REPLACE INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES ('KIT', 'PINTURA', "
        "'UN', 0.5)",
        {});
    for (const char* m : {"   1", "   2", "   3", "   4"})
        sql("INSERT OR REPLACE INTO V_TA_MOTIVOSTOCK (IDMOTIVOSTOCK, CUENTACONTABLE, Descripcion) VALUES (?, ?, ?)",
            {m, QString("51101000%1").arg(QString(m).trimmed().rightJustified(2, '0')),
             QString("MOTIVO %1").arg(QString(m).trimmed())});
    // the demo's own entries and movements are not part of these postings
    sql("DELETE FROM MV_ASIENTOS", {});
    sql("DELETE FROM V_MV_STOCK", {});
    sql("INSERT OR REPLACE INTO MA_SUBDIARIOS (CODIGO, DESCRIPCION) VALUES ('   9', 'STOCK')", {});
}

void tipo(const std::function<void(const QString&, const QVariantList&)>& sql, const char* tc, const char* es,
          const char* sistema) {
    sql("DELETE FROM V_TA_CPTE WHERE CODIGO = ?", {QString(tc).leftJustified(4)});
    sql("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA, ES, LETRAS, X_SUC_DEFAULT, X_NRO_DESDE, "
        "X_NRO_HASTA, X_ULTIMO_NRO) VALUES (?, 1, ?, ?, ?, 'X', '0001', 1, 99999999, 0)",
        {QString(tc).leftJustified(4), tc, sistema, es});
    sql("INSERT OR REPLACE INTO MA_SUBDIARIOSCOMPROBANTES (TC, Subdiario) VALUES (?, '   9')",
        {QString(tc).leftJustified(4)});
}

void configuraEmpresa(const std::function<void(const QString&, const QString&)>& cfg) {
    cfg("AsientosXStock", "SI");
    cfg("MotivoStockDefault", "1");
    cfg("MotivoStockRemito", "2");
    cfg("MotivoStockRecepcionOC", "3");
    cfg("MotivoStockTransferencias", "4");
    cfg("DepositoDefault", "1");
    cfg("PIVA", "21");
}

// A voucher's articles grid with its lines: cells by column number.
struct Grilla {
    GrillaCpte g;
    explicit Grilla(const std::vector<std::map<int, QString>>& lineas) {
        g.setCols(117);
        g.setRows(qint32(lineas.size()) + 1);
        for (size_t i = 0; i < lineas.size(); ++i)
            for (const auto& [c, t] : lineas[i]) g.setTextMatrix(qint32(i) + 1, c, t);
    }
};
std::map<int, QString> linea(const QString& art, const QString& cant, std::map<int, QString> extra = {}) {
    extra[0] = art;
    if (!extra.count(1)) extra[1] = art + " DE PRUEBA";
    if (!extra.count(5)) extra[5] = "UN";
    extra[8] = cant;
    if (!extra.count(43)) extra[43] = "UN";
    return extra;
}

class PosteoStock : public voucherstest::VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        preparaEmpresa([this](const QString& s, const QVariantList& p) { sqlite(s, p); });
        tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "RMC", "E", "COMPRAS");
        tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "RM", "S", "VENTAS");
        tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "TR", "S", "STOCK");
        tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "OP", "E", "STOCK");
        tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "PE", "S", "STOCK");
        configuraEmpresa([this](const QString& k, const QString& v) { configura(k, v); });
        data::configuracion().gPeriodo = 2026;
        data::configuracion().gUNegocio = "   1";
        data::sesion().gCaja = "1";
    }
    double saldo(const char* art, const char* dep) {
        double s = -1;
        Stock::ControlStock(dep, art, "UN", s);
        return s;
    }
    double saldoLote(const char* art, const char* dep, const char* lote) {
        return valor("SELECT IFNULL(SUM(CANTIDAD), 0) FROM V_MV_STOCK WHERE IDARTICULO = ? AND IDDEPOSITO = ? AND "
                     "trim(NroLote) = ?",
                     {art, dep, lote})
            .toDouble();
    }
    void existencia(const char* art, const char* dep, double cant, const QVariant& lote = QVariant()) {
        sqlite("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDARTICULO, IDDEPOSITO, CANTIDAD, NroLote, IdUnidad, "
               "IdUnidadBase) VALUES ('IR', '000100000001X', ?, ?, ?, ?, 'UN', 'UN')",
               {art, dep, cant, lote});
    }
    // The entry of a voucher: debits and credits, and its entry numbers.
    struct Asiento {
        double debe = 0, haber = 0;
        int lineas = 0;
        QStringList numeros;
    };
    Asiento asiento(const char* tc, const QString& id) {
        Asiento a;
        a.debe = valor("SELECT IFNULL(SUM(IMPORTE), 0) FROM MV_ASIENTOS WHERE TC = ? AND SUCURSAL || NUMERO || LETRA = ? "
                       "AND [DEBE-HABER] = 'D'",
                       {tc, id})
                     .toDouble();
        a.haber = valor("SELECT IFNULL(SUM(IMPORTE), 0) FROM MV_ASIENTOS WHERE TC = ? AND SUCURSAL || NUMERO || LETRA = "
                        "? AND [DEBE-HABER] = 'H'",
                        {tc, id})
                      .toDouble();
        a.lineas = int(cuenta("MV_ASIENTOS", QString("TC = '%1' AND SUCURSAL || NUMERO || LETRA = '%2'").arg(tc, id)));
        a.numeros = valor("SELECT group_concat(DISTINCT [NUMERO ASIENTO]) FROM MV_ASIENTOS WHERE TC = ? AND SUCURSAL || "
                          "NUMERO || LETRA = ?",
                          {tc, id})
                        .toString()
                        .split(',', Qt::SkipEmptyParts);
        return a;
    }
};

TEST_F(PosteoStock, CompraConLoteSeriesYFechaDeRecepcion) {
    sqlite("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA) VALUES ('OC', '000100000005X', '2110100001')");
    Grilla g({linea("TORNILLO", "10", {{6, "1"}, {19, "5"}, {66, "2,5"}, {64, "0,125"}, {65, "2,5"}}),
              linea("VINO", "6", {{19, "20"}, {22, "1"}, {23, "|L01|"}}),
              linea("MOTOR", "3", {{19, "300"}, {21, "1"}, {24, "|S1|S2|S3|"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "1";
    a.TcOrigen = "OC";
    a.ComprobanteOrigen = "000100000005X";
    a.Cuenta = "2110100001";
    QString fecha = "10/03/2026";
    ASSERT_TRUE(c.ActualizaStock(g.g, "RMC", "000100000007X", "0", fecha, a)) << preguntas().join('\n').toStdString();

    EXPECT_EQ(saldo("TORNILLO", "   1"), 10);
    EXPECT_EQ(saldoLote("VINO", "   1", "L01"), 6);
    EXPECT_EQ(saldo("MOTOR", "   1"), 3);
    EXPECT_EQ(cuenta("V_MV_STOCK", "IDARTICULO = 'MOTOR' AND CANTIDAD = 1 AND NroSerie IN ('S1','S2','S3')"), 3);
    EXPECT_EQ(valor("SELECT group_concat(SECUENCIA) FROM (SELECT SECUENCIA FROM V_MV_STOCK WHERE TC = 'RMC' ORDER BY "
                    "SECUENCIA)")
                  .toString(),
              "1,2,3,4,5");
    // a purchase row has no complement; bulk quantities: packages whole, kilograms and cubic metres exact
    EXPECT_TRUE(valor("SELECT IDCOMPLEMENTO FROM V_MV_STOCK WHERE IDARTICULO = 'TORNILLO'").toInt() == 0);
    EXPECT_EQ(valor("SELECT CANT_KG FROM V_MV_STOCK WHERE IDARTICULO = 'TORNILLO'").toDouble(), 2.5);
    EXPECT_EQ(valor("SELECT CANT_M3 FROM V_MV_STOCK WHERE IDARTICULO = 'TORNILLO'").toDouble(), 0.125);
    EXPECT_EQ(valor("SELECT CANT_BL FROM V_MV_STOCK WHERE IDARTICULO = 'TORNILLO'").toDouble(), 2);
    EXPECT_EQ(valor("SELECT trim(TC_ORIGEN) || IDCOMPROBANTE_ORIGEN FROM V_MV_STOCK WHERE IDARTICULO = 'VINO'").toString(),
              "OC000100000005X");
    EXPECT_TRUE(valor("SELECT FechaRecepcion FROM C_MV_CPTE WHERE TC = 'OC'").toString().startsWith("2026-03-10"));

    // reception of a purchase order: valued at the price without VAT, the motive's account on the credit side
    const Asiento as = asiento("RMC ", "000100000007X");
    EXPECT_DOUBLE_EQ(as.debe, 10 * 5 + 6 * 20 + 3 * 300);
    EXPECT_DOUBLE_EQ(as.haber, as.debe);
    EXPECT_EQ(as.numeros.size(), 1);
    EXPECT_EQ(valor("SELECT CUENTA FROM MV_ASIENTOS WHERE TC = 'RMC' AND [DEBE-HABER] = 'H'").toString(), "5110100003");
    EXPECT_EQ(valor("SELECT IMPORTE FROM MV_ASIENTOS WHERE CUENTA = '1140100003'").toDouble(), 900);
}

TEST_F(PosteoStock, VentaConLoteYComponentesEnLaTransaccionDelLlamador) {
    existencia("TORNILLO", "   1", 10);
    existencia("VINO", "   1", 6, "L01");
    libro({"PE", 1, "X", "X", "0001", 1, 99999999, 4, {}, {}, "STOCK"});
    Grilla g({linea("TORNILLO", "4", {{40, "10"}}),
              linea("VINO", "2", {{40, "20"}, {22, "1"}, {23, QString("|L01") + M + "|"}, {24, "|2|"}}),
              linea("KIT", "3", {{40, "50"}}),
              // two units out of two lots, the first with a serial: the second names none
              linea("MOTOR", "2", {{40, "300"}, {23, QString("|L1") + M + "S1|L2|"}, {24, "|1|1|"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "1";
    a.GeneraSentenciaSQL = true;
    a.SqlTemp = "-- cabecera";
    QString fecha = "11/03/2026";
    {
        ado::Transaction tx(db().gCnn);
        ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000020X", "0", fecha, a)) << preguntas().join('\n').toStdString();
        EXPECT_EQ(cuenta("V_MV_STOCK", "TC <> 'IR'"), 0); // collected, nothing run
        // after what the caller had: the stock rows, the discharge rows, the discharge voucher's
        // number, and the entry last
        EXPECT_TRUE(a.SqlTemp.startsWith("-- cabecera\rINSERT INTO V_MV_STOCK")) << a.SqlTemp.toStdString();
        EXPECT_EQ(a.SqlTemp.count("INSERT INTO V_MV_STOCK"), 7);
        EXPECT_EQ(a.SqlTemp.count("INSERT INTO MV_ASIENTOS"), 4);
        EXPECT_LT(a.SqlTemp.indexOf("V_TA_CPTE"), a.SqlTemp.indexOf("MV_ASIENTOS"));
        EXPECT_GT(a.SqlTemp.indexOf("MV_ASIENTOS"), a.SqlTemp.lastIndexOf("V_MV_STOCK"));
        ASSERT_TRUE(db().EjecutaConsultaSQL(a.SqlTemp.mid(QString("-- cabecera").size())));
        tx.commit();
    }
    EXPECT_EQ(saldo("TORNILLO", "   1"), 6);
    EXPECT_EQ(saldoLote("VINO", "   1", "L01"), 4);
    EXPECT_EQ(saldo("KIT", "   1"), -3);
    // the components go out under one discharge voucher that names the sale
    EXPECT_EQ(saldo("CHAPA", "   1"), -6);
    EXPECT_EQ(saldo("PINTURA", "   1"), -1.5);
    EXPECT_EQ(valor("SELECT group_concat(DISTINCT IDCOMPROBANTE || '/' || trim(TC_ORIGEN) || IDCOMPROBANTE_ORIGEN || "
                    "'/' || ControladoPor) FROM V_MV_STOCK WHERE TC = 'PE'")
                  .toString(),
              "000100000004X/RM000100000020X/KIT");
    EXPECT_EQ(valor("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'PE'").toInt(), 5);
    // an absent origin is NULL, not a text
    EXPECT_EQ(cuenta("V_MV_STOCK", "TC = 'RM' AND TC_ORIGEN IS NULL AND IDCOMPROBANTE_ORIGEN IS NULL"), 5);
    EXPECT_EQ(valor("SELECT group_concat(trim(NroLote) || '/' || IFNULL(trim(NroSerie), '-') || '/' || CANTIDAD) FROM "
                    "(SELECT * FROM V_MV_STOCK WHERE IDARTICULO = 'MOTOR' ORDER BY SECUENCIA)")
                  .toString(),
              "L1/S1/-1,L2/-/-1");
    // delivery note: the motive "MotivoStockRemito" on the debit side
    const Asiento as = asiento("RM  ", "000100000020X");
    EXPECT_DOUBLE_EQ(as.debe, 4 * 10 + 2 * 20 + 3 * 50 + 2 * 300);
    EXPECT_DOUBLE_EQ(as.haber, as.debe);
    EXPECT_EQ(valor("SELECT CUENTA FROM MV_ASIENTOS WHERE [DEBE-HABER] = 'D'").toString(), "5110100002");
}

// The company's other programs store the delivery note's type right-aligned ("  RM") in the voucher
// types and in the sub-ledger map: the posting still finds its sign and its sub-ledger, moves the
// stock, makes its entry, and touches no row but its own.
TEST_F(PosteoStock, UnRemitoDeTipoAlineadoALaDerechaMueveElStock) {
    sqlite("UPDATE V_TA_CPTE SET CODIGO = '  RM' WHERE trim(CODIGO) = 'RM'");
    sqlite("UPDATE MA_SUBDIARIOSCOMPROBANTES SET TC = '  RM' WHERE trim(TC) = 'RM'");
    existencia("TORNILLO", "   1", 10);
    const QStringList tablas = {"V_TA_CPTE", "MA_SUBDIARIOSCOMPROBANTES", "V_MV_STOCK", "MV_ASIENTOS"};
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    Grilla g({linea("TORNILLO", "4", {{40, "10"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "1";
    QString fecha = "11/03/2026";
    ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000030X", "0", fecha, a)) << preguntas().join('\n').toStdString();
    EXPECT_TRUE(preguntas().isEmpty()) << preguntas().join('\n').toStdString();
    EXPECT_EQ(saldo("TORNILLO", "   1"), 6);
    const Asiento as = asiento("RM  ", "000100000030X");
    EXPECT_DOUBLE_EQ(as.debe, 40);
    EXPECT_DOUBLE_EQ(as.haber, 40);
    EXPECT_EQ(valor("SELECT group_concat(DISTINCT Tipo_Reg) FROM MV_ASIENTOS").toString(), "   9");
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.tablas(), QStringList({"MV_ASIENTOS", "V_MV_STOCK"})) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_STOCK"), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("MV_ASIENTOS"), 2) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("V_MV_STOCK") + d.borradas("V_MV_STOCK") + d.cambiadas("MV_ASIENTOS") +
                  d.borradas("MV_ASIENTOS"),
              0)
        << d.texto().toStdString();
}

// A line priced by another unit than the one counted ("KG", a numeric unit "1"): the posting
// stores that unit code with the movement, as the suite's database keeps it, and nothing else.
TEST_F(PosteoStock, LaUnidadDePrecioDeLaLineaQuedaConElMovimiento) {
    existencia("TORNILLO", "   1", 10);
    const QStringList tablas = {"V_MV_STOCK", "MV_ASIENTOS"};
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    Grilla g({linea("TORNILLO", "4", {{40, "10"}, {14, "KG"}, {15, "2,5"}}), linea("TORNILLO", "1", {{40, "10"}, {14, "1"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "1";
    QString fecha = "11/03/2026";
    ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000031X", "0", fecha, a)) << preguntas().join('\n').toStdString();
    EXPECT_TRUE(preguntas().isEmpty()) << preguntas().join('\n').toStdString();
    EXPECT_EQ(valor("SELECT group_concat(Ud_Pr || '|' || typeof(Ud_Pr), ';') FROM (SELECT Ud_Pr FROM V_MV_STOCK WHERE "
                    "IDCOMPROBANTE = '000100000031X' ORDER BY ID)")
                  .toString(),
              "KG  |text;   1|text");
    EXPECT_EQ(saldo("TORNILLO", "   1"), 5);
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.insertadas("V_MV_STOCK"), 2) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("V_MV_STOCK") + d.borradas("V_MV_STOCK") + d.cambiadas("MV_ASIENTOS") +
                  d.borradas("MV_ASIENTOS"),
              0)
        << d.texto().toStdString();
}

TEST_F(PosteoStock, TransferenciaLlevaArticulosYComponentesDelOrigenAlDestino) {
    existencia("TORNILLO", "   1", 10);
    existencia("CHAPA", "   1", 3, "C1");
    existencia("CHAPA", "   1", 10, "C2");
    Grilla g({linea("TORNILLO", "5", {{40, "10"}}), linea("KIT", "2", {{40, "50"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "1";
    a.IdDepositoDestino = "2";
    a.EsTransferencia = true;
    QString fecha = "12/03/2026";
    ASSERT_TRUE(c.ActualizaStock(g.g, "TR", "000100000030X", "0", fecha, a)) << preguntas().join('\n').toStdString();
    EXPECT_EQ(saldo("TORNILLO", "   1"), 5);
    EXPECT_EQ(saldo("TORNILLO", "   2"), 5);
    EXPECT_EQ(saldo("KIT", "   1"), -2);
    EXPECT_EQ(saldo("KIT", "   2"), 2);
    // components: out of the origin, into the destination, the same lots, one discharge voucher
    EXPECT_EQ(saldoLote("CHAPA", "   1", "C1"), 0);
    EXPECT_EQ(saldoLote("CHAPA", "   1", "C2"), 9);
    EXPECT_EQ(saldoLote("CHAPA", "   2", "C1"), 3);
    EXPECT_EQ(saldoLote("CHAPA", "   2", "C2"), 1);
    EXPECT_EQ(saldo("PINTURA", "   1"), -1);
    EXPECT_EQ(saldo("PINTURA", "   2"), 1);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'PE'").toInt(), 1);
    EXPECT_EQ(valor("SELECT trim(IDDEPOSITO_DESTINO) FROM V_MV_STOCK WHERE TC = 'TR' AND CANTIDAD > 0 AND IDARTICULO = "
                    "'TORNILLO'")
                  .toString(),
              "1");
    // each grid row is valued once in the entry, though it is posted in two passes
    const Asiento as = asiento("TR  ", "000100000030X");
    EXPECT_DOUBLE_EQ(as.debe, 5 * 10 + 2 * 50);
    EXPECT_DOUBLE_EQ(as.haber, as.debe);
    EXPECT_EQ(as.numeros.size(), 1);
}

TEST_F(PosteoStock, OrdenDeProduccionEnDosPases) {
    Grilla g({linea("PRODUCTO", "5", {{30, "-1"}, {40, "70"}}), linea("CHAPA", "10", {{40, "4"}}),
              linea("PINTURA", "2,5", {{40, "8"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "3";
    QString fecha = "13/03/2026";
    ASSERT_TRUE(c.ActualizaStock(g.g, "OP", "000100000040X", "0", fecha, a)) << preguntas().join('\n').toStdString();
    EXPECT_EQ(saldo("PRODUCTO", "   3"), 5);
    EXPECT_EQ(saldo("CHAPA", "   3"), -10);
    EXPECT_EQ(saldo("PINTURA", "   3"), -2.5);
    EXPECT_EQ(cuenta("V_MV_STOCK", "TC = 'PE'"), 0); // a production order discharges nothing itself
    EXPECT_EQ(valor("SELECT MAX(SECUENCIA) FROM V_MV_STOCK WHERE TC = 'OP'").toInt(), 3);
    // posting more lines of the same order goes on after its rows (maximum plus two)
    Grilla g2({linea("PRODUCTO", "1", {{30, "-1"}, {40, "70"}})});
    ArgumentosStock b;
    b.IdDeposito = "3";
    ASSERT_TRUE(c.ActualizaStock(g2.g, "OP", "000100000040X", "0", fecha, b));
    EXPECT_EQ(valor("SELECT MAX(SECUENCIA) FROM V_MV_STOCK WHERE TC = 'OP'").toInt(), 5);
    const Asiento as = asiento("OP  ", "000100000040X");
    EXPECT_DOUBLE_EQ(as.debe, as.haber);
}

// The stock row itself, collected: which lines are posted, the sign and the decimals of the
// quantities, quoting, the automatic lot, and the reception date going into the caller's batch.
TEST_F(PosteoStock, FilasRecogidasEnElLoteDelLlamador) {
    sqlite("INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, CUENTA) VALUES ('OC', '000100000009X', '2110100001')");
    sqlite("UPDATE V_MA_ARTICULOS SET CuentaProveedor = '2110100077' WHERE IDARTICULO = 'TORNILLO'");
    configura("AsignacionAutomaticaDeLoteING", "SI");
    Grilla g({linea("TORNILLO", "1,5", {{19, "2"}, {89, "D'ALESSIO"}}), linea("CHAPA", "0", {{19, "4"}}),
              linea("PINTURA", "0", {{19, "8"}, {65, "2"}}), linea("", "5"),
              linea("VINO", "2", {{19, "20"}, {22, "1"}, {1, "VINO 'RESERVA'"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "2";
    a.TcOrigen = "OC";
    a.ComprobanteOrigen = "000100000009X";
    a.Cuenta = "PorDefault";
    a.IdVendedor = "V'1";
    a.SecuenciaFija = 10;
    a.GeneraSentenciaSQL = true;
    QString fecha = "19/03/2026";
    ado::Transaction tx(db().gCnn);
    ASSERT_TRUE(c.ActualizaStock(g.g, "RMC", "000100000090X", "0", fecha, a)) << preguntas().join('\n').toStdString();
    // nothing ran: the order still has no reception date until the batch runs
    EXPECT_TRUE(valor("SELECT FechaRecepcion FROM C_MV_CPTE WHERE TC = 'OC'").isNull());
    EXPECT_TRUE(a.SqlTemp.startsWith("\rif exists(select * from c_mv_cpte")) << a.SqlTemp.toStdString();
    EXPECT_FALSE(a.SqlTemp.contains("IdComplemento")); // a purchase voucher has none
    EXPECT_EQ(a.LoteFijo, "1"); // the automatic lot, claimed in the caller's transaction
    ASSERT_TRUE(db().EjecutaConsultaSQL(a.SqlTemp));
    tx.commit();

    EXPECT_TRUE(valor("SELECT FechaRecepcion FROM C_MV_CPTE WHERE TC = 'OC'").toString().startsWith("2026-03-19"));
    // a line without quantity or packages, and one without article, are not posted
    EXPECT_EQ(valor("SELECT group_concat(trim(IDARTICULO) || ':' || SECUENCIA || ':' || CANTIDAD) FROM (SELECT * FROM "
                    "V_MV_STOCK WHERE TC = 'RMC' ORDER BY SECUENCIA)")
                  .toString(),
              "TORNILLO:11:1.5,PINTURA:12:0,VINO:13:2");
    // every incoming line without a lot takes the automatic one
    EXPECT_EQ(valor("SELECT COUNT(*) FROM V_MV_STOCK WHERE TC = 'RMC' AND trim(NroLote) = '1'").toInt(), 3);
    // texts keep their apostrophes where the row keeps them, as values
    EXPECT_EQ(valor("SELECT ControladoPor FROM V_MV_STOCK WHERE trim(IDARTICULO) = 'TORNILLO'").toString(), "D'ALESSIO");
    EXPECT_EQ(valor("SELECT IdVendedor FROM V_MV_STOCK WHERE trim(IDARTICULO) = 'TORNILLO'").toString(), "V'1");
    EXPECT_EQ(valor("SELECT Descripcion FROM V_MV_STOCK WHERE trim(IDARTICULO) = 'VINO'").toString(), "VINO RESERVA");
    // the article's supplier; none for an article without one
    EXPECT_EQ(valor("SELECT CUENTAPROVEEDOR FROM V_MV_STOCK WHERE trim(IDARTICULO) = 'TORNILLO'").toString(), "2110100077");
    EXPECT_TRUE(valor("SELECT CUENTAPROVEEDOR FROM V_MV_STOCK WHERE trim(IDARTICULO) = 'VINO'").isNull());
    EXPECT_EQ(valor("SELECT CANT_BL FROM V_MV_STOCK WHERE trim(IDARTICULO) = 'PINTURA'").toInt(), 2);
    EXPECT_EQ(g.g.TextMatrix(1, 9), "1"); // an empty equivalence is 1, in the grid too
    // reception of the order, valued at the price without VAT
    const Asiento as = asiento("RMC ", "000100000090X");
    EXPECT_DOUBLE_EQ(as.debe, 1.5 * 2 + 2 * 20);
    EXPECT_DOUBLE_EQ(as.haber, as.debe);
}

// A transfer takes each line out of its own warehouse (column 6, else the voucher's) into the
// destination; an outgoing remote sign turns an incoming type around.
TEST_F(PosteoStock, DepositosPorLineaYSignoRemoto) {
    Grilla g({linea("TORNILLO", "1", {{6, "3"}, {40, "1"}}), linea("CHAPA", "2", {{40, "1"}})});
    ClsCmnCptes c;
    ArgumentosStock a;
    a.IdDeposito = "1";
    a.IdDepositoDestino = "5";
    a.EsTransferencia = true;
    QString fecha = "20/03/2026";
    ASSERT_TRUE(c.ActualizaStock(g.g, "TR", "000100000095X", "0", fecha, a));
    EXPECT_EQ(valor("SELECT group_concat(trim(IDARTICULO) || ':' || trim(IDDEPOSITO) || '>' || trim(IDDEPOSITO_DESTINO) "
                    "|| ':' || CANTIDAD) FROM (SELECT * FROM V_MV_STOCK WHERE TC = 'TR' ORDER BY SECUENCIA)")
                  .toString(),
              "TORNILLO:3>5:-1,CHAPA:1>5:-2,TORNILLO:5>3:1,CHAPA:5>1:2");

    Grilla g2({linea("TORNILLO", "4", {{40, "1"}})});
    ArgumentosStock b;
    b.IdDeposito = "1";
    b.SignoRemota = -1;
    ASSERT_TRUE(c.ActualizaStock(g2.g, "RMC", "000100000096X", "0", fecha, b));
    EXPECT_EQ(saldo("TORNILLO", "   1"), -4);
    EXPECT_EQ(g2.g.TextMatrix(1, 63), "0"); // an outgoing line's empty size flag reads "0" afterwards
}

// The discharge of components: percentages of a line, a generic component, a component kept in
// another unit; every row carries one sign and the equivalence it was written with.
TEST_F(PosteoStock, DescargaDeInsumos) {
    auto art = [this](const char* id, const char* ud) {
        sqlite("INSERT OR REPLACE INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, Costo, cuentacontableC) VALUES "
               "(?, ?, ?, 1, '1140100001')",
               {id, QString("%1 DE PRUEBA").arg(id), ud});
    };
    art("MEZCLA", "KG");
    art("SELLADO", "UN");
    art("SILICONA", "GR");
    auto insumo = [this](const char* a, const char* i, const char* ud, double c) {
        sqlite("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, IdUnidadInsumo, Cantidad) VALUES (?, ?, ?, ?)",
               {a, i, ud, c});
    };
    insumo("MEZCLA", "CHAPA", "KG", 60);
    insumo("MEZCLA", "PINTURA", "KG", 40);
    insumo("SELLADO", "*PEGAMENTO D'AGOSTINO", "UN", 1);
    insumo("SELLADO", "SILICONA", "GR", 500);
    sqlite("INSERT INTO S_TA_EQUIV (IdArticulo, IDUNIDAD, IDUNIDAD_EQUIV, Operador, Coeficiente) VALUES ('SILICONA', "
           "'UN  ', 'GR  ', '*', 1000)");
    // sold by the kilogram, kept in units: column 76 is not the line's base quantity
    const std::vector<std::map<int, QString>> lineas = {linea("MEZCLA", "2", {{5, "KG"}, {70, "1"}, {76, "50"}, {40, "1"}}),
                                                        linea("SELLADO", "3", {{40, "1"}})};
    Grilla g(lineas);
    ClsCmnCptes c;
    QString fecha = "18/03/2026";
    {
        // Collected with no transaction open: the discharge's number and lots cannot be claimed,
        // so the posting is refused and hands nothing to run.
        ArgumentosStock fuera;
        fuera.IdDeposito = "1";
        fuera.GeneraSentenciaSQL = true;
        fuera.SqlTemp = "-- previo";
        Grilla otra(lineas);
        EXPECT_FALSE(c.ActualizaStock(otra.g, "RM", "000100000080X", "0", fecha, fuera));
        EXPECT_TRUE(fuera.HayError);
        EXPECT_EQ(fuera.SqlTemp, "-- previo");
        EXPECT_TRUE(preguntas().join('\n').contains("dentro de la transacción")) << preguntas().join('\n').toStdString();
    }
    ArgumentosStock a;
    a.IdDeposito = "1";
    a.GeneraSentenciaSQL = true;
    {
        ado::Transaction tx(db().gCnn);
        ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000080X", "0", fecha, a)) << preguntas().join('\n').toStdString();
        ASSERT_TRUE(db().EjecutaConsultaSQL(a.SqlTemp));
        tx.commit();
    }
    auto fila = [this](const char* art) {
        return valor("SELECT CANTIDAD || '/' || CANTIDADUD || '/' || trim(IdUnidad) || '/' || trim(IdUnidadBase) || '/' "
                     "|| EQUIV_UDBASE FROM V_MV_STOCK WHERE TC = 'PE' AND trim(IDARTICULO) = ?",
                     {art})
            .toString();
    };
    // the percentage line: its own row first (one sign), then its components out of column 76
    EXPECT_EQ(valor("SELECT trim(IDARTICULO) FROM V_MV_STOCK WHERE TC = 'PE' AND SECUENCIA = 1").toString(), "MEZCLA");
    EXPECT_EQ(fila("MEZCLA"), "-50/-2/KG/UN/1.0");
    EXPECT_EQ(fila("CHAPA"), "-30/-30/KG/KG/1.0");
    EXPECT_EQ(fila("PINTURA"), "-20/-20/KG/KG/1.0");
    // a generic component is posted under "*" with its own description
    EXPECT_EQ(valor("SELECT Descripcion FROM V_MV_STOCK WHERE TC = 'PE' AND trim(IDARTICULO) = '*'").toString(),
              "PEGAMENTO DAGOSTINO");
    EXPECT_EQ(fila("*"), "-3/-3/UN/UN/1.0");
    // grams of a component brought into the line's unit
    EXPECT_EQ(fila("SILICONA"), "-1500/-1.5/GR/UN/1000.0");
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'PE'").toInt(), 1);

    // with the components discharged by production, a voucher discharges none
    configura("DescargaInsumosProduccion", "si");
    ArgumentosStock b;
    b.IdDeposito = "1";
    b.GeneraSentenciaSQL = true;
    ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000081X", "0", fecha, b));
    EXPECT_FALSE(b.SqlTemp.contains("'PE  '"));
}

// Postings that cannot be completed: the caller sees HayError, the operator the reason, and
// nothing of the posting is left in the database or in the caller's batch.
TEST_F(PosteoStock, UnPosteoQueFallaNoDejaNada) {
    struct Caso {
        const char* nombre;
        const char* tc;
        bool recoge;
        std::function<void()> prepara;
        const char* mensaje;
    };
    const QString largo = QString("X").repeated(25);
    const std::vector<Caso> casos = {
        // the second row is refused by the database: the first one is undone
        {"fila rechazada", "RM", false, [] {}, "truncated"},
        // a voucher type that does not exist is refused, never posted as outgoing
        {"tipo inexistente", "ZZ", false, [] {}, "no existe en la tabla de comprobantes"},
        // the motive has no account: no stock without its books
        {"motivo sin cuenta", "RM", true, [this] { sqlite("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = NULL"); },
         "no tiene cuenta contable"},
        {"motivo sin cuenta, ejecutando", "RM", false, [this] { sqlite("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = ''"); },
         "no tiene cuenta contable"},
        // a component that names no article is not skipped silently
        {"componente sin artículo", "RM", false,
         [this] {
             sqlite("INSERT INTO V_MA_INSUMOS (IDARTICULO, IdArticuloInsumo, Cantidad) VALUES ('KIT', 'NOEXISTE', 1)");
         },
         "NOEXISTE"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        sqlite("DELETE FROM V_MV_STOCK");
        sqlite("UPDATE V_TA_MOTIVOSTOCK SET CUENTACONTABLE = '5110100001'");
        sqlite("DELETE FROM V_MA_INSUMOS WHERE IdArticuloInsumo = 'NOEXISTE'");
        k.prepara();
        dlg->clear();
        std::map<int, QString> segunda = {{40, "50"}};
        if (QString(k.nombre) == "fila rechazada") segunda[89] = largo; // ControladoPor holds 20 characters
        Grilla g({linea("TORNILLO", "4", {{40, "10"}}), linea("KIT", "1", segunda)});
        ClsCmnCptes c;
        ArgumentosStock a;
        a.IdDeposito = "1";
        a.GeneraSentenciaSQL = k.recoge;
        a.SqlTemp = "ANTES";
        QString fecha = "14/03/2026";
        {
            // collected statements are claimed inside the caller's transaction, which the caller
            // undoes after the refusal
            std::optional<ado::Transaction> tx;
            if (k.recoge) tx.emplace(db().gCnn);
            EXPECT_FALSE(c.ActualizaStock(g.g, k.tc, "000100000050X", "0", fecha, a));
        }
        EXPECT_TRUE(a.HayError);
        EXPECT_EQ(a.SqlTemp, "ANTES");
        EXPECT_EQ(cuenta("V_MV_STOCK"), 0);
        EXPECT_EQ(cuenta("MV_ASIENTOS"), 0);
        EXPECT_FALSE(db().EnTransaccion());
        EXPECT_TRUE(preguntas().join('\n').contains(k.mensaje, Qt::CaseInsensitive)) << preguntas().join('\n').toStdString();
    }
}

// A service without an account and a line whose article is not in the articles: the stock is
// posted and the entry books only what has an account, without a word to the operator; whether
// the caller runs the statements or collects them in its own transaction.
TEST_F(PosteoStock, UnArticuloSinCuentaNoDetieneElPosteo) {
    sqlite("INSERT OR REPLACE INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDUNIDAD, Costo, cuentacontableC) VALUES "
           "('SERVICIO', 'SERVICIO DE PRUEBA', 'UN', 25, NULL)");
    for (const bool recoge : {false, true}) {
        SCOPED_TRACE(recoge ? "recogidas" : "ejecutadas");
        sqlite("DELETE FROM V_MV_STOCK");
        sqlite("DELETE FROM MV_ASIENTOS");
        dlg->clear();
        Grilla g({linea("TORNILLO", "4", {{40, "10"}}), linea("SERVICIO", "2", {{40, "25"}}),
                  linea("NOEXISTE", "3", {{40, "7"}})});
        ClsCmnCptes c;
        ArgumentosStock a;
        a.IdDeposito = "1";
        a.GeneraSentenciaSQL = recoge;
        QString fecha = "14/03/2026";
        if (recoge) {
            ado::Transaction tx(db().gCnn);
            ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000090X", "0", fecha, a));
            ASSERT_TRUE(db().EjecutaConsultaSQL(a.SqlTemp));
            tx.commit();
        } else {
            ASSERT_TRUE(c.ActualizaStock(g.g, "RM", "000100000090X", "0", fecha, a));
        }
        EXPECT_FALSE(a.HayError);
        EXPECT_TRUE(preguntas().isEmpty()) << preguntas().join('\n').toStdString();
        EXPECT_EQ(cuenta("V_MV_STOCK", "IDCOMPROBANTE = '000100000090X'"), 3);
        const Asiento as = asiento("RM  ", "000100000090X");
        EXPECT_DOUBLE_EQ(as.debe, 40);
        EXPECT_DOUBLE_EQ(as.haber, 40);
        EXPECT_EQ(as.lineas, 2);
        EXPECT_EQ(cuenta("MV_ASIENTOS", "CUENTA = '1140100001' AND [DEBE-HABER] = 'H' AND IMPORTE = 40"), 1);
    }
}

TEST_F(PosteoStock, UnaSegundaGrabacionPedidaDuranteLaPrimeraCorreDespues) {
    Grilla g({linea("TORNILLO", "1", {{40, "10"}})});
    ClsCmnCptes c;
    bool corrida = false, segunda = false;
    // a click queued while the first posting runs asks for a second posting of the same object:
    // the posting dispatches no event, so it runs only once the first is over, as its own operation
    QTimer::singleShot(0, [&] {
        corrida = true;
        Grilla g2({linea("TORNILLO", "1", {{40, "10"}})});
        ArgumentosStock b;
        b.IdDeposito = "1";
        QString f = "15/03/2026";
        segunda = c.ActualizaStock(g2.g, "RM", "000100000061X", "0", f, b);
    });
    ArgumentosStock a;
    a.IdDeposito = "1";
    QString fecha = "15/03/2026";
    EXPECT_TRUE(c.ActualizaStock(g.g, "RM", "000100000060X", "0", fecha, a));
    EXPECT_FALSE(corrida);
    EXPECT_EQ(cuenta("V_MV_STOCK", "IDCOMPROBANTE = '000100000061X'"), 0);
    EXPECT_EQ(cuenta("V_MV_STOCK", "IDCOMPROBANTE = '000100000060X'"), 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(corrida);
    EXPECT_TRUE(segunda);
    EXPECT_EQ(cuenta("V_MV_STOCK", "IDCOMPROBANTE = '000100000061X'"), 1);
}

// The entry alone: sales tickets are left to the sales entry; a negative total still balances;
// each whole-voucher entry reads its number from the books, never from the last one it made.
TEST_F(PosteoStock, AsientoDeStock) {
    // the entry carries the moment it was made: a fixed clock makes two entries comparable
    base::Clock::setWorkstationNow(QDateTime(QDate(2026, 3, 16), QTime(10, 20, 30)));
    tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "AJN", "S", "STOCK");
    ClsCmnCptes c;
    Grilla g({linea("TORNILLO", "4", {{40, "10"}}), linea("VINO", "-3", {{40, "20"}})});
    auto genera = [&](const QString& tc, qint16 tipoMov, QString* mensaje = nullptr) {
        QString mot = "1", t = tc, suc = "0001", nro = "00000070", letra = "X";
        bool debito = false;
        qint32 sec = 1;
        return c.GeneraAsientoStock(g.g, mot, t, suc, nro, letra, "16/03/2026", debito, tipoMov, 0, sec, mensaje);
    };
    EXPECT_EQ(genera("TKFC", 0), "");
    EXPECT_EQ(genera("FCC", 1), "");
    const QString sql = genera("AJN", 0);
    ASSERT_FALSE(sql.isEmpty());
    ASSERT_TRUE(db().EjecutaConsultaSQL(sql));
    const Asiento as = asiento("AJN ", "000100000070X");
    EXPECT_DOUBLE_EQ(as.debe, 60); // TORNILLO 40 on the debit side of its account...
    EXPECT_DOUBLE_EQ(as.haber, 60); // ...VINO -60 on the counter's side, the counter 20 on the credit side
    EXPECT_EQ(as.lineas, 3);
    EXPECT_EQ(as.numeros, QStringList{"1"});
    // a second whole-voucher entry reads the books again: the number after the stored one
    sqlite("DELETE FROM MV_ASIENTOS");
    const QString a1 = genera("AJN", 0), a2 = genera("AJN", 0);
    EXPECT_EQ(a1, a2); // nothing written in between: the same number, not one more
    // a type without a register type is reported to the caller
    sqlite("DELETE FROM MA_SUBDIARIOSCOMPROBANTES");
    QString mensaje;
    EXPECT_EQ(genera("AJN", 0, &mensaje), "");
    EXPECT_TRUE(mensaje.contains("Tipo de Registro"));
}

// The lot requests through the lot windows' logic: what a cancel and an accept hand back.
TEST_F(PosteoStock, PedidosDeLotesYSeries) {
    ClsCmnCptes c;
    QString serie = "x", lote = "y";
    c.PideSerieLote("MOTOR", 0, "|A|", "|B|", serie, lote, true);
    EXPECT_EQ(serie, "");
    EXPECT_EQ(lote, "");

    Grilla g({linea("VINO", "1", {{23, "|L1|"}, {24, "|5|"}}), linea("TORNILLO", "1", {{23, "|T|"}}),
              linea("VINO", "1", {{23, "|L2|"}, {24, "|3|"}}), linea("VINO ", "1", {{23, "|L9|"}, {24, "|9|"}})});
    QString ls, cs;
    c.CuentaLotesEnGrilla(g.g, "vino", ls, cs);
    EXPECT_EQ(ls, "|L1|L2|");
    EXPECT_EQ(cs, "|5|3|");

    // a cancelled window hands back the line's earlier lists
    lotes::setMuestraLotesSeries([](lotes::CargaLotesSeries&) { return false; });
    c.PideSerieLote("MOTOR", 2, "|S1|S2|", "", serie, lote, true);
    EXPECT_EQ(serie, "|S1|S2|");
    // outgoing with no stock, accepted unseen: too little stock is told, the lists stay
    lotes::setMuestraLotesSeries(nullptr);
    double cant = 4;
    QString dep, nl = "previo", nc = "previo";
    c.PideSerieLote_Salidas(g.g, "VINO", "VINO DE PRUEBA", cant, "", "", nl, nc, true, false, false, &dep, false);
    EXPECT_EQ(dep, "1"); // the default warehouse, written back
    EXPECT_EQ(cant, 4);
    EXPECT_TRUE(preguntas().join('\n').contains("El Stock es Menor")) << preguntas().join('\n').toStdString();
    // with stock in lots, accepted unseen: the quantity taken from each lot
    existencia("VINO", "   1", 3, QString("L1").leftJustified(25));
    existencia("VINO", "   1", 5, QString("L2").leftJustified(25));
    Grilla vacia({});
    cant = 4;
    c.PideSerieLote_Salidas(vacia.g, "VINO", "VINO DE PRUEBA", cant, "", "", nl, nc, true, false, false, &dep, false);
    EXPECT_EQ(cant, 4);
    EXPECT_TRUE(nl.contains("L1") && nl.contains("L2")) << nl.toStdString();
    EXPECT_TRUE(nc.startsWith("|3|1|")) << nc.toStdString();
}

} // namespace posteotest

// ---- two workstations posting at the same moment ----

namespace posteotest {

bool abreArchivoPosteo(const QString& archivo) {
    data::resetBasesDeDatos();
    data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
    auto& b = data::gBaseDatos();
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = archivo;
    b.gUsuario = archivo;
    b.gUserPassWord = archivo;
    b.OpenServerADODB(false, ado::adUseClient, QString(), true, false);
    if (b.gOpenFlag) data::CargaConfiguracion();
    return b.gOpenFlag;
}

} // namespace posteotest

// The worker of the test below: posts five delivery notes, each in one transaction (its own, or
// the voucher program's when the statements are collected).
namespace posteotest {
TEST(PosteoStockConcurrente, Proceso) {
    const QString carpeta = qEnvironmentVariable("AGENDA_POSTEO_CARPETA");
    if (carpeta.isEmpty()) GTEST_SKIP() << "runs as a child process of PosteoStock.DosPuestosTomanAsientosDistintos";
    const QString sucursal = qEnvironmentVariable("AGENDA_POSTEO_SUCURSAL");
    base::setDataDirForTests(carpeta);
    testsupport::ScriptedDialogsFixture::installScripted();
    ASSERT_TRUE(abreArchivoPosteo(QStringLiteral("EMPRESA")));
    data::configuracion().gPeriodo = 2026;
    data::configuracion().gUNegocio = "   1";
    ClsCmnCptes c;
    for (int i = 1; i <= 5; ++i) {
        // enough lines that the two postings overlap: each reads its entry number at its first row
        std::vector<std::map<int, QString>> lineas(20, linea("TORNILLO", "1", {{40, "10"}}));
        Grilla g(lineas);
        ArgumentosStock a;
        a.IdDeposito = "1";
        QString fecha = "17/03/2026";
        const QString id = sucursal + QString::number(i).rightJustified(8, '0') + "X";
        if (i > 3) {
            ASSERT_TRUE(c.ActualizaStock(g.g, "RM", id, "0", fecha, a));
        } else {
            // collected into the voucher program's own transaction
            auto& db = data::gBaseDatos();
            ado::Transaction tx(db.gCnn);
            a.GeneraSentenciaSQL = true;
            ASSERT_TRUE(c.ActualizaStock(g.g, "RM", id, "0", fecha, a));
            ASSERT_TRUE(db.EjecutaConsultaSQL(a.SqlTemp));
            QThread::msleep(20); // the other workstation waits for this one's entry
            tx.commit();
            QThread::msleep(5);
        }
        std::cout << "CPTE " << id.toStdString() << " " << c.NroAsientoStock() << std::endl;
    }
    data::resetBasesDeDatos();
}

TEST_F(PosteoStock, DosPuestosTomanAsientosDistintos) {
    abre(schema::TestDatabases::Storage::DataFolder);
    preparaEmpresa([this](const QString& s, const QVariantList& p) { sqlite(s, p); });
    tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "RM", "S", "VENTAS");
    configuraEmpresa([this](const QString& k, const QString& v) { configura(k, v); });
    data::resetBasesDeDatos();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("AGENDA_POSTEO_CARPETA", base::dataDir());
    QProcess a, b;
    int n = 1;
    for (QProcess* p : {&a, &b}) {
        QProcessEnvironment e = env;
        e.insert("AGENDA_POSTEO_SUCURSAL", QString::number(n++).rightJustified(4, '0'));
        p->setProcessEnvironment(e);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PosteoStockConcurrente.Proceso"});
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
        EXPECT_EQ(out.count("CPTE "), 5) << out.toStdString();
    }
    ASSERT_TRUE(abreArchivoPosteo(QStringLiteral("EMPRESA")));
    // ten vouchers, ten entries, each balanced under one number of its own
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT SUCURSAL || NUMERO) FROM MV_ASIENTOS").toInt(), 10);
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT [NUMERO ASIENTO]) FROM MV_ASIENTOS").toInt(), 10);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM (SELECT SUCURSAL, NUMERO FROM MV_ASIENTOS GROUP BY SUCURSAL, NUMERO HAVING "
                    "COUNT(DISTINCT [NUMERO ASIENTO]) > 1)")
                  .toInt(),
              0);
}
} // namespace posteotest

// ---- two postings discharging the same lots at once ----

namespace posteotest {

constexpr int kPosteosDescarga = 6;

// The worker of the test below: posts kit sales whose component CHAPA is taken from lots. "antes":
// the statements are collected first and run afterwards in the program's transaction; "dentro":
// collected inside the transaction that runs them.
TEST(PosteoStockConcurrente, Descarga) {
    const QString carpeta = qEnvironmentVariable("AGENDA_DESCARGA_CARPETA");
    if (carpeta.isEmpty()) GTEST_SKIP() << "runs as a child process of PosteoStock.DosDescargasNoTomanElMismoLoteNiNumero";
    const bool antes = qEnvironmentVariable("AGENDA_DESCARGA_MODO") == QLatin1String("antes");
    const QString sucursal = qEnvironmentVariable("AGENDA_DESCARGA_SUCURSAL");
    base::setDataDirForTests(carpeta);
    auto& dialogos = testsupport::ScriptedDialogsFixture::installScripted();
    ASSERT_TRUE(abreArchivoPosteo(QStringLiteral("EMPRESA")));
    data::configuracion().gPeriodo = 2026;
    data::configuracion().gUNegocio = "   1";
    auto& db = data::gBaseDatos();
    ClsCmnCptes c;
    for (int i = 1; i <= kPosteosDescarga; ++i) {
        Grilla g({linea("KIT", "1", {{40, "50"}})});
        ArgumentosStock a;
        a.IdDeposito = "1";
        a.GeneraSentenciaSQL = true;
        QString fecha = "17/03/2026";
        const QString id = sucursal + QString::number(i).rightJustified(8, '0') + "X";
        if (antes) {
            dialogos.clear();
            if (!c.ActualizaStock(g.g, "RM", id, "0", fecha, a)) {
                const QString aviso = dialogos.questions().isEmpty() ? QString() : dialogos.questions().last().prompt;
                std::cout << "RECHAZADO " << id.toStdString() << " " << aviso.toStdString() << " SQL=" << a.SqlTemp.size()
                          << std::endl;
                continue;
            }
            QThread::msleep(20); // the other workstation collects meanwhile
            ado::Transaction tx(db.gCnn);
            ASSERT_TRUE(db.EjecutaConsultaSQL(a.SqlTemp));
            tx.commit();
        } else {
            ado::Transaction tx(db.gCnn);
            ASSERT_TRUE(c.ActualizaStock(g.g, "RM", id, "0", fecha, a));
            ASSERT_TRUE(db.EjecutaConsultaSQL(a.SqlTemp));
            QThread::msleep(20); // the other workstation waits for this one's rows
            tx.commit();
        }
        std::cout << "CPTE " << id.toStdString() << std::endl;
    }
    data::resetBasesDeDatos();
}

TEST_F(PosteoStock, DosDescargasNoTomanElMismoLoteNiNumero) {
    abre(schema::TestDatabases::Storage::DataFolder);
    preparaEmpresa([this](const QString& s, const QVariantList& p) { sqlite(s, p); });
    tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "RM", "S", "VENTAS");
    tipo([this](const QString& s, const QVariantList& p) { sqlite(s, p); }, "PE", "S", "STOCK");
    configuraEmpresa([this](const QString& k, const QString& v) { configura(k, v); });
    // twelve sheets in two lots; twelve kits take twenty-four
    existencia("CHAPA", "   1", 6, QString("L1").leftJustified(25));
    existencia("CHAPA", "   1", 6, QString("L2").leftJustified(25));
    data::resetBasesDeDatos();
    const QString archivo = QDir(base::dataDir()).filePath(QStringLiteral("EMPRESA.db"));
    const QStringList tablas{"V_MV_STOCK", "MV_ASIENTOS", "V_TA_CPTE"};

    auto corre = [&](const char* modo) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("AGENDA_DESCARGA_CARPETA", base::dataDir());
        env.insert("AGENDA_DESCARGA_MODO", modo);
        QProcess a, b;
        int n = 1;
        for (QProcess* p : {&a, &b}) {
            QProcessEnvironment e = env;
            e.insert("AGENDA_DESCARGA_SUCURSAL", QString::number(n++).rightJustified(4, '0'));
            p->setProcessEnvironment(e);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PosteoStockConcurrente.Descarga"});
        }
        QString salida;
        for (QProcess* p : {&a, &b}) {
            EXPECT_TRUE(p->waitForFinished(60000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            EXPECT_EQ(p->exitCode(), 0) << out.toStdString();
            salida += out;
        }
        return salida;
    };
    auto lotesEnNegativo = [&] {
        EXPECT_TRUE(abreArchivoPosteo(QStringLiteral("EMPRESA")));
        const int n = valor("SELECT COUNT(*) FROM (SELECT NroLote FROM V_MV_STOCK WHERE trim(IFNULL(NroLote, '')) <> '' "
                            "GROUP BY NroLote HAVING SUM(CANTIDAD) < 0)")
                          .toInt();
        data::resetBasesDeDatos();
        return n;
    };

    // Collected before the transaction: the discharge cannot claim its number and lots then, so
    // every posting is refused, told, and hands nothing to run; nothing is stored.
    const auto previo = testsupport::Instantanea::tomaArchivo(archivo, tablas);
    const QString fuera = corre("antes");
    EXPECT_EQ(fuera.count("RECHAZADO "), 2 * kPosteosDescarga) << fuera.toStdString();
    EXPECT_EQ(fuera.count("transacción"), 2 * kPosteosDescarga) << fuera.toStdString();
    EXPECT_EQ(fuera.count(" SQL=0"), 2 * kPosteosDescarga) << fuera.toStdString();
    const auto d = previo.cambiosHasta(testsupport::Instantanea::tomaArchivo(archivo, tablas));
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    EXPECT_EQ(lotesEnNegativo(), 0);

    // Collected inside the transaction: each discharge waits for the other's rows, takes what its
    // lots still hold, and its own number.
    const QString dentro = corre("dentro");
    EXPECT_EQ(dentro.count("CPTE "), 2 * kPosteosDescarga) << dentro.toStdString();
    EXPECT_EQ(lotesEnNegativo(), 0);
    ASSERT_TRUE(abreArchivoPosteo(QStringLiteral("EMPRESA")));
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT IDCOMPROBANTE) FROM V_MV_STOCK WHERE TC = 'PE'").toInt(), 2 * kPosteosDescarga);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM (SELECT IDCOMPROBANTE FROM V_MV_STOCK WHERE TC = 'PE' GROUP BY IDCOMPROBANTE "
                    "HAVING COUNT(DISTINCT IDCOMPROBANTE_ORIGEN) > 1)")
                  .toInt(),
              0);
    // both lots emptied exactly; what they could not cover went out without a lot
    EXPECT_EQ(saldoLote("CHAPA", "   1", "L1"), 0);
    EXPECT_EQ(saldoLote("CHAPA", "   1", "L2"), 0);
    EXPECT_EQ(saldo("CHAPA", "   1"), 12 - 2 * 2 * kPosteosDescarga);
}

} // namespace posteotest
