// The pending debits and credits of an account and its window, and what the balances grid's
// pop-up runs without the page: the summary statement built for this workstation, the detailed
// statement's selection, and the sender of a single mail.
#include "EstadoCuentaFixture.h"
#include "support/Impresion.h"

#include "accounts/AccionesSaldos.h"
#include "accounts/DetalleSaldos.h"
#include "accounts/EstadoCuenta.h"
#include "accounts/FrmDetalleSaldoAnterior.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "ui/FrmMenus.h"

#include <QAction>
#include <QMenu>

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace accountstest;

namespace {

// These tests run the pending vouchers of an account, their window, the reprint and the two
// statement reports against the fixture's company database. Each one adjusts rows with sqlite(),
// calls the accounts functions and checks the returned strings, the documents caught by a preview
// handler or the text of a printed PDF. Printing goes through one shared object, so destination,
// options and handlers set by a test stay in force until TearDown resets it, before the base
// fixture is taken down.
class DetalleSaldosTest : public EstadoCuentaFixture {
protected:
    void SetUp() override {
        EstadoCuentaFixture::SetUp();
        testsupport::preparaImpresion();
    }
    void TearDown() override {
        // Preview handlers set by the tests capture local vectors by reference, so they must not
        // outlive the test that installed them.
        inhouse::impresionReportes().reset();
        EstadoCuentaFixture::TearDown();
    }
    // Joins the four texts of each row with bars, so one comparison covers content, order and row
    // count. The amount keeps its padding: 600,00 comes right-aligned in ten characters, and a row
    // without a due date ends in a bare bar.
    static QStringList filas(const std::vector<accounts::FilaPendiente>& v) {
        QStringList l;
        for (const auto& f : v)
            l << (f.Clave + QLatin1Char('|') + f.Saldo + QLatin1Char('|') + f.Fecha + QLatin1Char('|') + f.Vencimiento);
        return l;
    }
};

TEST_F(DetalleSaldosTest, PendingDebitsAndCreditsOfACustomer) {
    const accounts::DetalleSaldo d = accounts::CargaDetalleSaldo(QStringLiteral("1120100001"), false);
    EXPECT_TRUE(d.Error.isEmpty()) << d.Error.toStdString();
    // The key is the voucher type padded to four characters, then branch 0001, number 00000010 and
    // letter A. The balance is what remains pending, not the voucher's full amount.
    EXPECT_EQ(filas(d.Debitos), (QStringList{QStringLiteral("FC  000100000010A|    600,00|10/01/2026|10/02/2026"),
                                             QStringLiteral("FC  000100000011A|    500,00|15/03/2026|15/04/2026")}));
    // A credit is listed with a positive amount and is subtracted only in the balance label. Its
    // key carries extra characters after the letter.
    EXPECT_EQ(filas(d.Creditos), QStringList{QStringLiteral("NC  000100000003A    1|    100,00|20/03/2026|")});
    // 600 + 500 gives 1100 pending; less the 100 of credits, the balance is 1000. These labels use
    // a decimal comma and no thousands separator.
    EXPECT_EQ(d.LblPendientes, QStringLiteral("Total Comprobantes Pendientes: 1100,00"));
    EXPECT_EQ(d.LblCreditos, QStringLiteral("Total Anticipos/Créditos Pendientes: 100,00"));
    EXPECT_EQ(d.LblSaldo, QStringLiteral("SaldoActual: 1000,00"));
    EXPECT_FALSE(d.Debitos[0].OtraMoneda);
    // The key must split back into its parts, because the reprint finds the voucher from it. A
    // credit's key is used here since its tail after the letter must not end up in the number or
    // the letter.
    const accounts::ComprobanteClave c = accounts::ComprobanteDeClave(d.Creditos[0].Clave);
    EXPECT_EQ(c.TC, QStringLiteral("NC"));
    EXPECT_EQ(c.Sucursal, QStringLiteral("0001"));
    EXPECT_EQ(c.Numero, QStringLiteral("00000003"));
    EXPECT_EQ(c.Letra, QStringLiteral("A"));
}

// The reprint from the pending list is a preview: the printer the voucher type prints to is not
// needed, even when it is not installed on this machine.
TEST_F(DetalleSaldosTest, ReprintIsAPreviewWhateverPrinterTheTypeNames) {
    // The type's existing rows go first, so the row inserted next is the only print setting left
    // for FC.
    sqlite("DELETE FROM TA_CONFIG_IMP_CPTE WHERE TC = 'FC'");
    sqlite("INSERT INTO TA_CONFIG_IMP_CPTE (ID, TC, LETRA, USUARIO, IMPRESORA, CANTCOPIAS, CANTLINEAS, DESTINODEFAULT) "
           "VALUES (9001, 'FC', 'A', NULL, 'HP LaserJet Pro M404dn no instalada', 1, 0, 'Impresora')");
    std::vector<std::shared_ptr<const inhouse::report::ReportDocument>> vistas;
    // The handler receives the document in place of a preview window, which lets the test count
    // what was previewed.
    inhouse::impresionReportes().setPreviewHandler(
        [&vistas](std::shared_ptr<const inhouse::report::ReportDocument> d) { vistas.push_back(d); });
    EXPECT_TRUE(accounts::ReimprimeComprobante(accounts::ComprobanteDeClave(QStringLiteral("FC  000100000010A"))));
    EXPECT_EQ(vistas.size(), 1u);
    // A message about the printer would be recorded by the dialog double, so any recorded question
    // fails the test and shows its own text.
    for (const auto& q : dlg->questions()) ADD_FAILURE() << q.title.toStdString() << ": " << q.prompt.toStdString();
}

TEST_F(DetalleSaldosTest, MergedRowsCurrenciesCreditsAboveDebitsAndSuppliers) {
    const QString c2 = QStringLiteral("1120100002");
    // A second row of the same voucher (another complement) adds to its pending amount.
    sqlite(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, CUENTA, "
                          "IMPORTE, VENCIMIENTO, MONEDA) VALUES ('FC', '000100000020A', 1, '0001', '00000020', 'A', "
                          "'2026-05-06 00:00:00', ?, 50, NULL, '   1')"),
           {c2});
    // Dollars and an unknown currency.
    sqlite(QStringLiteral("INSERT OR REPLACE INTO ta_monedas (Codigo, DESCRIPCION) VALUES ('   2', 'DOLARES')"));
    venta(QStringLiteral("FC"), QStringLiteral("000100000021A"), c2, QDate(2026, 5, 7), 10, QDate(), QStringLiteral("   1"));
    venta(QStringLiteral("FC"), QStringLiteral("000100000022A"), c2, QDate(2026, 5, 8), 20, QDate(), QStringLiteral("   1"));
    // Currency codes are right-aligned in four characters, so the blanks are part of the value.
    // Code 2 has a description from the insert above; 99 is the unknown one, and its tooltip ends
    // after the colon.
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET MONEDA = '   2' WHERE IDCOMPROBANTE = '000100000021A'"));
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET MONEDA = '  99' WHERE IDCOMPROBANTE = '000100000022A'"));
    // Credits above the debits: a credit note of 1.000 not applied.
    venta(QStringLiteral("NC"), QStringLiteral("000100000009A"), c2, QDate(2026, 5, 9), 1000, QDate(),
          QStringLiteral("   1"));

