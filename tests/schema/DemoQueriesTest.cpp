// The demo database answers the program's own statements, as the program sends them (SQL Server
// dialect, through an embedded connection of the data layer): the columns each list reads exist
// where the statements expect them, and no unqualified column is ambiguous in their joins.
#include "tools/demodb/DemoGenerator.h"

#include "schema/Procedures.h"

#include "base/Paths.h"
#include "base/VbError.h"
#include "platform/ado/Ado.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The demo company is generated once for the whole suite, since every test can read the same
// files, and each test opens its own connections to them. Whatever a test writes stays for those
// that run after it, as the agenda slots of 06/03/2026 do, so a new test must not count on a day
// or table that another one changes.
class DemoQueries : public ::testing::Test {
protected:
    // Runs once before the first test. The folder is new and empty, so the generator finds no
    // earlier DEMO database and needs no force option. The procedures are registered here as well,
    // because a test calls one of them by name with EXEC.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        demodb::Options o;
        o.outDir = dir->path();
        o.name = QStringLiteral("DEMO");
        o.tasks = 400;
        // The date is fixed because the statements below carry literal dates chosen around it: the
        // working day 05/03/2026, the quote from 04/03/2026 on, the entries of month 3 of 2026 and
        // the agenda of 06/03/2026. Moving it means moving those too, or they may find no rows.
        o.today = QDate(2026, 3, 5);
        demodb::Generate(o);
        schema::RegisterProcedures();
    }
    // Deleting the QTemporaryDir also removes the folder with the databases in it. By then the
    // connections are gone, as each test holds its own in local shared pointers.
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // Opens a database of the suite's folder by its name without extension: open("DEMO") reaches
    // DEMO.db there, and open("QZ_ESTADISTICAS") the statistics database beside it. Each call
    // makes a new connection, which lives as long as the pointer returned.
    ado::ConnectionPtr open(const QString& db) {
        auto cn = std::make_shared<ado::Connection>();
        // The string has the form used for a SQL Server, but the server name is sqlite and the
        // database is the path of a file. Both values go into a single arg call, so a percent sign
        // followed by a digit in the folder's path is not taken for a second placeholder.
        cn->Open(
            QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1/%2.db;UId=DEMO;Pwd=DEMO;").arg(dir->path(), db));
        return cn;
    }

    // A pointer and not an object, so that the folder is made and removed with the suite and not
    // with the static data of the program. It is static because the suite's set-up and tear-down
    // are static and run without a test object.
    static QTemporaryDir* dir;
};
QTemporaryDir* DemoQueries::dir = nullptr;

} // namespace

