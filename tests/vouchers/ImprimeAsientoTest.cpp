// Printing an accounting entry through the report layer.
#include "VouchersFixture.h"

#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/ast.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace voucherstest;

namespace {

// Has pdftotext write the text to standard output, with -layout keeping the columns side by side.
// If the program cannot start or takes over a minute the answer is an empty string, so the
// caller's text checks fail and the test does not hang.
QString pdfTexto(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Fixture that points the shared report object at the test database and the report folder, and
// collects each previewed document in mostrados, so a test can read pages and titles without a
// window.
class ImprimeAsiento : public VouchersFixture {
protected:
    void SetUp() override {
        VouchersFixture::SetUp();
        auto& c = inhouse::impresionReportes();
        // The report object is shared by the whole process, so options left by an earlier test are
        // dropped before new ones are set.
        c.reset();
        c.setConexion(db().gCnn);
        c.setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/reports/"));
        // The handler captures this fixture, so it must not be called once the fixture is gone;
        // TearDown resets the shared object for that reason.
        c.setPreviewHandler([this](std::shared_ptr<const inhouse::report::ReportDocument> d) { mostrados.push_back(d); });
    }
    void TearDown() override {
        inhouse::impresionReportes().reset();
        VouchersFixture::TearDown();
    }
    // Joins the texts of all pages into one list, so a check need not know on which page a line
    // falls.
    QStringList textos(const inhouse::report::ReportDocument& d) {
        QStringList out;
        for (int p = 0; p < d.pageCount(); ++p) out << d.pageTexts(p);
        return out;
    }
    std::vector<std::shared_ptr<const inhouse::report::ReportDocument>> mostrados;
};

} // namespace

TEST_F(ImprimeAsiento, SelectionFormula) {
    // With "0" as the year, the period, month and entry number are left out and the voucher's own
    // key selects the entry.
    EXPECT_EQ(ast::SeleccionAsiento(" FC ", "0001", "00000001", "A", "3", "1", "0"),
              "{MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00000001' AND "
              "{MV_ASIENTOS.LETRA} = 'A'");
    // With a year the full key is used. Month and entry number go in without quotes, trimmed, as
    // numbers.
    EXPECT_EQ(ast::SeleccionAsiento("FC", "0001", "00000001", "A", "3", " 17 ", "2026"),
              "{MV_ASIENTOS.PERIODO} = '2026' AND {MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
              "{MV_ASIENTOS.NUMERO} = '00000001' AND {MV_ASIENTOS.LETRA} = 'A' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
              "{MV_ASIENTOS.NUMERO ASIENTO} = 17");
    // Values stay values: a quote is doubled; an unquoted part must be a whole number.
    EXPECT_TRUE(ast::SeleccionAsiento("FC", "0001' OR 'x'='x", "1", "A", "3", "1", "0").contains("'0001'' OR ''x''=''x'"));
    EXPECT_THROW(ast::SeleccionAsiento("FC", "0001", "1", "A", "3 OR 1=1", "1", "2026"), base::VbError);
}

TEST_F(ImprimeAsiento, EntryPrintsWithItsLinesAndTotals) {
    configura("NOMBRE", "Frío D'Austral S.R.L.");
    // The sample invoice FC 0001-00000001 A: debit 121.000 to the customer, credit sales and VAT.
    ast::ImprimeAsiento("FC", "0001", "00000001", "A", "3", "1", "2026", false, true, false);
    ASSERT_EQ(mostrados.size(), 1u);
    const QStringList t = textos(*mostrados[0]);
    const QString todo = t.join('\n');
    EXPECT_TRUE(todo.contains("Frío D'Austral S.R.L.")) << todo.toStdString();
    EXPECT_TRUE(todo.contains("VENTAS DE SERVICIOS")) << todo.toStdString();
    EXPECT_TRUE(todo.contains("IVA DEBITO FISCAL"));
    EXPECT_GE(todo.count("121.000,00"), 2) << "the debit line and the debit total";
    EXPECT_TRUE(inhouse::impresionReportes().ModoAsientos());

    // To the printer, written to a PDF file: lines and totals are there.
    const QString pdf = QStringLiteral(AGENDA_BINARY_DIR "/Asiento_FC_0001-00000001A.pdf");
    // An old file from an earlier run would satisfy the check for existence, so it is removed
    // first.
    QFile::remove(pdf);
    inhouse::impresionReportes().AsignaOpcion("ArchivoImpresora", pdf);
    ast::ImprimeAsiento("FC", "0001", "00000001", "A", "3", "1", "0", false, false, false);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString texto = pdfTexto(pdf);
    EXPECT_TRUE(texto.contains("VENTAS DE SERVICIOS")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("100.000,00"));
    EXPECT_TRUE(texto.contains("21.000,00"));
    EXPECT_GE(texto.count("121.000,00"), 3) << "debit line, debit total, credit total\n" << texto.toStdString();
    // Still the one document of the preview, so the printed run did not go through the preview
    // handler.
    EXPECT_EQ(mostrados.size(), 1u);
}

TEST_F(ImprimeAsiento, LayoutByKind) {
    // The cost-centre layout whatever the ticket flag, the ticket layout, the ordinary one.
    for (const auto& [cc, ticket, titulo] : std::vector<std::tuple<bool, bool, QString>>{
             {true, true, "Asientos con centro de costo"}, {false, true, "Asiento"}, {false, false, "Asientos contables"}}) {
        // Emptied on each pass, so index 0 is the document of the current layout.
        mostrados.clear();
        ast::ImprimeAsiento("FC", "0001", "00000001", "A", "3", "1", "0", cc, true, ticket);
        ASSERT_EQ(mostrados.size(), 1u) << titulo.toStdString();
        EXPECT_EQ(mostrados[0]->title, titulo);
    }
    EXPECT_LT(mostrados.size() ? 0 : 1, 1);
}
