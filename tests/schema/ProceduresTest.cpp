// The company and statistics databases' stored procedures, run as the program runs them: through
// an embedded connection of the data layer.
#include "schema/Fixtures.h"
#include "schema/Procedures.h"

#include "base/VbError.h"
#include "platform/ado/Ado.h"

#include <gtest/gtest.h>

namespace {

class ProceduresTest : public ::testing::Test {
protected:
    void SetUp() override {
        company = std::make_shared<ado::Connection>();
        company->Open(dbs.companyConnectionString());
        stats = std::make_shared<ado::Connection>();
        stats->Open(dbs.statisticsConnectionString());
    }

    qint64 companyCount(const QString& where) const { return dbs.count(dbs.company(), QStringLiteral("MV_AGENDA"), where); }

    schema::TestDatabases dbs;
    ado::ConnectionPtr company;
    ado::ConnectionPtr stats;
};

} // namespace

TEST_F(ProceduresTest, CrearAgendaCreatesTheDaySlotsOnceAndKeepsTheirTexts) {
    // Office hours 08:00 to 18:00 in 30-minute slots: 20 slots for the group agenda.
    company->Execute(QStringLiteral("EXEC QZ_CREARAGENDA '05/03/2026', 30"));
    const QString day = QStringLiteral("FECHA >= '2026-03-05 00:00:00' AND FECHA < '2026-03-06 00:00:00'");
    EXPECT_EQ(companyCount(day + QStringLiteral(" AND NOMBREAGENDA = 'QUORVEL'")), 20);
    EXPECT_EQ(companyCount(day + QStringLiteral(" AND FECHA = '2026-03-05 08:00:00'")), 1);
    EXPECT_EQ(companyCount(day + QStringLiteral(" AND FECHA = '2026-03-05 17:30:00'")), 1);

    dbs.exec(dbs.company(), QStringLiteral("UPDATE MV_AGENDA SET MENSAJE = 'Visita' WHERE FECHA = '2026-03-05 09:00:00'"));
    company->Execute(QStringLiteral("EXEC QZ_CREARAGENDA '05/03/2026', 30"));
    EXPECT_EQ(companyCount(day), 20);
    EXPECT_EQ(dbs.scalar(dbs.company(), QStringLiteral("SELECT MENSAJE FROM MV_AGENDA WHERE FECHA = '2026-03-05 09:00:00'"))
                  .toString(),
              QStringLiteral("Visita"));

    // a user's agenda, hourly slots, without a blank after the comma as the day agenda sends it
    company->Execute(QStringLiteral("EXEC QZ_CREARAGENDA '05/03/2026', 60,'MGOMEZ'"));
    EXPECT_EQ(companyCount(day + QStringLiteral(" AND NOMBREAGENDA = 'MGOMEZ'")), 10);
}

TEST_F(ProceduresTest, CrearAgendaRefusesAnImpossibleDateAndWritesNothing) {
    EXPECT_THROW(schema::CrearAgenda(dbs.company(), {QStringLiteral("31/02/2026")}), base::VbError);
    EXPECT_THROW(schema::CrearAgenda(dbs.company(), {QStringLiteral("05/03/2026"), QStringLiteral("media hora")}),
                 base::VbError);
    EXPECT_EQ(companyCount(QString()), 0);
}