// Each statement must run and bring back at least one record. Running shows that its tables and
// columns exist and are not ambiguous; the record shows that the generated values meet its
// conditions and joins, which an empty result would leave open.
TEST_F(DemoQueries, ListsAndLookupsOfTheMainWindow) {
    auto cn = open(QStringLiteral("DEMO"));
    // The statements keep the spelling the program uses, and that is part of what is tested. The
    // same voucher type is asked for as 'OT', N'OT' and 'ot', so comparisons have to ignore case;
    // codes come padded on the left, as in '   1', or with a trailing blank, as in 'ADMIN '; dates
    // are text with the day first, so 05/03/2026 is the 5th of March. Tidying a literal would drop
    // the case it covers.
    struct Case {
        const char* what;
        const char* sql;
    } cases[] = {
        {"login", "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'admin' AND (SISTEMA = 'kv000lm' OR SISTEMA = 'ZORVI')"},
        {"change of user", "SELECT * FROM TA_USUARIOS WHERE SISTEMA = 'KV000LM' AND ESGRUPO = 0 ORDER BY NOMBRE"},
        {"menu right",
         "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) "
         "INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave  WHERE (TA_TAREAS.USUARIO = 'ADMIN ') AND "
         "(TA_MENU.Proceso LIKE '%agenda%')"},
        {"setting", "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  WHERE CLAVE = 'MinutosAgenda'"},
        {"technician of the user", "SELECT idtecnico FROM v_ta_tecnicos WHERE usuarioasociado = 'JPEREZ'"},
        {"planned tasks",
         "SELECT  TOP 500   dbo.V_MV_CpteTareas.*, dbo.V_TA_Tecnicos.Nombre AS Tecnico,  dbo.V_MV_Cpte.CUENTA AS Cuenta,   "
         "dbo.V_MV_Cpte.NOMBRE AS Nombre, dbo.V_MV_Cpte.COMENTARIOS AS Comentarios, dbo.V_MV_Cpte.MATRICULA  FROM "
         "dbo.V_MV_CpteTareas LEFT OUTER JOIN  dbo.V_MV_Cpte ON dbo.V_MV_CpteTareas.TC = dbo.V_MV_Cpte.TC AND "
         "dbo.V_MV_CpteTareas.IdComprobante = dbo.V_MV_Cpte.IdComprobante AND  dbo.V_MV_CpteTareas.IdComplemento = "
         "dbo.V_MV_Cpte.IdComplemento  LEFT OUTER JOIN dbo.V_TA_Tecnicos ON dbo.V_MV_CpteTareas.IdTecnico = "
         "dbo.V_TA_Tecnicos.IdTecnico WHERE (V_MV_CpteTareas.TC = N'OT' AND PRIORIDAD IN (1,2,3,4)) AND ANULADA=0  AND "
         "V_MV_CpteTareas.FechaEstInicio>='01/01/2026 00:00:00'  AND (V_mv_Cptetareas.IDTECNICO IN ('   1','   2') or "
         "V_mv_Cptetareas.IDTECNICO2 IN ('   1','   2') )"},
        {"worked hours",
         "SELECT  TOP 500   dbo.V_MV_Diarios.*, dbo.V_TA_Tecnicos.Nombre AS Tecnico, dbo.V_MV_Cpte.CUENTA AS Cuenta,   "
         "dbo.V_MV_Cpte.NOMBRE AS Nombre, dbo.V_MV_Cpte.COMENTARIOS AS Comentarios, dbo.V_MV_Cpte.MATRICULA  FROM "
         "dbo.V_MV_DIARIOS LEFT OUTER JOIN  dbo.V_MV_Cpte ON dbo.V_MV_DIARIOS.TC = dbo.V_MV_Cpte.TC AND "
         "dbo.V_MV_DIARIOS.IdComprobante = dbo.V_MV_Cpte.IdComprobante AND  dbo.V_MV_DIARIOS.IdComplemento = "
         "dbo.V_MV_Cpte.IdComplemento  LEFT OUTER JOIN dbo.V_TA_Tecnicos ON dbo.V_MV_DIARIOS.IdTecnico = "
         "dbo.V_TA_Tecnicos.IdTecnico WHERE (dbo.V_MV_DIARIOS.TC = N'OT' AND PRIORIDAD IN (1,2,3,4)) AND ANULADA=0 "},
        {"tasks per customer",
         "select * from ( select NOMBRE,CUENTA, count(idtarea) as cantidad from v_mv_cptetareas   inner join v_mv_cpte   on  "
         "v_mv_cptetareas.tc = v_mv_cpte.tc and v_mv_cptetareas.idcomprobante = v_mv_cpte.idcomprobante where V_MV_Cpte.Tc = "
         "'ot' AND ANULADA=0  group by nombre,CUENTA ) a order by cantidad desc"},
        {"finished tasks",
         " select count(idtarea) as cantidad from v_mv_cptetareas  inner join v_mv_cpte   on  v_mv_cptetareas.tc = v_mv_cpte.tc "
         "and v_mv_cptetareas.idcomprobante = v_mv_cpte.idcomprobante  where V_MV_Cpte.Tc = 'ot' AND ANULADA=0  and NOT "
         "V_MV_CpteTareas.FechaRealFin IS NULL "},
        {"balances of customers",
         "select cuenta as CODIGO, DESCRIPCION AS RAZON_SOCIAL, TOTALDEBE AS DEBIDOS,TOTALHABER AS CREDITO, SALDO  , b.TELEFONO, "
         "B.FAX as CELULAR , b.CONTACTO, B.MAIL  FROM (SELECT CUENTA,DESCRIPCION,SUM(TOTALDEBE) AS TOTALDEBE,SUM(TOTALHABER) AS "
         "TOTALHABER,SUM(SALDO) AS SALDO, TIPOVISTA FROM VE_SALDOSCTA_UNEG WITH(NOLOCK) GROUP BY CUENTA,DESCRIPCION, TIPOVISTA ) "
         "AS A INNER JOIN MA_CUENTASADIC AS B ON A.CUENTA = b.CODIGO  WHERE TIPOVISTA = 'CL' ORDER BY CUENTA"},
        {"balances of a unit",
         "select cuenta as CODIGO, DESCRIPCION AS RAZON_SOCIAL, TOTALDEBE AS DEBIDOS, TOTALHABER AS CREDITO, SALDO , b.TELEFONO, "
         "B.FAX as CELULAR , b.CONTACTO, B.MAIL from (SELECT CUENTA,DESCRIPCION,TOTALDEBE,TOTALHABER,SALDO,UNEGOCIO, TIPOVISTA "
         "FROM VE_SALDOSCTA_UNEG WITH(NOLOCK) ) A  INNER JOIN MA_CUENTASADIC AS B ON A.CUENTA = b.CODIGO  WHERE UNEGOCIO = '   1' "
         "ORDER BY CUENTA"},
        {"issued cheques",
         "select a.*,b.descripcion FROM  V_ChequesFirmados a inner join ma_cuentas b on  a.cuenta = b.codigo  where (CUENTA "
         "IN('1110300003')) AND (fechapresentacion is null and (FechaConc is null )) order by cuenta, Vencimiento, "
         "NroComprobanteBancario"},
        {"contacts: customers",
         " SELECT Vt_Clientes.Codigo as Cuenta, Vt_Clientes.RAZON_SOCIAL AS NOMBRE, ISNULL(Vt_Clientes.CALLE,'') + ' ' + "
         "ISNULL(Vt_Clientes.NUMERO,'') AS DOMICILIO, VT_CLIENTES.LOCALIDAD, ISNULL(Vt_Clientes.FAX, '') as CELULAR, "
         "VT_CLIENTES.TELEFONO,'CLIENTES' AS CATEGORIA, CONTACTO FROM VT_CLIENTES where (vt_clientes.Razon_Social LIKE '%') "
         "AND vt_clientes.DADA_DE_BAJA = 0 "},
        {"contacts: directory",
         "SELECT CONVERT(NVARCHAR,MA_CONTACTOS.ID) AS CUENTA, MA_CONTACTOS.NOMBRE_Y_APELLIDO AS NOMBRE, MA_CONTACTOS.DOMICILIO, "
         "MA_CONTACTOS.LOCALIDAD, ISNULL(MA_CONTACTOS.Fax, '') as CELULAR , MA_CONTACTOS.TELEFONO,'CONTACTOS' AS CATEGORIA, '' "
         "AS CONTACTO FROM MA_CONTACTOS where (MA_CONTACTOS.NOMBRE_Y_APELLIDO LIKE '%')"},
        {"pending delivery notes",
         " SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM V_RemitosPendientes with(nolock) "
         "WHERE TC = 'RM' ORDER BY IDCOMPROBANTE DESC"},
        {"open orders", "SELECT * FROM V_OT_Pendientes WHERE CUENTA LIKE '11201%' ORDER BY FECHA"},
        {"news", "SELECT TOP 100 * FROM MV_AGENDANOVEDADES WHERE FECHAHORA >= '01/01/2026' ORDER BY FECHAHORA DESC"},
        {"calendar", "SELECT * FROM CalendarEvents WHERE NombreAgenda = 'QUORVEL' AND StartDateTime >= '01/03/2026'"},
        {"states", "SELECT * FROM V_TA_STATUS ORDER BY CODIGOESTADO"},
        {"working day", "SELECT FECHA FROM MA_CALENDARIO WHERE FECHA='05/03/2026' AND NOLABORABLE = 0"},
    };
    // The try block is inside the loop so that a statement that throws is reported under its label
    // and the remaining ones still run.
    for (const Case& c : cases) {
        try {
            auto rs = cn->Execute(QString::fromUtf8(c.sql));
            // A COUNT without GROUP BY returns one record even when it counts nothing, so for the
            // finished tasks this line shows that the statement runs, not that such tasks exist.
            EXPECT_GT(rs->RecordCount(), 0) << c.what;
        } catch (const base::VbError& e) {
            ADD_FAILURE() << c.what << ": " << e.Description().toStdString();
        }
    }
}

