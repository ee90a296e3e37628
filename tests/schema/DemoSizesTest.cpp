// The demo company at two sizes: every table the program reads has rows at both, what scales with
// the number of tasks grows, and the rows hang together (vouchers with their lines, stock with its
// lots and its vouchers, cheques with their accounts and vouchers, entries with their cost-centre
// split, series with their patterns).
#include "tools/demodb/DemoGenerator.h"

#include "schema/Installer.h"
#include "schema/SqliteUtil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using schema::sqlite::scalar;

class Company {
public:
    Company(const QString& dir, int tasks) {
        demodb::Options o;
        o.outDir = dir;
        o.tasks = tasks;
        o.seed = 11;
        o.today = QDate(2026, 3, 5);
        m_db = schema::sqlite::open(demodb::Generate(o).companyFile, false);
        schema::EnsureExtensions(m_db);
    }
    ~Company() { schema::sqlite::close(m_db); }
    qint64 count(const char* sql) const { return scalar(m_db, sql).toLongLong(); }
    double number(const char* sql) const { return scalar(m_db, sql).toDouble(); }
    sqlite3* db() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

class DemoSizes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dirs = new QTemporaryDir[2];
        small = new Company(dirs[0].path(), 200);
        large = new Company(dirs[1].path(), 2000);
    }
    static void TearDownTestSuite() {
        delete small;
        delete large;
        delete[] dirs;
    }
    static QTemporaryDir* dirs;
    static Company* small;
    static Company* large;
};
QTemporaryDir* DemoSizes::dirs = nullptr;
Company* DemoSizes::small = nullptr;
Company* DemoSizes::large = nullptr;

} // namespace

TEST_F(DemoSizes, EveryTableTheProgramReadsHasRowsAndTheCompanyGrowsWithItsTasks) {
    for (const char* table : {"CalendarRecurrencePatterns",
                              "MV_VIAJES",
                              "MV_ASIENTOSCCOSTO",
                              "MV_PREPARACION",
                              "mv_preparacion_detalles",
                              "VT_V_MV_INSUMOS_APLICACION",
                              "V_MV_CPTETERCEROS",
                              "V_MV_CPTEDOC",
                              "V_MV_CPTEENCOMISION",
                              "V_MV_CPTE_OBSERV",
                              "MA_PROGRAMACION_MANTENIMIENTO",
                              "TA_COTIZACION",
                              "stk_despachos",
                              "TA_CONFIG_IMP_CPTE",
                              "MA_CUENTAS_ARCHIVOS_RELACIONADOS",
                              "V_MV_CPTEACCIONES",
                              "S_TA_EQUIV",
                              "V_MA_INSUMOS",
                              "V_TA_Input_Ventas",
                              "TA_CONFIG_FORM",
                              "STK_SALDOS_UNIDADES",
                              "STK_STOCK_UDKG",
                              "AC_SALDOSLAYOUT",
                              "AC_CUENTASDIARIO_CCOSTO"}) {
        const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table;
        EXPECT_GT(small->count(sql), 0) << table;
        EXPECT_GT(large->count(sql), 0) << table;
    }
    // each type of row the readers tell apart
    for (const char* sql :
         {"SELECT COUNT(*) FROM V_MV_CPTE_OBSERV WHERE TIPO_OBS = 'EN'",
          "SELECT COUNT(*) FROM V_MV_CPTE_OBSERV WHERE TIPO_OBS = 'PP'",
          "SELECT COUNT(*) FROM V_MV_CPTE_OBSERV WHERE TIPO_OBS = 'OC' AND NROVIAJE IS NOT NULL",
          "SELECT COUNT(*) FROM CalendarEvents WHERE RecurrenceState = 3 AND ISRecurrenceExceptionDeleted = 1",
          "SELECT COUNT(*) FROM mv_preparacion WHERE fecha_finalizacion IS NULL",
          "SELECT COUNT(*) FROM mv_preparacion WHERE fecha_finalizacion IS NOT NULL",
          "SELECT COUNT(*) FROM TA_CONFIG_IMP_CPTE WHERE USUARIO IS NULL",
          "SELECT COUNT(*) FROM TA_CONFIG_IMP_CPTE WHERE USUARIO IS NOT NULL"})
        EXPECT_GT(small->count(sql), 0) << sql;

    // what the size of the company scales
    for (const char* sql :
         {"SELECT COUNT(*) FROM V_MV_CPTE", "SELECT COUNT(*) FROM C_MV_CPTE", "SELECT COUNT(*) FROM V_MV_STOCK",
          "SELECT COUNT(*) FROM stk_despachos", "SELECT COUNT(*) FROM MV_CHEQUES", "SELECT COUNT(*) FROM V_MV_DIARIOS",
          "SELECT COUNT(*) FROM MV_ASIENTOS", "SELECT COUNT(*) FROM MV_ASIENTOSCCOSTO",
          "SELECT COUNT(*) FROM V_MV_CPTEACCIONES", "SELECT COUNT(*) FROM V_MA_EMAILMOV WHERE TIPO = 'SALDO'",
          "SELECT COUNT(*) FROM CalendarRecurrencePatterns"})
        EXPECT_GT(large->count(sql), small->count(sql)) << sql;
}