    const accounts::DetalleSaldo d = accounts::CargaDetalleSaldo(c2, false);
    // Four FC rows make three debits, since the two rows of voucher 20 share a key. The assertion
    // stops the test before the indexing below if the merge changes.
    ASSERT_EQ(d.Debitos.size(), 3u);
    // 250 is the 50 inserted above plus the 200 already pending on the fixture's voucher.
    EXPECT_EQ(d.Debitos[0].Saldo, QStringLiteral("    250,00"));
    EXPECT_EQ(d.Debitos[0].Fecha, QStringLiteral("05/05/2026")); // the first row's
    EXPECT_TRUE(d.Debitos[1].OtraMoneda);
    EXPECT_EQ(d.Debitos[1].Tooltip, QStringLiteral("Comprobante expresado en la siguiente moneda: DOLARES"));
    EXPECT_TRUE(d.Debitos[2].OtraMoneda);
    EXPECT_EQ(d.Debitos[2].Tooltip, QStringLiteral("Comprobante expresado en la siguiente moneda: "));
    // 250 + 10 + 20 = 280: vouchers in another currency are flagged but added at face value, with
    // no conversion.
    EXPECT_EQ(d.LblPendientes, QStringLiteral("Total Comprobantes Pendientes: 280,00"));
    // 280 less the credit of 1000 gives -720; the balance is not cut off at zero.
    EXPECT_EQ(d.LblSaldo, QStringLiteral("SaldoActual: -720,00"));