TEST_F(ProceduresTest, InsertaNovedadLeavesAndRemovesNotifications) {
    const QString mine = QStringLiteral("DBNAME = 'EMPRESA' AND trim(TecnicoDestino) = '1'");
    ASSERT_EQ(dbs.count(dbs.statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"), mine), 1);

    // Seen by technician 1 (kind 'B', the poll's call): that notification goes, others stay.
    dbs.exec(dbs.statistics(),
             QStringLiteral("INSERT INTO MA_NOTIFICACIONES_AGENDA (DBNAME, TecnicoDestino, NroComprobante, IdComplemento) "
                            "VALUES ('OTRA_EMPRESA', '   1', '000100000001X', 0)"));
    stats->Execute(QStringLiteral("exec sp_InsertaNovedad 'B','   2','CARLOS RODRIGUEZ','   1','JUAN PEREZ','OT',"
                                  "'000100000001X',0,'EN CURSO','1120100001','EMPRESA','   1'"));
    EXPECT_EQ(dbs.count(dbs.statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"), mine), 0);
    EXPECT_EQ(
        dbs.count(dbs.statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"), QStringLiteral("DBNAME = 'OTRA_EMPRESA'")),
        1);

    // A task saved with technician 2 assigned (kind 'A'): technician 2 gets the notification,
    // with a name holding an apostrophe.
    stats->Execute(QStringLiteral("exec sp_InsertaNovedad 'A','   1','JUAN PEREZ','   2','D''ANGELO','OT','000100000002X',"
                                  "0,'Pendiente','1120100002','EMPRESA','2'"));
    EXPECT_EQ(dbs.count(dbs.statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"),
                        QStringLiteral("DBNAME = 'EMPRESA' AND TecnicoDestino = '   2' AND Tecnico1 = 'D''ANGELO'")),
              1);
    EXPECT_EQ(dbs.count(dbs.statistics(), QStringLiteral("MA_NOVEDADES_AGENDA")), 2);

    // Eleven arguments, or a complement that is not a number: refused, nothing written.
    EXPECT_THROW(
        stats->Execute(QStringLiteral("exec sp_InsertaNovedad 'A','1','X','','','OT','000100000003X',0,'P','C','EMPRESA'")),
        base::VbError);
    EXPECT_THROW(schema::InsertaNovedad(dbs.statistics(),
                                        {"A", "1", "X", "", "", "OT", "000100000003X", "uno", "P", "C", "EMPRESA", "1"}),
                 base::VbError);
    EXPECT_EQ(dbs.count(dbs.statistics(), QStringLiteral("MA_NOVEDADES_AGENDA")), 2);
}

TEST_F(ProceduresTest, MemoAndAccountStatementProcedures) {
    company->Execute(QStringLiteral(
        "exec QZ_ENVIAR_MEMO_ADMIN 'ADMIN', 'MGOMEZ' , 'Nueva Novedad (Prioridad: Alta)','Llamar al cliente'"));
    EXPECT_EQ(
        dbs.count(dbs.company(), QStringLiteral("MV_AGENDAMEMO"), QStringLiteral("Para = 'MGOMEZ' AND FECHALEIDO IS NULL")),
        1);

    // The open invoice of the sample customer, as the statement mailing asks for it.
    auto rs = company->Execute(
        QStringLiteral("EXEC QZ_RP_ANALITICOCTACTE '1120100001','1120100001','01/01/1980','31/12/2050','    ','ZZZZ'"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("TC")).Value().toString(), QStringLiteral("FC"));
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("debe-haber")).Value().toString(), QStringLiteral("D"));
    EXPECT_DOUBLE_EQ(rs->Fields().Item(QStringLiteral("Saldo")).Value().toDouble(), 121000.0);
    EXPECT_EQ(rs->Fields().Item(QStringLiteral("UNegocio")).Value().toString(), QStringLiteral("   1"));

    // A receipt applied in part leaves the rest open.
    dbs.exec(
        dbs.company(),
        QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, IMPORTE) "
                       "VALUES ('CB', '000100000001X', '1120100001', 'FC', '000100000001A', 21000)"));
    rs = company->Execute(
        QStringLiteral("EXEC QZ_RP_ANALITICOCTACTE '1120100001','1120100001','01/01/1980','31/12/2050','    ','ZZZZ'"));
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs->Fields().Item(QStringLiteral("Saldo")).Value().toDouble(), 100000.0);
    // outside the date range: nothing
    rs = company->Execute(
        QStringLiteral("EXEC QZ_RP_ANALITICOCTACTE '1120100001','1120100001','01/01/2027','31/12/2050','    ','ZZZZ'"));
    EXPECT_EQ(rs->RecordCount(), 0);
}

TEST_F(ProceduresTest, PendingDeliveryNotesOfTheWorkstationGoToTheStatement) {
    dbs.exec(dbs.company(), QStringLiteral("INSERT INTO AUX_TMP (USUARIO, Cuenta) VALUES ('PC1|JUAN', '1120100001')"));
    dbs.exec(dbs.company(), QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) VALUES "
                                           "('RM', '000100000007R', '2026-03-04 00:00:00', '1120100001', 5000), "
                                           "('RM', '000100000008R', '2026-03-04 00:00:00', '1120100002', 7000)"));
    // called without EXEC, each argument in double quotes holding its own single quotes
    company->Execute(QStringLiteral("QZInsertaRemitosSF \"'01/01/1980'\",\"'31/12/2050'\",\"'PC1|JUAN'\",0"));
    EXPECT_EQ(
        dbs.count(dbs.company(), QStringLiteral("AUX_MAYORES"),
                  QStringLiteral("USUARIO = 'PC1|JUAN' AND TC = 'RM' AND Numero = '00000007' AND [IMPORTE-DEBE] = 5000")),
        1);
    EXPECT_EQ(dbs.count(dbs.company(), QStringLiteral("AUX_MAYORES")), 1); // the other account is not the workstation's
}