TEST_F(DemoSizes, VouchersHaveTheirLinesAndTheirSideRowsTheirVoucher) {
    for (Company* c : {small, large}) {
        // order notes, budgets and delivery notes have article lines; purchases and supplier
        // delivery notes too
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM V_MV_CPTE V WHERE V.TC IN ('NP', 'PR', 'RM') AND NOT EXISTS "
                           "(SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE)"),
                  0);
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM C_MV_CPTE V WHERE V.TC IN ('FCC', 'RMC') AND NOT EXISTS "
                           "(SELECT 1 FROM C_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE "
                           "AND I.CUENTA = V.CUENTA)"),
                  0);
        // every line, side row and audit row belongs to a voucher that exists
        for (const char* table : {"V_MV_CPTEINSUMOS", "V_MV_CPTE_OBSERV", "V_MV_CPTEDOC", "V_MV_CPTETERCEROS",
                                  "V_MV_CPTEENCOMISION", "V_MV_CPTETAREAS"}) {
            const QByteArray sql = QByteArray("SELECT COUNT(*) FROM ") + table +
                                   " X WHERE NOT EXISTS (SELECT 1 FROM V_MV_CPTE V WHERE V.TC = X.TC AND "
                                   "V.IDCOMPROBANTE = X.IDCOMPROBANTE AND V.IDCOMPLEMENTO = X.IDCOMPLEMENTO)";
            EXPECT_EQ(c->count(sql), 0) << table;
        }
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM V_MV_CPTE V WHERE V.IDCOMPROBANTE <> '999000000000X' AND NOT EXISTS "
                           "(SELECT 1 FROM V_MV_CPTEACCIONES A WHERE A.TC = V.TC AND A.IdComprobante = V.IDCOMPROBANTE "
                           "AND A.Tipo_accion = 'A')"),
                  0);
        // an order's amount holds its other concepts; a commission is its rate of the net amount
        EXPECT_EQ(
            c->count(
                "SELECT COUNT(*) FROM V_MV_CPTE V WHERE V.TC = 'OT' AND (ABS(V.IMPORTE - ROUND(V.Importe_S_IVA * 1.21, 2)) > 0.05 "
                "OR ABS(IFNULL(V.ImporteOtrosConceptos, 0) - IFNULL((SELECT SUM(O.IMPORTE_S_IVA) FROM V_MV_CPTE_OBSERV O "
                "WHERE O.TC = V.TC AND O.IDCOMPROBANTE = V.IDCOMPROBANTE AND O.TIPO_OBS = 'OC'), 0)) > 0.005)"),
            0);
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM V_MV_CPTEENCOMISION E JOIN V_MV_CPTE V ON V.TC = E.TC AND "
                     "V.IDCOMPROBANTE = E.IDCOMPROBANTE WHERE ABS(E.IMPORTE - V.Importe_S_IVA * E.PORCENTAJE / 100) > 0.01 "
                     "OR E.IDVENDEDOR <> V.IDVENDEDOR"),
            0);
        // a delivery note carries the quantities of the order note it delivers, by the trip of its day
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM (SELECT N.IDCOMPROBANTE, N.IDARTICULO, SUM(N.CANTIDAD) AS Q FROM MV_APLICACION P "
                     "JOIN V_MV_CPTEINSUMOS N ON N.TC = P.TCO_ORIGEN AND N.IDCOMPROBANTE = P.IDCOMPROBANTE_ORIGEN "
                     "WHERE P.TC = 'RM' GROUP BY 1, 2) N WHERE N.Q <> IFNULL((SELECT A.CantidadAplicada FROM "
                     "VT_V_MV_INSUMOS_APLICACION A WHERE A.TCO_ORIGEN = 'NP' AND A.IDCOMPROBANTEORIGEN = N.IDCOMPROBANTE "
                     "AND A.IDARTICULO = N.IDARTICULO), 0)"),
            0);
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM V_MV_STOCK S WHERE S.TC = 'RM' AND NOT EXISTS (SELECT 1 FROM MV_VIAJES T "
                           "WHERE T.ID = S.IDVIAJE AND T.FECHA = S.FECHA)"),
                  0);
        // the freight line names the trip of its day; trips are numbered by day, the book goes on from the last
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM V_MV_CPTE_OBSERV O WHERE O.TC = 'RM' AND O.TIPO_OBS = 'OC' AND NOT EXISTS "
                     "(SELECT 1 FROM MV_VIAJES T WHERE T.FECHA = O.FECHAVJ AND substr(T.IDCOMPROBANTE, 5, 8) = O.NROVIAJE)"),
            0);
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM MV_VIAJES A JOIN MV_VIAJES B ON A.FECHA < B.FECHA AND "
                           "A.IDCOMPROBANTE >= B.IDCOMPROBANTE"),
                  0);
        EXPECT_EQ(c->count("SELECT X_ULTIMO_NRO FROM V_TA_CPTE WHERE CODIGO = 'VJ'"),
                  c->count("SELECT MAX(CAST(substr(IDCOMPROBANTE, 5, 8) AS INTEGER)) FROM MV_VIAJES WHERE TC = 'VJ'"));
        // the parts of a preparation are lines of existing order notes; a finished one is ready to invoice
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM mv_preparacion_detalles D WHERE NOT EXISTS (SELECT 1 FROM mv_preparacion P "
                           "WHERE P.idpreparacion = D.idpreparacion) OR NOT EXISTS (SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE "
                           "I.TC = D.tc AND I.IDCOMPROBANTE = D.idcomprobante AND I.IDARTICULO = D.IdArticulo)"),
                  0);
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM mv_preparacion_detalles D JOIN mv_preparacion P ON P.idpreparacion = "
                     "D.idpreparacion JOIN V_MV_CPTEINSUMOS I ON I.TC = D.tc AND I.IDCOMPROBANTE = D.idcomprobante AND "
                     "I.IDARTICULO = D.IdArticulo WHERE P.fecha_finalizacion IS NOT NULL AND "
                     "IFNULL(I.CANTIDADAFACTURAR, 0) <> D.cantidad"),
            0);
        // budgets sent are budgets of their account
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM MA_CUENTAS_ARCHIVOS_RELACIONADOS F WHERE NOT EXISTS (SELECT 1 FROM V_MV_CPTE V "
                     "WHERE V.IDCOMPROBANTE = F.NROPRESUPUESTO AND V.CUENTA = F.CUENTA AND "
                     "V.TC = CASE F.ESPRESUPUESTO WHEN 1 THEN 'PR' ELSE 'FC' END)"),
            0);
    }
}

