// The task and order lists on SQL Server through FreeTDS, against the TDS test peer answering a read
// without ORDER BY in another order than its tables hold the rows (as a server may): the statement
// each list sends carries its order, and its TOP takes the rows the embedded engine lists.
#include "platform/ado/Ado.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "support/TdsFreeTds.h"
#include "tasks/ListaTareas.h"
#include "workorders/ListaOrdenes.h"

#include <gtest/gtest.h>

namespace listasservidor {

// Four orders and one task line each, stored out of the order of their numbers and of their dates.
testsupport::TdsPeer::Options opciones() {
    testsupport::TdsPeer::Options o;
    o.unorderedReversed = true;
    o.init = QStringLiteral(
        "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDCOMPROBANTE NVARCHAR(13), IDCOMPLEMENTO INT, "
        "CUENTA NVARCHAR(10), NOMBRE NVARCHAR(40), COMENTARIOS NVARCHAR(40), MATRICULA NVARCHAR(20), ANULADA INT, "
        "FINALIZADA INT, FECHA DATETIME, FECHAESTINICIO DATETIME, CODIGOMANT NVARCHAR(4), IDTECNICO NVARCHAR(4));"
        "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDCOMPROBANTE NVARCHAR(13), "
        "IDCOMPLEMENTO INT, PRIORIDAD INT, IDTECNICO NVARCHAR(4), IDTECNICO2 NVARCHAR(4), FECHAESTINICIO DATETIME, "
        "FECHAREALFIN DATETIME);"
        "CREATE TABLE V_TA_TECNICOS (IDTECNICO NVARCHAR(4), NOMBRE NVARCHAR(40));"
        "CREATE TABLE MV_APLICACION (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDCOMPROBANTE NVARCHAR(13), "
        "TCO_ORIGEN NVARCHAR(4), IDCOMPROBANTE_ORIGEN NVARCHAR(13));"
        "CREATE TABLE V_MA_MANTENIMIENTOS (CODIGO NVARCHAR(4), DESCRIPCION NVARCHAR(40));"
        "INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, ANULADA, FINALIZADA, FECHA) VALUES "
        "(1, 'OT', '000100000003X', 0, '1120100001', 'TRES', 0, 0, '2026-03-04 00:00:00'),"
        "(2, 'OT', '000100000001X', 0, '1120100001', 'UNO', 0, 0, '2026-03-01 00:00:00'),"
        "(3, 'OT', '000100000004X', 0, '1120100001', 'CUATRO', 0, 0, '2026-03-03 00:00:00'),"
        "(4, 'OT', '000100000002X', 0, '1120100001', 'DOS', 0, 0, '2026-03-02 00:00:00');"
        "INSERT INTO V_MV_CPTETAREAS (ID, TC, IDCOMPROBANTE, IDCOMPLEMENTO, PRIORIDAD, IDTECNICO) VALUES "
        "(1, 'OT', '000100000003X', 0, 1, '   1'), (2, 'OT', '000100000001X', 0, 1, '   1'),"
        "(3, 'OT', '000100000004X', 0, 1, '   1'), (4, 'OT', '000100000002X', 0, 1, '   1');"
        "INSERT INTO V_TA_TECNICOS VALUES ('   1', 'JUAN PEREZ');");
    return o;
}

class ListasServidor : public testsupport::PruebaConPeer<opciones> {
protected:
    // The IDCOMPROBANTE of each row the statement reads, in the order read.
    QStringList lee(const QString& sql, const QVariantList& valores) {
        QStringList r;
        auto rs = cn->Execute(sql, valores);
        for (; rs && !rs->Eof(); rs->MoveNext())
            r << rs->Fields()(QStringLiteral("IDCOMPROBANTE")).Value().toString().trimmed();
        return r;
    }
    // The statements the peer ran that read the given table, as it logged them.
    QStringList enviadas(const QString& tabla) const {
        QStringList r;
        for (const QString& l : peer.log().split(QLatin1Char('\n')))
            if (l.contains(QLatin1String("STATEMENT")) && l.contains(QLatin1String("FROM ") + tabla, Qt::CaseInsensitive))
                r << l;
        return r;
    }
};

TEST_F(ListasServidor, LaListaDeTareasTomaLasPrimerasLineasPorOrdenYLinea) {
    // The peer reads the lines backwards: without an order the TOP would take orders 2 and 4.
    tasks::FiltroTareas f;
    f.Top = QStringLiteral("2");
    const tasks::SentenciaTareas s = tasks::ArmaSentenciaTareas(f);
    EXPECT_EQ(lee(s.sql, s.valores), (QStringList{"000100000001X", "000100000002X"})) << peer.log().right(2000).toStdString();
    const QStringList sql = enviadas(QStringLiteral("V_MV_CpteTareas"));
    ASSERT_EQ(sql.size(), 1) << peer.log().right(2000).toStdString();
    EXPECT_TRUE(sql.first().contains(QLatin1String(
        "ORDER BY V_MV_CpteTareas.IDCOMPROBANTE, V_MV_CpteTareas.IDCOMPLEMENTO, V_MV_CpteTareas.ID")))
        << sql.first().toStdString();
}

TEST_F(ListasServidor, LaListaDeOrdenesTomaLasPrimerasPorFecha) {
    // The peer reads the orders backwards: without an order the TOP would take the last two stored.
    workorders::FiltroOrdenes f;
    f.Top = QStringLiteral("2");
    const workorders::SentenciaLista s = workorders::ArmaSentenciaOrdenes(f);
    EXPECT_EQ(lee(s.sql, s.valores), (QStringList{"000100000001X", "000100000002X"})) << peer.log().right(2000).toStdString();
    const QStringList sql = enviadas(QStringLiteral("V_MV_Cpte LEFT OUTER JOIN MV_APLICACION"));
    ASSERT_EQ(sql.size(), 1) << peer.log().right(2000).toStdString();
    EXPECT_TRUE(sql.first().contains(QLatin1String("ORDER BY V_MV_CPTE.FECHA, V_MV_CPTE.ID"))) << sql.first().toStdString();
}

// A look-up list whose statement brings no order of its own takes its pages by its first column:
// read backwards by the server, its first page would otherwise start at the last order.
TEST_F(ListasServidor, UnaListaPaginadaSinOrdenPropioSigueSuPrimeraColumna) {
    inhouse::ListaPaginada lista(cn, QStringLiteral("SELECT IDCOMPROBANTE, NOMBRE FROM V_MV_CPTE"), {});
    lista.Abre();
    ASSERT_TRUE(lista.Paginada());
    QStringList leidas;
    for (long r = 0; r < lista.Filas().RecordCount(); ++r) leidas << lista.Filas().value(r, 0).toString();
    EXPECT_EQ(leidas, (QStringList{"000100000001X", "000100000002X", "000100000003X", "000100000004X"}))
        << peer.log().right(2000).toStdString();
}

} // namespace listasservidor
