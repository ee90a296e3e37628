// Every shipped layout with the largest values it can plausibly meet: amounts of 999.999.999,99
// and names as long as their columns hold. Each one is written to PDF and read back with
// pdftotext; every amount and name must come out whole (not wrapped at a thousands dot, not
// elided), and no text of the page may need more room than its box gives it.
#include "ReportFixtures.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ReportEngine.h"
#include <QDir>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace inhouse::report;
using namespace reporttest;

namespace {

// The printed form. It serves both as the value of the receipt totals and as the text counted in
// the PDF, so changing it without kBigText and the 999999999.99 literals makes the counts fail.
const QString kBig = QStringLiteral("999.999.999,99");
// It has no thousands dots, so a layout must read it as a number and format it again before it can
// match kBig.
const QString kBigText = QStringLiteral("999999999,99"); // as the print data store amounts
// Fifty characters, the width of the suite's name and description columns.
const QString kName = QStringLiteral("Distribuidora Agroindustrial del Litoral Sur SRL");
// The accents have to survive the trip through the PDF as well, because the name is searched for
// in the extracted text.
const QString kCompany = QStringLiteral("Compañía Metalúrgica Rosarina de Maquinarias SAIC");
const QString kAccount = QStringLiteral("Deudores por Ventas en Cuenta Corriente Moneda Ext");
// Not among the names searched for in the PDF, so for item descriptions the box measurements in
// overflowing() are the check.
const QString kItem = QStringLiteral("Juego de embrague reforzado con volante bimasa OEM");

// Assignments in the "Name = 'value'" form that addFormulaAssignment reads, shared by every layout
// family. The company name is given under two names, NombreEmpresa and EMPRESA.
QStringList bigCompany() {
    return {QStringLiteral("NombreEmpresa = '%1'").arg(kCompany),
            QStringLiteral("Direccion = 'Av. Presidente Perón 12345 Piso 10 Of. B'"),
            QStringLiteral("Localidad = 'Villa Gobernador Gálvez'"),
            QStringLiteral("CodigoPostal = 'S2124ABC'"),
            QStringLiteral("Telefono = 'Telefono:0341-4400000 / 4400001'"),
            QStringLiteral("Condicion IVA = 'IVA:Responsable Inscripto'"),
            QStringLiteral("CUIT = 'CUIT:30-71234567-9'"),
            QStringLiteral("EMPRESA = '%1'").arg(kCompany),
            QStringLiteral("ENQUEMONEDA = '1'")};
}

// A voucher or work order: every amount at its largest, the names at their longest.
MemoryDataProvider bigVoucher() {
    MemoryDataProvider data;
    // Values follow the order of the column list, so a new column needs its value at the same
    // place in the row. Amounts are numbers in this table, while the detail lines below hold them
    // as text.
    RowSource header({"TC",         "IDCOMPROBANTE", "IDCOMPLEMENTO", "FECHA",           "CUENTA",    "NOMBRE",
                      "DOMICILIO",  "LOCALIDAD",     "TELEFONO",      "SOLICITANTE",     "MATRICULA", "MODELO",
                      "SERIE",      "IDTECNICO",     "FECHAESTFIN",   "COMENTARIOS",     "IMPORTE",   "NETOGRAVADO",
                      "IMPORTEIVA", "ALICIVA",       "CONDICIONIVA",  "DOCUMENTONUMERO", "MONEDA"});
    header.addRow({QStringLiteral("OT"),
                   kOrder,
                   0,
                   QDateTime(QDate(2025, 3, 14), QTime(9, 30)),
                   QStringLiteral("C12345"),
                   kName,
                   QStringLiteral("Ruta Nacional 9 Km 1234 Parque Industrial Lote 12"),
                   QStringLiteral("Villa Gobernador Gálvez"),
                   QStringLiteral("0341-4567890 / 154123456"),
                   QStringLiteral("Juan Carlos Fernández Etcheverry"),
                   QStringLiteral("AB123CD"),
                   QStringLiteral("Mercedes-Benz Sprinter 515"),
                   QStringLiteral("WDB9066351S123456"),
                   QStringLiteral("  12"),
                   QDateTime(QDate(2025, 3, 18), QTime(0, 0)),
                   QStringLiteral("Service de 60.000 km y ruido en tren delantero"),
                   999999999.99,
                   999999999.99,
                   999999999.99,
                   21.0,
                   QStringLiteral("Responsable Inscripto"),
                   QStringLiteral("30-71234567-9"),
                   QStringLiteral("Pesos")});
    data.setTable(QStringLiteral("V_MV_CPTE"), header);
    // Eleven fixed columns followed by COLUMNA1 to COLUMNA10. The add helper fills them in this
    // order, so the two must change together.
    RowSource lines({"ID",       "USUARIO",    "TC",          "IDCOMPROBANTE", "IDCOMPLEMENTO",   "TIPO",
                     "SECCION",  "ENCABEZADO", "PIEDEPAGINA", "FORMADEPAGO",   "IMPORTEENLETRAS", "COLUMNA1",
                     "COLUMNA2", "COLUMNA3",   "COLUMNA4",    "COLUMNA5",      "COLUMNA6",        "COLUMNA7",
                     "COLUMNA8", "COLUMNA9",   "COLUMNA10"});
    int id = 0;
    // Appends one detail line. The caller gives the line type and the values from COLUMNA1 on;
    // everything else is the same for all lines, and the ID counts up from 1.
    auto add = [&](const QString& tipo, const QStringList& c) {
        std::vector<QVariant> row = {++id,
                                     kStation,
                                     QStringLiteral("OT  "),
                                     kOrder,
                                     QStringLiteral("0"),
                                     tipo,
                                     N(),
                                     QStringLiteral("Original"),
                                     QStringLiteral("Garantía de 90 días"),
                                     QStringLiteral("Cuenta corriente"),
                                     QStringLiteral("NOVECIENTOS NOVENTA Y NUEVE MILLONES")};
        // Fills the columns the caller left out with nulls, so each row has 21 values whatever the
        // length of c. Values past the tenth would be dropped.
        for (int i = 0; i < 10; ++i) row.push_back(i < c.size() ? QVariant(c[i]) : N());
        lines.addRow(row);
    };
    // One line of each kind; their amounts sum to more than the order, whose total is its own.
    add(QStringLiteral("TA"),
        {QStringLiteral("SRV-00001234"), kItem, QStringLiteral("HS"), QStringLiteral("9999:59"), kBigText, kBigText,
         kBigText, QStringLiteral("L-20250314-01"), QStringLiteral("SN-00012345678"), QStringLiteral("21")});
    add(QStringLiteral("IN"),
        {QStringLiteral("FIL-00031234"), kItem, QStringLiteral("UN"), QStringLiteral("1250,5"), kBigText, kBigText, kBigText,
         QStringLiteral("L-20250314-01"), QStringLiteral("SN-00012345678"), QStringLiteral("21")});
    add(QStringLiteral("OC"), {QString(), kItem, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), kBigText,
                               kBigText, QStringLiteral("0"), QString(), QStringLiteral("21")});
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    // The table exists with its columns but has no rows, so this voucher has no picture to show.
    data.setTable(QStringLiteral("AUX_MV_CPTEQR"), RowSource({"TC", "IDCOMPROBANTE", "LOGO_EMPRESA"}));
    RowSource types({"CODIGO", "DESCRIPCION"});
    // The code is padded to four characters here and in the lines, while the header row holds
    // plain OT. A match between them depends on trailing blanks being ignored.
    types.addRow({QStringLiteral("OT  "), QStringLiteral("Nota de crédito electrónica MiPyME")});
    data.setTable(QStringLiteral("V_TA_CPTE"), types);
    return data;
}