TEST_F(DemoSizes, StockRowsHaveTheirLotsAndBalancesByUnitFollowTheEquivalences) {
    for (Company* c : {small, large}) {
        // every movement of a lot-managed article names a dispatched lot; the others none
        EXPECT_EQ(
            c->count(
                "SELECT COUNT(*) FROM V_MV_STOCK S JOIN V_MA_ARTICULOS A ON A.IDARTICULO = S.IDARTICULO WHERE "
                "CASE WHEN A.UsaLote = 1 THEN NOT EXISTS (SELECT 1 FROM stk_despachos D WHERE D.NroLote = S.NroLote "
                "AND D.ControladoPor = S.ControladoPor AND D.IdOrigen = S.IdOrigen) ELSE IFNULL(S.NroLote, '') <> '' END"),
            0);
        EXPECT_GT(c->count("SELECT COUNT(DISTINCT NroLote) FROM V_MV_STOCK WHERE NroLote <> '' AND CANTIDAD < 0"), 0);
        // no lot and no article is ever short
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM STK_SERIES_Y_LOTES WHERE CANTIDAD < -0.0001"), 0);
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM STK_SALDOS_UNIDADES WHERE STOCK < -0.0001"), 0);
        // every movement belongs to a voucher
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM V_MV_STOCK S WHERE NOT EXISTS (SELECT 1 FROM V_MV_CPTE V WHERE V.TC = S.TC "
                           "AND V.IDCOMPROBANTE = S.IDCOMPROBANTE) AND NOT EXISTS (SELECT 1 FROM C_MV_CPTE P WHERE "
                           "P.TC = S.TC AND P.IDCOMPROBANTE = S.IDCOMPROBANTE AND P.CUENTA = S.CUENTAPROVEEDOR)"),
                  0);
        // the balance of an article in another unit is its base balance through the factor
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM STK_SALDOS_UNIDADES U JOIN STK_SALDOS_UNIDADES B ON B.IDARTICULO = U.IDARTICULO "
                     "AND B.IDDEPOSITO = U.IDDEPOSITO AND B.EQUIVALENCIA = U.IDUNIDADBASE "
                     "WHERE ABS(U.STOCK * U.EQUIV_UDBASE - B.STOCK) > 0.001"),
            0);
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM (SELECT IDARTICULO, EQUIVALENCIA, IDDEPOSITO FROM STK_SALDOS_UNIDADES "
                           "GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)"),
                  0);
    }
    // gas is kept in kilograms and bought in cylinders of 11.3 kg; a compressor weighs 28.5 kg;
    // the codes as the program sends them (fixed widths, trailing blanks)
    const double kg = small->number("SELECT SUM(CANTIDAD * EQUIV_UDBASE) FROM V_MV_STOCK WHERE IDARTICULO = 'GAS-R410A'");
    EXPECT_GT(kg, 0);
    EXPECT_NEAR(small->number("SELECT STOCK FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = 'GAS-R410A                ' "
                              "AND EQUIVALENCIA = 'KG  ' AND IDDEPOSITO = '   1'"),
                kg, 0.001);
    EXPECT_NEAR(
        small->number("SELECT SUM(STOCK) FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = 'gas-r410a' AND EQUIVALENCIA = 'ga'"),
        kg / 11.3, 0.001);
    const double units = small->number("SELECT SUM(CANTIDAD) FROM V_MV_STOCK WHERE IDARTICULO = 'COMP-12K'");
    EXPECT_NEAR(
        small->number("SELECT SUM(STOCK) FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = 'COMP-12K' AND EQUIVALENCIA = 'KG'"),
        units * 28.5, 0.001);
    EXPECT_EQ(small->count("SELECT COUNT(*) FROM STK_SALDOS_UNIDADES WHERE IDARTICULO = 'COMP-12K' AND EQUIVALENCIA = 'UN'"),
              1);
}