    // A supplier reads the purchase views.
    const accounts::DetalleSaldo p = accounts::CargaDetalleSaldo(QStringLiteral("2110100001"), true);
    EXPECT_EQ(filas(p.Debitos), QStringList{QStringLiteral("FCC 000200000077A|    500,00|01/02/2026|01/03/2026")});
    EXPECT_TRUE(p.Creditos.empty());
    // An account without open vouchers: empty lists, zero totals.
    const accounts::DetalleSaldo n = accounts::CargaDetalleSaldo(QStringLiteral("1120100003"), false);
    EXPECT_TRUE(n.Debitos.empty());
    EXPECT_EQ(n.LblSaldo, QStringLiteral("SaldoActual: 0,00"));
    // The account is a value: an apostrophe finds nothing and breaks nothing.
    EXPECT_TRUE(accounts::CargaDetalleSaldo(QStringLiteral("x' OR '1'='1"), false).Error.isEmpty());
}

TEST_F(DetalleSaldosTest, WindowShowsBothListsAndTotals) {
    accounts::FrmDetalleSaldoAnterior w;
    // The account has to be set before Form_Load, which fills both lists and the labels from it.
    w.pCuenta = QStringLiteral("1120100001");
    w.Form_Load();
    EXPECT_EQ(w.ModeloDebitos()->rowCount(), 2);
    EXPECT_EQ(w.ModeloDebitos()->columnCount(), 7);
    EXPECT_EQ(w.ModeloCreditos()->columnCount(), 6);
    EXPECT_EQ(w.LblSaldo->text(), QStringLiteral("SaldoActual: 1000,00"));
    // A right press without a selected row does nothing.
    w.LvwPendientes_MouseDown(2);
    EXPECT_TRUE(dlg->questions().isEmpty());
    w.show();
    w.grab().save(QDir(datos.path()).filePath(QStringLiteral("FrmDetalleSaldoAnterior.png")));

    // With a row selected, "Reimprimir Comprobante por Pantalla" prints that voucher on the screen.
    std::vector<std::shared_ptr<const inhouse::report::ReportDocument>> vistas;
    inhouse::impresionReportes().setPreviewHandler(
        [&](std::shared_ptr<const inhouse::report::ReportDocument> d) { vistas.push_back(d); });
    QString elegido;
    // Stands in for the pop-up's wait for the operator: it returns the action whose text equals
    // elegido, or null when none matches. elegido is captured by reference, so changing it between
    // presses picks another entry.
    ui::FrmMenus::setEjecutorMenu([&](QMenu* m, const QPoint&) -> QAction* {
        for (QAction* a : m->actions())
            if (a->text() == elegido) return a;
        return nullptr;
    });
    // Row 1 is the second debit, 000100000011A, the same voucher looked up in the work table at
    // the end. Using the first row would not show that the selection is respected.
    w.LvwPendientes->setCurrentIndex(w.ModeloDebitos()->index(1, 0));
    elegido = QStringLiteral("Cancelar");
    w.LvwPendientes_MouseDown(2);
    EXPECT_TRUE(vistas.empty());
    elegido = QStringLiteral("Reimprimir Comprobante por Pantalla");
    w.LvwPendientes_MouseDown(2);
    // The executor is static and refers to the local elegido, so it is removed before the
    // assertion below can leave the test early.
    ui::FrmMenus::setEjecutorMenu(nullptr);
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(cuenta(QStringLiteral("AUX_MV_CPTE"), QStringLiteral("IDCOMPROBANTE = '000100000011A'")) > 0, true);
}