// A collection receipt or payment order: vouchers paid and means of payment at their largest.
MemoryDataProvider bigReceipt() {
    MemoryDataProvider data;
    // Each row carries two independent halves: COLUMNA1 to COLUMNA3 describe a voucher paid,
    // COLUMNA4 to COLUMNA8 a means of payment. The list goes from COLUMNA9 to COLUMNA11, so the
    // last value in a row belongs to COLUMNA11.
    RowSource lines({"ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO", "COLUMNA1", "COLUMNA2", "COLUMNA3",
                     "COLUMNA4", "COLUMNA5", "COLUMNA6", "COLUMNA7", "COLUMNA8", "COLUMNA9", "COLUMNA11"});
    lines.addRow({1, kStation, QStringLiteral("OT"), kOrder, QStringLiteral("0"), QStringLiteral("1"),
                  QStringLiteral("28/02/2025"), QStringLiteral("FCE-0001-00001234A"), kBigText,
                  QStringLiteral("Transferencia bancaria Banco de la Nación"), QStringLiteral("0001234567"),
                  QStringLiteral("Banco de la Provincia de Santa Fe"), QStringLiteral("15/04/2025"), kBigText, kBigText,
                  kBigText});
    // A second means of payment with no voucher beside it: the voucher half is empty text, which
    // must print as blank and not as a zero amount or date.
    lines.addRow({2, kStation, QStringLiteral("OT"), kOrder, QStringLiteral("0"), QStringLiteral("1"), QString(), QString(),
                  QString(), QStringLiteral("Cheque diferido Banco de la Provincia"), QStringLiteral("12345678"),
                  QStringLiteral("Banco de la Provincia de Buenos Aires"), QStringLiteral("15/04/2025"), kBigText, QString(),
                  QString()});
    data.setTable(QStringLiteral("AUX_MV_CPTE"), lines);
    RowSource header({"TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "FECHA", "CUENTA", "NOMBRE"});
    header.addRow(
        {QStringLiteral("OT"), kOrder, 0, QDateTime(QDate(2025, 3, 20), QTime(0, 0)), QStringLiteral("C12345"), kName});
    data.setTable(QStringLiteral("V_MV_CPTE"), header);
    data.setTable(QStringLiteral("AUX_MV_CPTEQR"), RowSource({"TC", "IDCOMPROBANTE", "LOGO_EMPRESA"}));
    return data;
}

// The totals of a receipt come from the caller as formulas and are not added up from the rows. The
// withholdings are given the full amount too, because lines with a zero withholding are left out
// of the receipt and would never be measured.
QStringList receiptFormulas() {
    QStringList f;
    for (const char* name : {"Prm_ImporteCpte", "Prm_ImporteAplicado", "Prm_ImporteSaldo", "Prm_ImporteMP",
                             "Prm_RetGanancias", "Prm_RetIBrtos", "Prm_RetIVA", "Prm_RetSUSS", "Prm_DescuentosOtorgados"})
        f << QStringLiteral("%1 = '%2'").arg(QString::fromUtf8(name), kBig);
    f << QStringLiteral("Prm_ImporteEnLetras = 'Novecientos Noventa y Nueve Millones Novecientos Noventa y Nueve Mil "
                        "Novecientos Noventa y Nueve Pesos Con 99/100'");
    f << QStringLiteral("Prm_Concepto = 'Cancelación de facturas de febrero'");
    return f;
}

// An accounting entry whose debit and credit reach 999.999.999,99, with cost centres.
MemoryDataProvider bigEntry() {
    MemoryDataProvider data;
    RowSource e({"TC", "SUCURSAL", "NUMERO", "LETRA", "PERIODO", "MES_OPERATIVO", "NUMERO ASIENTO", "SECUENCIA", "FECHA",
                 "CUENTA", "DETALLE", "DEBE-HABER", "IMPORTE"});
    const QDateTime d(QDate(2025, 12, 31), QTime(0, 0));
    // Adds one line of the entry. The lines share voucher, period, entry number and date, and
    // differ only in sequence, account, detail, side (D or H) and amount.
    const auto row = [&](int seq, const char* account, const QString& detail, const char* dh, double amount) {
        e.addRow({QStringLiteral("FC  "), QStringLiteral("0001"), QStringLiteral("00001234"), QStringLiteral("A"), 2025, 12,
                  123456, seq, d, QString::fromUtf8(account), detail, QString::fromUtf8(dh), amount});
    };
    // The entry balances: 899.999.999,99 plus 100.000.000,00 on the credit side equal the debit of
    // 999.999.999,99. The full amount therefore appears on the debit line and in both totals,
    // which are the three occurrences the test asks for. Neither credit line shows it.
    row(1, "1.1.3.01.001", kItem, "D", 999999999.99);
    row(2, "4.1.1.01.001", kItem, "H", 899999999.99);
    row(3, "2.1.4.01.001", kItem, "H", 100000000.00);
    data.setTable(QStringLiteral("MV_ASIENTOS"), e);
    RowSource c({"CODIGO", "DESCRIPCION"});
    // All three accounts get the same long description, so every line of the entry tests the width
    // of that column.
    for (const char* code : {"1.1.3.01.001", "4.1.1.01.001", "2.1.4.01.001"}) c.addRow({QString::fromUtf8(code), kAccount});
    data.setTable(QStringLiteral("MA_CUENTAS"), c);
    RowSource cc({"PERIODO", "MES_OPERATIVO", "NUMERO ASIENTO", "CUENTA", "CENTROCOSTO", "DEBE-HABER", "IMPORTE"});
    // Period, month, entry number, account and side repeat those of the 4.1.1.01.001 line, and the
    // amount is its whole credit, so the cost centre accounts for all of it.
    cc.addRow({2025, 12, 123456, QStringLiteral("4.1.1.01.001"), QStringLiteral("Taller de Reparaciones Pesadas Norte"),
               QStringLiteral("H"), 899999999.99});
    data.setTable(QStringLiteral("MV_ASIENTOSCCOSTO"), cc);
    return data;
}

// An account statement: one work row of the workstation at its largest, with its account.
MemoryDataProvider bigStatement() {
    MemoryDataProvider data;
    // Four of the five amounts are at the maximum and the credit is zero. The test asks for only
    // three of them, as a layout need not print each balance.
    RowSource m({"USUARIO", "Cuenta", "Fecha", "TC", "Sucursal", "Numero", "Letra", "IMPORTE-DEBE", "IMPORTE-HABER",
                 "SALDO_PARCIAL", "SALDO_ACTUAL", "SALDO_ANTERIOR", "Vencimiento", "Detalle", "unegocio"});
    // The first value, USUARIO, must equal the one in the selection the test uses for AUX_MAYORES,
    // or the statement has no rows.
    m.addRow({QStringLiteral("PC-CAJA|ANA"), QStringLiteral("C12345"), QDateTime(QDate(2025, 3, 14), QTime(0, 0)),
              QStringLiteral("FC"), QStringLiteral("0001"), QStringLiteral("00001234"), QStringLiteral("A"), 999999999.99,
              0.0, 999999999.99, 999999999.99, 999999999.99, QDateTime(QDate(2025, 4, 14), QTime(0, 0)), kItem,
              QStringLiteral("   1")});
    data.setTable(QStringLiteral("AUX_MAYORES"), m);
    RowSource c({"CODIGO", "DESCRIPCION"});
    c.addRow({QStringLiteral("C12345"), kName});
    data.setTable(QStringLiteral("MA_CUENTAS"), c);
    return data;
}

// Voucher type, branch, number and letter must match the values fixed in bigEntry(), or the entry
// layouts find no rows.
const QString kEntrySelection = QStringLiteral("{MV_ASIENTOS.TC} = 'FC  ' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
                                               "{MV_ASIENTOS.NUMERO} = '00001234' AND {MV_ASIENTOS.LETRA} = 'A'");

// Texts of the page that need more room than their box: wider than it on one line, or taller
// than it once wrapped; and texts that were shortened with an ellipsis.
QStringList overflowing(const ReportDocument& doc) {
    // One line for each problem, empty when everything fits. A text may be listed more than once,
    // since the checks for an ellipsis, for size and for a broken word are separate.
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem& it : doc.pages[size_t(p)]) {
            // Items of other kinds, blank texts and items with pageVars set are not measured.
            if (it.kind != PageItem::Text || it.text.trimmed().isEmpty() || it.pageVars) continue;
            const QFontMetricsF fm(it.font);
            // Allows five percent of the font size for rounding, half a unit for a 10 pixel font.
            // It relies on fonts sized in pixels: pixelSize() is -1 for a font set in points, and
            // the allowance would turn negative.
            const double slack = it.font.pixelSize() * 0.05;
            // A shortened text fits its box, so the measurements below would accept it; the
            // ellipsis character is what gives it away.
            if (it.text.contains(QChar(0x2026))) out << QStringLiteral("elided: ") + it.text;
            if (it.flags & Qt::TextWordWrap) {
                // Wraps the text at the box width with practically unlimited height, to learn how
                // tall it wants to be. Vertical alignment is removed so the text is laid out from
                // the top instead of being placed somewhere down that huge rectangle.
                const QRectF need =
                    fm.boundingRect(QRectF(0, 0, it.rect.width(), 1e7), it.flags & ~Qt::AlignVertical_Mask, it.text);
                // The height may exceed the box by less than a third of a line, which absorbs
                // rounding but not a further line. With lines of 12 in a box of 24, up to 27.6
                // passes, while a third line would need 36.
                if (need.width() > it.rect.width() + slack || need.height() > it.rect.height() + fm.height() * 0.3)
                    out << QStringLiteral("too big for its box: ") + it.text;
                // A single word (an amount, a code) never breaks.
                if (!it.text.trimmed().contains(QLatin1Char(' ')) &&
                    fm.horizontalAdvance(it.text.trimmed()) > it.rect.width() + slack)
                    out << QStringLiteral("broken: ") + it.text;
            } else if (fm.horizontalAdvance(it.text) > it.rect.width() + slack) {
                // Text without word wrap must fit on one line, measured with any blanks at its
                // ends.
                out << QStringLiteral("too wide: ") + it.text;
            }
        }
    }
    return out;
}