TEST_F(DemoSizes, ChequesEntriesPlansAndSeriesHangTogether) {
    for (Company* c : {small, large}) {
        // cheques: their accounts exist and their voucher is the receipt or the payment that holds them
        EXPECT_EQ(
            c->count(
                "SELECT COUNT(*) FROM MV_CHEQUES Q WHERE NOT EXISTS (SELECT 1 FROM MA_CUENTAS K WHERE K.CODIGO = Q.Cuenta) "
                "OR NOT EXISTS (SELECT 1 FROM MA_CUENTAS K WHERE K.CODIGO = Q.CuentaOrigen)"),
            0);
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM MV_CHEQUES Q WHERE NOT EXISTS (SELECT 1 FROM V_MV_CPTE V WHERE V.TC = Q.TC AND "
                     "V.SUCURSAL = Q.Sucursal AND V.NUMERO = Q.Numero AND V.LETRA = Q.Letra AND V.CUENTA = Q.CuentaOrigen) "
                     "AND NOT EXISTS (SELECT 1 FROM C_MV_CPTE P WHERE P.TC = Q.TC AND P.SUCURSAL = Q.Sucursal AND "
                     "P.NUMERO = Q.Numero AND P.CUENTA = Q.CuentaOrigen)"),
            0);
        // the cost-centre split of each entry line adds up to the line, under the entry's number
        EXPECT_EQ(
            c->count(
                "SELECT COUNT(*) FROM (SELECT A.[NUMERO ASIENTO], A.CUENTA, A.MES_OPERATIVO, A.PERIODO, SUM(A.IMPORTE) AS T "
                "FROM MV_ASIENTOS A WHERE A.CUENTA IN ('4110100001', '4110100002') "
                "GROUP BY 1, 2, 3, 4) L WHERE ABS(L.T - IFNULL((SELECT SUM(C.IMPORTE) FROM MV_ASIENTOSCCOSTO C "
                "WHERE C.[NUMERO ASIENTO] = L.[NUMERO ASIENTO] AND C.CUENTA = L.CUENTA AND C.MES_OPERATIVO = "
                "L.MES_OPERATIVO AND C.PERIODO = L.PERIODO), 0)) > 0.005"),
            0);
        // every unit follows a plan that has steps
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM V_MA_MANTENIMIENTOS M WHERE NOT EXISTS (SELECT 1 FROM "
                           "MA_PROGRAMACION_MANTENIMIENTO P WHERE P.Codigo = M.IDMantenimiento)"),
                  0);
        // a series is a master event and its pattern pointing at each other; exceptions name an existing pattern
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM CalendarRecurrencePatterns P WHERE NOT EXISTS (SELECT 1 FROM CalendarEvents E "
                     "WHERE E.EventID = P.MasterEventID AND E.RecurrenceState = 1 AND E.RecurrencePatternID = "
                     "P.RecurrencePatternID)"),
            0);
        EXPECT_EQ(
            c->count("SELECT COUNT(*) FROM CalendarEvents E WHERE E.RecurrenceState IN (1, 3) AND NOT EXISTS (SELECT 1 "
                     "FROM CalendarRecurrencePatterns P WHERE P.RecurrencePatternID = E.RecurrencePatternID)"),
            0);
        // the last quote of a working day holds a rate
        EXPECT_EQ(c->count("SELECT COUNT(*) FROM TA_COTIZACION WHERE NOT (MONEDA2 > 0 AND MONEDA3 > MONEDA2)"), 0);
    }
}