TEST_F(DetalleSaldosTest, SummaryStatementReadsTheRowsBuiltForThisWorkstation) {
    // Rows of another workstation for the same account must not reach this one's report.
    sqlite(QStringLiteral("INSERT INTO AUX_MAYORES (USUARIO, Cuenta, TC, Numero, SALDO_PARCIAL, unegocio) VALUES "
                          "('PC9|X', '1120100001', 'FC', '99999999', 5, '   1')"));
    accounts::CtaCteResumida r;
    // Builds the work rows and fills in the report name and selection used for printing, so it
    // must succeed before ImprimeReporte is called.
    ASSERT_TRUE(accounts::PreparaCtaCteResumida(QStringLiteral("1120100001"), QString(), false, r));
    EXPECT_EQ(r.reporte, QStringLiteral("RP_CtaCteResumidoQZ"));
    auto& c = inhouse::impresionReportes();
    const QString pdf = QDir(datos.path()).filePath(QStringLiteral("resumida.pdf"));
    // Destination and file options stay set for the three prints of this test. All of them write
    // the same PDF, so each one's text has to be read before the next print.
    c.setDestinoImpresion(c.DestinoArchivo());
    c.AsignaOpcion(QStringLiteral("PrintFileName"), pdf);
    c.AsignaOpcion(QStringLiteral("PrintFileType"), inhouse::report::filetype::Pdf);
    c.ImprimeReporte(r.reporte, {QString()}, r.seleccion, accounts::FormulasCuentaCorriente(QStringLiteral("1120100001")));
    QProcess p;
    // pdftotext must be installed; -layout keeps each printed row on one line and the final dash
    // sends the text to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString t = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* s : {"FC 0001-00000010 A", "FC 0001-00000011 A", "NC 0001-00000003 A", "Cuenta: 1120100001"})
        EXPECT_TRUE(t.contains(QString::fromLatin1(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("99999999")));
    // The report groups thousands with a point, unlike the window's labels.
    EXPECT_TRUE(t.contains(QStringLiteral("1.000,00")));

    // One business unit: its own report, the unit's vouchers.
    ASSERT_TRUE(accounts::PreparaCtaCteResumida(QStringLiteral("1120100001"), QStringLiteral("2"), false, r));
    EXPECT_EQ(r.reporte, QStringLiteral("RP_CtaCteResumidoQZ_UNEG"));
    c.ImprimeReporte(r.reporte, {QString()}, r.seleccion, accounts::FormulasCuentaCorriente(QStringLiteral("1120100001")));
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString u = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(u.contains(QStringLiteral("FC 0001-00000011 A"))) << u.toStdString();
    EXPECT_FALSE(u.contains(QStringLiteral("FC 0001-00000010 A")));

    // The detailed statement lists the account's ledger lines with the running balance.
    c.ImprimeReporte(QStringLiteral("RP_CTACTE2"), {QString()},
                     accounts::SeleccionCtaCteDetallada(QStringLiteral("1120100001")),
                     accounts::FormulasCuentaCorriente(QStringLiteral("1120100001")));
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString dt = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(dt.contains(QStringLiteral("CB 0001-00000005 X"))) << dt.toStdString();
    EXPECT_TRUE(dt.contains(QStringLiteral("Cuenta: 1120100001")));
}

TEST_F(DetalleSaldosTest, SenderIsTheApplicationUsersAddress) {
    sqlite(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'email_de'"));
    // The surrounding blanks are deliberate: they tell apart a value returned as stored from a
    // trimmed one.
    sqlite(QStringLiteral("INSERT INTO TA_CONFIGURACION (Clave, Valor) VALUES ('email_de', ' cobranzas@quorvel.com.ar ')"));
    sqlite(QStringLiteral("UPDATE TA_USUARIOS SET EMAIL_USUARIO = 'maria@quorvel.com.ar' WHERE nombre = 'MGOMEZ'"));
    sqlite(QStringLiteral("UPDATE TA_USUARIOS SET EMAIL_USUARIO = NULL WHERE nombre = 'JPEREZ'"));
    // The database login (every workstation's) has nothing to do with it.
    data::sesion().gUsuarioSistema = QStringLiteral("MGOMEZ");
    // A user's own address wins over the configured one.
    EXPECT_EQ(accounts::RemitenteCorreo(), QStringLiteral("maria@quorvel.com.ar"));
    data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
    // With a NULL address the configured sender comes back exactly as stored, blanks included,
    // while the last name tried, which this test gives no address, gets it trimmed.
    EXPECT_EQ(accounts::RemitenteCorreo(), QStringLiteral(" cobranzas@quorvel.com.ar "));
    data::sesion().gUsuarioSistema = QStringLiteral("NADIE");
    EXPECT_EQ(accounts::RemitenteCorreo(), QStringLiteral("cobranzas@quorvel.com.ar"));
}

} // namespace