// What one group of layouts needs in order to run, and what its PDF must then show.
struct Family {
    // A function and not a finished provider, so each layout runs on data of its own, built just
    // before the run.
    MemoryDataProvider (*data)();
    QStringList formulas;
    QString selection;
    int bigAmounts; // at least this many whole 999.999.999,99
    // Looked for after line breaks and repeated blanks in the PDF text are reduced to single
    // blanks. A name wrapped over two lines still matches, but one with a missing word or with
    // other text in between does not.
    QStringList names;
};

} // namespace

// Takes each layout through the whole path: load it, choose data by the table it reads, run it,
// measure the page texts, write the PDF and search the text extracted from it. Measuring comes
// first because it names the exact text that does not fit, while the PDF checks confirm what a
// reader would get.
TEST(LargeValues, EveryLayoutShowsItsLargestAmountsAndLongestNamesWhole) {
    const QStringList files = QDir(reportsDir()).entryList({QStringLiteral("*.rpd")}, QDir::Files);
    // Without a minimum, a wrong or empty directory would let the loop run zero times and the test
    // pass.
    ASSERT_GE(files.size(), 20);
    const QString pdfDir = outDir() + QStringLiteral("/valores-grandes");
    QDir().mkpath(pdfDir);
    for (const QString& file : files) {
        // Adds the layout's name to every failure below, as most messages do not carry it.
        SCOPED_TRACE(file.toStdString());
        const ReportDefinition def = loadReport(file, reportsDir());
        Family f;
        const QString table = def.data.table.toUpper();
        if (table == QLatin1String("MV_ASIENTOS")) {
            // Debit line, both totals.
            f = {bigEntry, bigCompany(), kEntrySelection, 3, {kAccount, kCompany}};
        } else if (table == QLatin1String("AUX_MAYORES")) {
            // Three maximum amounts out of the four in the row, plus the account holder's and the
            // company's names.
            f = {bigStatement, bigCompany(), QStringLiteral("{AUX_MAYORES.USUARIO} = 'PC-CAJA|ANA'"), 3, {kName, kCompany}};
        } else if (table == QLatin1String("AUX_MV_CPTE")) {
            // Layouts driven by the work table itself print receipts and payment orders. Their
            // rows hold OT without padding, so the shared work order selection is rewritten to
            // match, and the receipt totals are added to the company formulas.
            f = {bigReceipt,
                 bigCompany() + receiptFormulas(),
                 workOrderSelection().replace(QLatin1String("'OT  '"), QLatin1String("'OT'")),
                 4,
                 {kName, kCompany}};
        } else {
            // Any other table gets the voucher data. A new layout over a table of its own needs a
            // branch here, or it would run on data without its rows.
            f = {bigVoucher, bigCompany(), workOrderSelection(), 4, {kName, kCompany}};
        }
        MemoryDataProvider data = f.data();
        RunOptions opt;
        opt.selection = f.selection;
        for (const QString& a : f.formulas) opt.addFormulaAssignment(a);
        ReportDocument doc;
        // A layout that fails to run is recorded and the loop goes on to the next, whereas the
        // ASSERT checks below end the whole test.
        try {
            doc = runReport(def, data, opt);
        } catch (const base::VbError& e) {
            ADD_FAILURE() << e.Description().toStdString();
            continue;
        }
        ASSERT_GE(doc.pageCount(), 1);
        // Compared as one joined text so that a failure prints every offending item at once
        // instead of a bare count.
        EXPECT_EQ(overflowing(doc).join(QLatin1Char('\n')).toStdString(), "");

        const QString pdf = pdfDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".pdf");
        QString error;
        ASSERT_TRUE(writeFile(doc, pdf, filetype::Pdf, &error)) << error.toStdString();
        // The dash makes pdftotext write to standard output instead of a file. The program must be
        // installed; if nothing comes back, the next check stops the test instead of searching an
        // empty text.
        const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        ASSERT_FALSE(text.isEmpty());
        // A minimum and not an exact count, since a layout may show the same amount in further
        // places.
        EXPECT_GE(text.count(kBig), f.bigAmounts) << text.toStdString();
        // No amount cut at a thousands dot or shortened.
        static const QRegularExpression cut(QStringLiteral("^[0-9][0-9.,]*\\.$|^[.,][0-9]|\u2026"));
        // An amount broken after a dot leaves 999.999. and 999,99 as separate pieces, and the
        // first is caught by its final dot; broken before the dot, .999,99 is caught by its start.
        // Ordinary text is held to the same rule, so test data must not contain a number followed
        // directly by a full stop.
        for (const QString& token : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_FALSE(cut.match(token).hasMatch()) << token.toStdString();
        // A name may wrap inside its column, never lose a word.
        for (const QString& name : f.names)
            EXPECT_TRUE(text.simplified().contains(name)) << name.toStdString() << "\n" << text.toStdString();
    }
}
