// The shipped layouts: each one loads, and the voucher, receipt and accounting-entry layouts show
// what their work tables hold.
#include "ReportFixtures.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

// A receipt whose figures agree: of a voucher of 121.000,00, 80.000,00 is applied and 41.000,00
// remains, and the 80.000,00 is paid with 50.000,00 in cash and a cheque for 30.000,00. The two
// payments need two rows, while the voucher stands only on the first.
MemoryDataProvider receiptData() {
    MemoryDataProvider data;
    RowSource lines({"ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO", "COLUMNA1", "COLUMNA2", "COLUMNA3",
                     "COLUMNA4", "COLUMNA5", "COLUMNA6", "COLUMNA7", "COLUMNA8", "COLUMNA9", "COLUMNA11"});
    const QString key = QStringLiteral("000200000045X");
    const QString station = QStringLiteral("PC-CAJA|ANA");
    lines.addRow({1, station, QStringLiteral("CB"), key, QStringLiteral("0"), QStringLiteral("1"),
                  QStringLiteral("02/03/2025"), QStringLiteral("FC-0001-00000012A"), QStringLiteral("80000,00"),
                  QStringLiteral("Efectivo"), QString(), QString(), QString(), QStringLiteral("50000,00"),
                  QStringLiteral("121000,00"), QStringLiteral("41000,00")});
    // Holds only the cheque; the empty voucher columns show that the two halves of the receipt
    // fill independently.
    lines.addRow({2, station, QStringLiteral("CB"), key, QStringLiteral("0"), QStringLiteral("1"), QString(), QString(),
                  QString(), QStringLiteral("Cheque Banco Nación"), QStringLiteral("00123456"), QStringLiteral("Nación"),
                  QStringLiteral("15/04/2025"), QStringLiteral("30000,00"), QString(), QString()});
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    // IDCOMPLEMENTO is a number here and the text 0 in the work rows, and the selection compares
    // it with the number 0, so both forms must count as equal.
    RowSource header({"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "FECHA", "CUENTA", "NOMBRE"});
    header.addRow({QStringLiteral("CB"), key, 0, QDateTime(QDate(2025, 3, 20), QTime(0, 0)), QStringLiteral("C0042"),
                   QStringLiteral("Transportes D'Angelo S.R.L.")});
    data.setTable(QStringLiteral("V_MV_CPTE"), header);
    return data;
}

MemoryDataProvider entryData() {
    MemoryDataProvider data;
    RowSource e({"TC", "SUCURSAL", "NUMERO", "LETRA", "PERIODO", "MES_OPERATIVO", "NUMERO ASIENTO", "SECUENCIA", "FECHA",
                 "CUENTA", "DETALLE", "DEBE-HABER", "IMPORTE"});
    const QDateTime d(QDate(2025, 3, 14), QTime(0, 0));
    e.addRow({QStringLiteral("FC  "), QStringLiteral("0001"), QStringLiteral("00000012"), QStringLiteral("A"), 2025, 3, 17,
              1, d, QStringLiteral("1.1.3.01"), QStringLiteral("Factura a cliente"), QStringLiteral("D"), 121000.0});
    e.addRow({QStringLiteral("FC  "), QStringLiteral("0001"), QStringLiteral("00000012"), QStringLiteral("A"), 2025, 3, 17,
              2, d, QStringLiteral("4.1.1.01"), QStringLiteral("Ventas gravadas"), QStringLiteral("H"), 100000.0});
    e.addRow({QStringLiteral("FC  "), QStringLiteral("0001"), QStringLiteral("00000012"), QStringLiteral("A"), 2025, 3, 17,
              3, d, QStringLiteral("2.1.4.01"), QStringLiteral("IVA débito fiscal"), QStringLiteral("H"), 21000.0});
    data.setTable(QStringLiteral("MV_ASIENTOS"), e);
    RowSource c({"CODIGO", "DESCRIPCION"});
    c.addRow({QStringLiteral("1.1.3.01"), QStringLiteral("Deudores por ventas")});
    c.addRow({QStringLiteral("4.1.1.01"), QStringLiteral("Ventas")});
    c.addRow({QStringLiteral("2.1.4.01"), QStringLiteral("IVA débito fiscal")});
    data.setTable(QStringLiteral("MA_CUENTAS"), c);
    RowSource cc({"PERIODO", "MES_OPERATIVO", "NUMERO ASIENTO", "CUENTA", "CENTROCOSTO", "DEBE-HABER", "IMPORTE"});
    cc.addRow({2025, 3, 17, QStringLiteral("4.1.1.01"), QStringLiteral("Taller"), QStringLiteral("H"), 60000.0});
    cc.addRow({2025, 3, 17, QStringLiteral("4.1.1.01"), QStringLiteral("Repuestos"), QStringLiteral("H"), 40000.0});
    data.setTable(QStringLiteral("MV_ASIENTOSCCOSTO"), cc);
    return data;
}

} // namespace

TEST(ShippedLayouts, EveryFileLoads) {
    const QStringList files = QDir(reportsDir()).entryList({QStringLiteral("*.rpd")}, QDir::Files);
    // Guards against a wrong directory, where the loop would check nothing and still pass.
    ASSERT_GE(files.size(), 10);
    for (const QString& f : files) {
        try {
            const ReportDefinition def = loadReport(f, reportsDir());
            // A definition without a main table could be parsed and still have nothing to read.
            EXPECT_FALSE(def.data.table.isEmpty()) << f.toStdString();
        } catch (const base::VbError& e) {
            ADD_FAILURE() << f.toStdString() << ": " << e.Description().toStdString();
        }
    }
}

TEST(ShippedLayouts, GenericVoucherShowsItsLines) {
    auto data = workOrderData();
    RowSource types({"CODIGO", "DESCRIPCION"});
    // The heading is expected as FACTURA although the description is stored as Factura, so the
    // upper case comes from the layout.
    types.addRow({QStringLiteral("OT  "), QStringLiteral("Factura")});
    data.setTable(QStringLiteral("V_TA_CPTE"), types);
    // The electronic-invoice QR picture as the print data stores it: image bytes in a column.
    QImage qr(29, 29, QImage::Format_Mono);
    // A new QImage starts with undefined pixels, so each one is set. The pattern is just a fixed
    // mix of both colours, not a readable code: pixel (0,0) gives 0 and is set, while (1,0) gives
    // 7, which leaves 2 and is not.
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x) qr.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 1 : 0);
    QByteArray png;
    // The buffer writes straight into png and must be open for writing before save() is called.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    qr.save(&buffer, "PNG");
    RowSource qrRows({"TC", "IDCOMPROBANTE", "QR_AFIP"});
    // The picture travels as raw PNG bytes in a column value, and the report has to decode it.
    qrRows.addRow({QStringLiteral("OT"), kOrder, png});
    data.setTable(QStringLiteral("AUX_MV_CPTEQR"), qrRows);
    RunOptions opt;
    opt.selection = workOrderSelection();
    for (const QString& f : companyFormulas()) opt.addFormulaAssignment(f);
    opt.addFormulaAssignment(QStringLiteral("PieDePagina = 'Su pago: Efectivo 100'"));
    // The caller passes a full Windows path with the RPT extension, and the layout must still come
    // from reportsDir(). The receipt test gives a bare name instead.
    const ReportDocument doc = runReport(loadReport(QStringLiteral("C:\\Sistema\\FC.RPT"), reportsDir()), data, opt);
    const QStringList t = allTexts(doc);
    // contains() on a list compares whole entries, so each expected string must be the complete
    // text of one item on the page, not a fragment of a longer one.
    for (const char* s :
         {"FACTURA", "Nº 0001-00000123", "Filtro de aceite", "25.000,00", "Su pago: Efectivo 100", "96.195,50"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    // The picture is recognised by its size of 29 by 29 pixels, which tells it apart from any
    // other image, and is looked for on the last page. Exactly one is expected, so a repeated
    // picture fails as well.
    int pictures = 0;
    for (const PageItem& it : doc.pages.back())
        if (it.kind == PageItem::Image && it.image.size() == QSize(29, 29)) ++pictures;
    EXPECT_EQ(pictures, 1);
    EXPECT_TRUE(t.contains(QStringLiteral("Comprobante autorizado por la AFIP. Verifique sus datos con el código QR.")));
    // Saved for a person to look at; nothing is checked on it.
    doc.pageImage(0, 80).save(outDir() + QStringLiteral("/comprobante.png"));
}

TEST(ShippedLayouts, ReceiptShowsBothHalvesAndTheFormulaTotals) {
    auto data = receiptData();
    RunOptions opt;
    // The selection pads the type to 'CB  ' while the rows hold CB, so this also relies on
    // trailing blanks being ignored.
    opt.selection = QStringLiteral(" {AUX_MV_CPTE.TC} = 'CB  ' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000045X' AND "
                                   "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND {AUX_MV_CPTE.USUARIO} = 'PC-CAJA|ANA'");
    for (const QString& f : companyFormulas()) opt.addFormulaAssignment(f);
    // The amounts arrive as text in two shapes, 121.000,00 and 80000.00, and both must be read as
    // numbers. The zero for Prm_RetGanancias is there for the check below that its line is left
    // out.
    for (const QString& f :
         {QStringLiteral("Prm_ImporteCpte = '121.000,00'"), QStringLiteral("Prm_ImporteAplicado = '80000.00'"),
          QStringLiteral("Prm_ImporteSaldo = '41.000,00'"), QStringLiteral("Prm_ImporteMP = '80.000,00'"),
          QStringLiteral("Prm_RetGanancias = '0,00'"),
          QStringLiteral("Prm_ImporteEnLetras = 'Ochenta Mil Pesos Con 00/100'")})
        opt.addFormulaAssignment(f);
    // The voucher key 000200000045X must print as 0002-00000045: the first four digits, then the
    // next eight, without the final letter.
    const ReportDocument doc = runReport(loadReport(QStringLiteral("CB"), reportsDir()), data, opt);
    const QStringList t = allTexts(doc);
    // The voucher's date fits its column (dd/mm/yy), not cut short.
    for (const char* s : {"RECIBO", "Nº 0002-00000045", "02/03/25", "FC-0001-00000012A", "121.000,00", "41.000,00",
                          "Efectivo", "Cheque Banco Nación", "30.000,00", "80.000,00", "Ochenta Mil Pesos Con 00/100"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(t.contains(QStringLiteral("Retención Ganancias:"))); // zero retentions are not listed
    doc.pageImage(0, 80).save(outDir() + QStringLiteral("/recibo.png"));
}

// Runs one entry through three layouts that must agree on it. The options are set up once and
// shared by all three runs, while the data is built anew for each.
TEST(ShippedLayouts, AccountingEntryLayoutsBalanceTheEntry) {
    RunOptions opt;
    opt.selection = QStringLiteral("{MV_ASIENTOS.TC} = 'FC  ' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
                                   "{MV_ASIENTOS.NUMERO} = '00000012' AND {MV_ASIENTOS.LETRA} = 'A'");
    opt.addFormulaAssignment(QStringLiteral("EMPRESA = 'Taller Mecánico del Litoral S.A.'"));
    opt.addFormulaAssignment(QStringLiteral("ENQUEMONEDA = '1'"));
    for (const char* name : {"Asientos", "Asientos_80mm", "AsientoCCosto"}) {
        auto data = entryData();
        const ReportDocument doc = runReport(loadReport(QString::fromUtf8(name), reportsDir()), data, opt);
        const QStringList t = allTexts(doc);
        EXPECT_TRUE(t.contains(QStringLiteral("121.000,00"))) << name;
        // Whole texts are counted, so the credit lines of 100.000,00 and 21.000,00 add nothing.
        // Fewer than three would mean that the debit line or one of the totals is missing or
        // wrong.
        EXPECT_EQ(t.count(QStringLiteral("121.000,00")), 3) << name; // the line, and both totals
        EXPECT_FALSE(t.contains(QStringLiteral("El asiento no balancea"))) << name;
        doc.pageImage(0, 80).save(outDir() + QStringLiteral("/%1.png").arg(QString::fromUtf8(name)));
        // Wrapped in QByteArray so the characters are compared; comparing two plain C strings with
        // == would compare their addresses.
        if (QByteArray(name) == "AsientoCCosto") {
            EXPECT_TRUE(t.contains(QStringLiteral("Taller")));
            // This amount exists only in the cost centre table, so finding it proves that those
            // rows were read and joined to their account line.
            EXPECT_TRUE(t.contains(QStringLiteral("60.000,00")));
        }
    }
}
