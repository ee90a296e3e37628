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

class DemoQueries : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        demodb::Options o;
        o.outDir = dir->path();
        o.name = QStringLiteral("DEMO");
        o.tasks = 400;
        o.today = QDate(2026, 3, 5);
        demodb::Generate(o);
        schema::RegisterProcedures();
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    ado::ConnectionPtr open(const QString& db)
    {
        auto cn = std::make_shared<ado::Connection>();
        cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1/%2.db;UId=DEMO;Pwd=DEMO;").arg(dir->path(), db));
        return cn;
    }

    static QTemporaryDir* dir;
};
QTemporaryDir* DemoQueries::dir = nullptr;

} // namespace

TEST_F(DemoQueries, ListsAndLookupsOfTheMainWindow)
{
    auto cn = open(QStringLiteral("DEMO"));
    struct Case {
        const char* what;
        const char* sql;
    } cases[] = {
        {"login", "SELECT * FROM TA_USUARIOS WHERE NOMBRE = 'admin' AND (SISTEMA = 'kv000lm' OR SISTEMA = 'ZORVI')"},
        {"change of user", "SELECT * FROM TA_USUARIOS WHERE SISTEMA = 'KV000LM' AND ESGRUPO = 0 ORDER BY NOMBRE"},
        {"menu right", "SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre  FROM TA_TAREAS  with(nolock) "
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
    for (const Case& c : cases) {
        try {
            auto rs = cn->Execute(QString::fromUtf8(c.sql));
            EXPECT_GT(rs->RecordCount(), 0) << c.what;
        } catch (const base::VbError& e) {
            ADD_FAILURE() << c.what << ": " << e.Description().toStdString();
        }
    }
}

TEST_F(DemoQueries, DayAgendaAndNotificationsOfStartUp)
{
    auto cn = open(QStringLiteral("DEMO"));
    // the day agenda of a day without slots: the procedure creates them, the next query finds them
    cn->Execute(QStringLiteral("EXEC QZ_CREARAGENDA '06/03/2026', 30"));
    auto rs = cn->Execute(QStringLiteral("SELECT * FROM MV_Agenda WHERE FECHA >= '06/03/2026' AND FECHA < '07/03/2026' "
                                         "AND NOMBREAGENDA = 'QUORVEL' ORDER BY FECHA"));
    EXPECT_EQ(rs->RecordCount(), 20);

    auto stats = open(QStringLiteral("QZ_ESTADISTICAS"));
    rs = stats->Execute(QStringLiteral("SELECT * FROM MA_NOTIFICACIONES_AGENDA WHERE (LTRIM(idTECNICO) ='1' OR "
                                       "LTRIM(idTECNICO1)='1') AND DBNAME='DEMO' AND ltrim(rtrim(TecnicoDestino))='1'"));
    ASSERT_GT(rs->RecordCount(), 0);
    rs = stats->Execute(QStringLiteral("SELECT Valor FROM TA_CONFIGURACION WHERE Clave = 'TimeOut'"));
    EXPECT_EQ(rs->Fields().Item(0).Value().toString(), QStringLiteral("90"));
}
