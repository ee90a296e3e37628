// The rows of a report read through the program's connection, on the embedded engine: the
// selection picks exactly the rows it names, with every value bound; the same formulas pick the
// same rows in memory; injected text is refused before any statement runs.
#include "ReportFixtures.h"
#include "platform/inhouse/report/DataSource.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/inhouse/report/ReportEngine.h"
#include "support/TestSupport.h"
#include <gtest/gtest.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

class ReportDatabase : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        conn = std::make_shared<ado::Connection>();
        conn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =:memory:;UId=x;Pwd=x;"));
        conn->Execute(QStringLiteral("CREATE TABLE V_MV_CPTE (TC varchar(4), IDCOMPROBANTE char(13), IDCOMPLEMENTO int, "
                                     "FECHA datetime, NOMBRE varchar(50), IMPORTE money)"));
        conn->Execute(QStringLiteral("CREATE TABLE AUX_MV_CPTE (ID int, USUARIO varchar(100), TC varchar(4), "
                                     "IDCOMPROBANTE char(13), IDCOMPLEMENTO int, TIPO varchar(4), COLUMNA1 varchar(50), "
                                     "COLUMNA2 varchar(250), COLUMNA6 varchar(50))"));
        conn->Execute(QStringLiteral(
            "INSERT INTO V_MV_CPTE VALUES ('OT', '000100000123X', 0, '14/03/2025', 'Transportes D''Angelo', 100)"));
        conn->Execute(
            QStringLiteral("INSERT INTO V_MV_CPTE VALUES ('OT', '000100000124X', 0, '15/03/2025', 'Otro cliente', 50)"));
        const QList<QVariantList> lines = {
            {1, kStation, QStringLiteral("OT  "), kOrder, 0, QStringLiteral("TA"), QStringLiteral("SRV1"),
             QStringLiteral("Cambio de aceite"), QStringLiteral("60,00")},
            {2, kStation, QStringLiteral("OT  "), kOrder, 0, QStringLiteral("TA"), QStringLiteral("SRV2"),
             QStringLiteral("Balanceo"), QStringLiteral("40,00")},
            {3, QStringLiteral("PC-CAJA|ana"), QStringLiteral("OT  "), kOrder, 0, QStringLiteral("TA"),
             QStringLiteral("XXX"), QStringLiteral("Otra estación"), QStringLiteral("9,00")},
            {4, kStation, QStringLiteral("OT  "), QStringLiteral("000100000124X"), 0, QStringLiteral("TA"),
             QStringLiteral("SRV9"), QStringLiteral("Otra orden"), QStringLiteral("9,00")},
        };
        for (const QVariantList& l : lines)
            conn->Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE VALUES (?,?,?,?,?,?,?,?,?)"), l);
        plan.table = QStringLiteral("V_MV_CPTE");
        JoinPlan j;
        j.table = QStringLiteral("AUX_MV_CPTE");
        j.on = {{QStringLiteral("V_MV_CPTE.TC"), QStringLiteral("AUX_MV_CPTE.TC")},
                {QStringLiteral("V_MV_CPTE.IDCOMPROBANTE"), QStringLiteral("AUX_MV_CPTE.IDCOMPROBANTE")},
                {QStringLiteral("V_MV_CPTE.IDCOMPLEMENTO"), QStringLiteral("AUX_MV_CPTE.IDCOMPLEMENTO")}};
        plan.joins = {j};
    }
    void TearDown() override {
        inhouse::impresionReportes().reset();
        ScriptedDialogsFixture::TearDown();
    }

    QStringList codes(DataProvider& p, const QString& selection) {
        FetchRequest r;
        r.plan = &plan;
        r.fields = {QStringLiteral("AUX_MV_CPTE.ID"), QStringLiteral("AUX_MV_CPTE.COLUMNA1"),
                    QStringLiteral("V_MV_CPTE.NOMBRE"), QStringLiteral("V_MV_CPTE.MODELO")};
        r.selection = parseSelection(selection);
        RowSource rows = p.fetch(r);
        QStringList out;
        const int c = rows.indexOf(QStringLiteral("AUX_MV_CPTE.COLUMNA1"));
        for (int i = 0; i < rows.rowCount(); ++i) out << rows.value(i, c).toString();
        out.sort();
        return out;
    }

    MemoryDataProvider sameRowsInMemory() {
        MemoryDataProvider m;
        for (const QString& t : {QStringLiteral("V_MV_CPTE"), QStringLiteral("AUX_MV_CPTE")}) {
            ado::Recordset rs;
            rs.Open(QStringLiteral("SELECT * FROM ") + t, QVariantList(), conn);
            QStringList cols;
            for (const auto& c : rs.data().columns) cols << c.name;
            RowSource src(cols);
            const long n = rs.data().rowCount();
            for (long r = 0; r < n; ++r) {
                std::vector<QVariant> row;
                for (int c = 0; c < cols.size(); ++c) row.push_back(rs.value(r, c));
                src.addRow(row);
            }
            m.setTable(t, src);
        }
        return m;
    }

    ado::ConnectionPtr conn;
    DataPlan plan;
};

} // namespace