// The steps depend on their order: the slots must be created before they are read, on the same
// company database. The notices and the time-out are then read from the statistics database
// through a second connection.
TEST_F(DemoQueries, DayAgendaAndNotificationsOfStartUp) {
    auto cn = open(QStringLiteral("DEMO"));
    // the day agenda of a day without slots: the procedure creates them, the next query finds them
    cn->Execute(QStringLiteral("EXEC QZ_CREARAGENDA '06/03/2026', 30"));
    // The range is half open, from the start of the 6th up to but not including the 7th, so a slot
    // at any hour of the day is found without naming the last one. The filter on the agenda's name
    // leaves out slots of other agendas.
    auto rs = cn->Execute(QStringLiteral("SELECT * FROM MV_Agenda WHERE FECHA >= '06/03/2026' AND FECHA < '07/03/2026' "
                                         "AND NOMBREAGENDA = 'QUORVEL' ORDER BY FECHA"));
    // The count is exact because the day had no slots before the call above. Another call for the
    // same day elsewhere in the suite, or a different second argument, could change it.
    EXPECT_EQ(rs->RecordCount(), 20);

    auto stats = open(QStringLiteral("QZ_ESTADISTICAS"));
    // The statistics database is shared by the companies of a server, so the notices are narrowed
    // to DBNAME 'DEMO'. The technician's code is trimmed before it is compared, so that one stored
    // as '   1' matches '1'.
    rs = stats->Execute(QStringLiteral("SELECT * FROM MA_NOTIFICACIONES_AGENDA WHERE (LTRIM(idTECNICO) ='1' OR "
                                       "LTRIM(idTECNICO1)='1') AND DBNAME='DEMO' AND ltrim(rtrim(TecnicoDestino))='1'"));
    ASSERT_GT(rs->RecordCount(), 0);
    rs = stats->Execute(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TimeOut'"));
    EXPECT_EQ(rs->Fields().Item(0).Value().toString(), QStringLiteral("90"));
}

// The lot is looked up first because two of the statements are built with it. After the loop, the
// first two statements are run again to compare the figures they return.
TEST_F(DemoQueries, StatementsOnStockVouchersAndSettings) {
    auto cn = open(QStringLiteral("DEMO"));
    // Article codes are sent at a fixed width of 25, so the 9 characters of GAS-R410A are followed
    // by 16 blanks. The statements must find the article in that form.
    const QString gas = QStringLiteral("GAS-R410A").leftJustified(25);
    // Gives the first column of the first record, or a null value when there is none. A null reads
    // as an empty text or as 0, so a missing row ends in a failed check below and not in a read
    // past the end of the records.
    auto value = [&](const QString& sql) {
        auto rs = cn->Execute(sql);
        return rs->Eof() ? QVariant() : rs->Fields().Item(0).Value();
    };
    // a lot in stock and the dispatch it came in
    const QString lot = value(QStringLiteral("SELECT TOP 1 NROLOTE FROM STK_SERIES_Y_LOTES WHERE IDARTICULO = '%1' AND "
                                             "IDDEPOSITO = '   1' AND CANTIDAD > 0 ORDER BY NROLOTE, NROSERIE")
                                  .arg(gas))
                            .toString();
    // Stops the test here, since with a blank lot the statements built from it would fail for a
    // reason that has nothing to do with them.
    ASSERT_FALSE(lot.trimmed().isEmpty());
    // The first two entries are used again by position after the loop: 0 is the balance in
    // kilograms and 1 the balance in cylinders, so new statements go after them. The lot is sent
    // in two forms, padded to 25 characters and trimmed with one blank behind it, and both must
    // match the stored one.
    const QString cases[] = {
        // balances by unit: the base unit and the cylinder, in one warehouse and in all
        QStringLiteral("SELECT STOCK AS STOCK FROM STK_SALDOS_UNIDADES with(nolock) WHERE IDARTICULO = '%1' AND "
                       "EQUIVALENCIA = 'KG  ' AND IDDEPOSITO = '   1'")
            .arg(gas),
        QStringLiteral("SELECT SUM(STOCK) AS STOCK  FROM STK_SALDOS_UNIDADES with(nolock) WHERE IDARTICULO = '%1' AND "
                       "EQUIVALENCIA = 'GA  ' ")
            .arg(gas),
        QStringLiteral(
            " SELECT SUM(CANTIDAD) AS SaldoStock FROM STK_SERIES_Y_LOTES  WHERE IDARTICULO = '%1' AND IdDeposito = "
            "'   1'  AND NroLote = '%2' ")
            .arg(gas, lot.leftJustified(25)),
        QStringLiteral(" select * from stk_despachos where ltrim(rtrim(NroLote)) = '%1 '").arg(lot.trimmed()),
        QStringLiteral("SELECT * FROM  S_TA_EQUIV  with(nolock)  WHERE IdArticulo = '%1' AND IDUNIDAD = 'GA  ' AND "
                       "IDUNIDAD_EQUIV = 'KG  '")
            .arg(gas),
        QStringLiteral("SELECT * FROM V_MA_INSUMOS  with(nolock)  WHERE IDARTICULO = '%1'")
            .arg(QStringLiteral("KIT-INST-SPLIT").leftJustified(25)),
        QStringLiteral(
            "SELECT V_TA_MotivoVta.IdMotivoVta, V_TA_MotivoVta.Descripcion, V_TA_Input_Ventas.COSTO_MERCADERIA FROM "
            "V_TA_Input_Ventas INNER JOIN V_TA_MotivoVta ON V_TA_Input_Ventas.IdMotivoVta = V_TA_MotivoVta.IdMotivoVta "
            "WHERE V_TA_MotivoVta.IdMotivoVta = '   1'"),
        // vouchers: notes, other concepts, documents, work of others, commissions, trips, audit
        QStringLiteral(
            "SELECT * FROM V_MV_CPTE_Observ  WHERE TC = 'RM  ' AND IDCOMPROBANTE LIKE '0001%' AND Tipo_Obs = 'OC'  "
            "ORDER BY ID"),
        QStringLiteral("SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO"),
        QStringLiteral("SELECT TOP 1 * FROM V_MV_CPTEDOC  with(nolock) "),
        QStringLiteral("SELECT * FROM V_MV_CpteEnComision WHERE TC = 'OT'"),
        QStringLiteral(
            "SELECT MAX(idcomprobante) AS ULTIMO From MV_VIAJES WHERE TC = 'VJ' AND SUBSTRING(IDCOMPROBANTE,1,4)= "
            "'0001' AND SUBSTRING(IDCOMPROBANTE,13,1) = 'X'"),
        QStringLiteral("SELECT * FROM V_MV_CPTEACCIONES WHERE TC = 'OT' AND Tipo_accion = 'M'"),
        QStringLiteral(
            "SELECT CantidadAplicada FROM VT_V_MV_INSUMOS_APLICACION WHERE (TCO_ORIGEN = 'RM' or TCO_ORIGEN = 'NP')"),
        QStringLiteral(
            " SELECT * FROM ( SELECT *  , (Select top 1 v_mv_cpteinsumos.cantidadafacturar from mv_preparacion_detalles  "
            "inner join mv_preparacion on mv_preparacion_detalles.idpreparacion = mv_preparacion.idpreparacion and not "
            "mv_preparacion.fecha_finalizacion is null inner join v_mv_cpteinsumos on "
            "mv_preparacion_detalles.tc=v_mv_cpteinsumos.tc  and "
            "mv_preparacion_detalles.idcomprobante=v_mv_cpteinsumos.idcomprobante and "
            "mv_preparacion_detalles.IdArticulo = v_mv_cpteinsumos.IdArticulo LEFT JOIN VT_V_MV_INSUMOS_APLICACION on "
            "mv_preparacion_detalles.TC=VT_V_MV_INSUMOS_APLICACION.TCO_ORIGEN and mv_preparacion_detalles.IDCOMPROBANTE "
            "= VT_V_MV_INSUMOS_APLICACION.IdComprobanteOrigen and "
            "ltrim(mv_preparacion_detalles.IDARTICULO)=ltrim(VT_V_MV_INSUMOS_APLICACION.IDARTICULO) WHERE  "
            "v_mv_cpteinsumos.cantidadafacturar > 0 and (V_MV_CPTEINSUMOS.cantidadafacturar - "
            "isnull(VT_V_MV_INSUMOS_APLICACION.CantidadAplicada,0)) > 0 and v_mv_cpteinsumos.TC=V_MV_CPTE.tc and  "
            "v_mv_cpteinsumos.idcomprobante= V_MV_CPTE.idcomprobante) as preparado FROM V_MV_CPTE  with(nolock)  WHERE "
            "TC = 'NP' AND FINALIZADA = 0 and anulada = 0) as a WHERE preparado>0 ORDER BY IDCOMPROBANTE DESC"),
        QStringLiteral("Select * from MA_CUENTAS_ARCHIVOS_RELACIONADOS where EsPresupuesto = '1' "),
        // settings: printing, windows, quotes, plans, cost centres, recurrence
        QStringLiteral(
            "SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = 'FC' AND LETRA = 'A' AND USUARIO IS NULL"),
        QStringLiteral("SELECT CANTLINEAS FROM TA_CONFIG_IMP_CPTE WHERE TC='RM' AND LETRA='R' ORDER BY ID"),
        QStringLiteral(
            "SELECT * FROM TA_CONFIG_FORM  with(nolock)  WHERE FORMULARIO = 'frmMain' AND USUARIO = 'MGOMEZ' order by id"),
        QStringLiteral(
            "SELECT top 1 * FROM TA_COTIZACION WITH(NOLOCK) WHERE FECHA_HORA >= '04/03/2026' AND ID = (SELECT MAX(ID) "
            "AS ELID FROM TA_COTIZACION WHERE FECHA_HORA >= '04/03/2026' )"),
        QStringLiteral(
            "SELECT * FROM MA_PROGRAMACION_MANTENIMIENTO WHERE LTRIM(RTRIM(CODIGO))='PLAN SPLIT' AND (CADAHs<>'' OR "
            "CadaMes<>'') ORDER BY SECUENCIA "),
        QStringLiteral(
            "SELECT MAX([NUMERO ASIENTO]) AS ULTIMO FROM MV_ASIENTOSCCOSTO WITH(NOLOCK) WHERE MES_OPERATIVO = 3 AND "
            "PERIODO = 2026"),
        QStringLiteral("SELECT * FROM CalendarRecurrencePatterns  WHERE RecurrencePatternID = 1"),
    };
    // There is no label here, so the statement itself names the failure. A statement that only
    // asks for a MAX returns a record even over no rows; for those the loop shows that they run.
    for (const QString& sql : cases) {
        try {
            auto rs = cn->Execute(sql);
            EXPECT_GT(rs->RecordCount(), 0) << sql.toStdString();
        } catch (const base::VbError& e) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.Description().toStdString();
        }
    }
    // the cylinder balance is the kilogram balance through the equivalence
    const double kg = value(cases[0]).toDouble();
    // Without this check the comparison below would also pass with both balances at zero, which is
    // what two missing rows would give.
    EXPECT_GT(kg, 0);
    // A cylinder holds 11.3 kg, so 22.6 kg must show as 2 cylinders, and 2 * 11.3 gives 22.6 back.
    // The kilograms are those of warehouse '   1' while the cylinders are summed over all of them,
    // so the two agree only as long as the other warehouses add nothing to this gas.
    EXPECT_NEAR(value(cases[1]).toDouble() * 11.3, kg, 0.001);
    EXPECT_EQ(
        value(QStringLiteral("SELECT DESTINODEFAULT FROM TA_CONFIG_IMP_CPTE WHERE TC = 'PR' AND LETRA = 'X'")).toString(),
        QStringLiteral("E-M@ail"));
}