TEST_F(ReportDatabase, SelectionPicksExactlyTheRowsItNamesWithBoundValues) {
    ConnectionDataProvider db(conn);
    MemoryDataProvider memory = sameRowsInMemory();
    struct Case {
        QString selection;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {workOrderSelection(), {QStringLiteral("SRV1"), QStringLiteral("SRV2")}},
        {workOrderSelection(QStringLiteral("pc-caja|ANA")), {QStringLiteral("XXX")}},
        {QStringLiteral("{V_MV_CPTE.NOMBRE} = 'Transportes D''Angelo' and not ({AUX_MV_CPTE.COLUMNA1} in ['SRV1', 'XXX'])"),
         {QStringLiteral("SRV2")}},
        {QStringLiteral("{AUX_MV_CPTE.ID} in 2 to 4 and {V_MV_CPTE.FECHA} >= #15/03/2025#"), {QStringLiteral("SRV9")}},
        {QStringLiteral("{V_MV_CPTE.IMPORTE} > 60 or {AUX_MV_CPTE.COLUMNA1} = 'srv9'"),
         {QStringLiteral("SRV1"), QStringLiteral("SRV2"), QStringLiteral("SRV9"), QStringLiteral("XXX")}},
        {QString(), {QStringLiteral("SRV1"), QStringLiteral("SRV2"), QStringLiteral("SRV9"), QStringLiteral("XXX")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codes(db, c.selection), c.expected) << c.selection.toStdString();
        EXPECT_EQ(codes(memory, c.selection), c.expected) << "memory: " << c.selection.toStdString();
    }
    // No value of the formula is written into the statement.
    codes(db, QStringLiteral("{V_MV_CPTE.NOMBRE} = 'Transportes D''Angelo'"));
    EXPECT_FALSE(db.lastSql().contains(QStringLiteral("Angelo")));
    EXPECT_EQ(db.lastParams(), QVariantList{QStringLiteral("Transportes D'Angelo")});
    // A column the table does not have reads as Null (MODELO).
    EXPECT_TRUE(db.lastSql().contains(QStringLiteral("NULL AS [V_MV_CPTE.MODELO]")));
}

TEST_F(ReportDatabase, InjectedFormulaIsRefusedAndNothingRuns) {
    ConnectionDataProvider db(conn);
    const QStringList attacks = {
        QStringLiteral("{V_MV_CPTE.TC} = 'OT'; DELETE FROM AUX_MV_CPTE"),
        QStringLiteral("{V_MV_CPTE.TC} = 'OT' OR 1=1) DELETE FROM AUX_MV_CPTE --"),
        QStringLiteral("{V_MV_CPTE.TC} = ''; DROP TABLE V_MV_CPTE; --'"),
        QStringLiteral("{AUX_MV_CPTE.COLUMNA1]; DELETE FROM AUX_MV_CPTE; --} = 1"),
    };
    for (const QString& a : attacks) {
        EXPECT_THROW(codes(db, a), base::VbError) << a.toStdString();
    }
    // A value built with formulaText reads back as the same value, whatever it holds.
    EXPECT_EQ(codes(db, QStringLiteral("{V_MV_CPTE.NOMBRE} = ") + formulaText(QStringLiteral("Transportes D'Angelo")) +
                            QStringLiteral(" and {AUX_MV_CPTE.USUARIO} = ") + formulaText(kStation)),
              (QStringList{QStringLiteral("SRV1"), QStringLiteral("SRV2")}));
    // A quote inside a value stays a value.
    EXPECT_TRUE(codes(db, QStringLiteral("{V_MV_CPTE.NOMBRE} = 'x'' OR ''1''=''1'")).isEmpty());
    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT COUNT(*) AS N FROM AUX_MV_CPTE"), QVariantList(), conn);
    EXPECT_EQ(rs.value(0, 0).toInt(), 4);
}

TEST_F(ReportDatabase, WorkOrderPrintsFromTheDatabase) {
    inhouse::ImpresionReportes& c = inhouse::impresionReportes();
    c.setConexion(conn);
    c.setPathSistema(reportsDir());
    std::shared_ptr<const ReportDocument> doc;
    c.setPreviewHandler([&doc](std::shared_ptr<const ReportDocument> d) { doc = d; });
    c.setDestinoImpresion(c.DestinoPantalla());
    c.ImprimeReporte(QStringLiteral("OT-X"), {QStringLiteral("+{Aux_Mv_Cpte.ID}")}, workOrderSelection(),
                     {QStringLiteral("NombreEmpresa = 'La Casa'")});
    ASSERT_TRUE(doc);
    const QStringList texts = doc->pageTexts(0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Cambio de aceite")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Balanceo")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Otra estación")));
    EXPECT_TRUE(texts.contains(QStringLiteral("100,00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("La Casa")));
    // The print leaves the program's connection as it found it: the engine's automatic indexes,
    // which every other join of the program relies on, stay on.
    ado::Recordset pragma;
    pragma.Open(QStringLiteral("PRAGMA automatic_index"), QVariantList(), conn);
    EXPECT_EQ(pragma.value(0, 0).toInt(), 1);
}
