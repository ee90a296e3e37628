// Print data of receipts: the rows that pair applied documents with values, the closing steps and
// the formulas, field by field, for the fixture's receipts.
#include "RecibosFixture.h"

#include "base/Clock.h"
#include "support/Instantanea.h"
#include "vouchers/receipts/Recibos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace recibostest;

namespace {

// Each test starts from the receipts that creaRecibos inserts. genera then builds the print rows
// in the work table and leaves that run's formulas in the member, so a test reads rows through
// filas and the formulas directly after the call.
class ReciboImpresion : public RecibosFixture {
protected:
    void SetUp() override {
        // The base opens the company database and fixes the workstation, so it has to run before
        // creaRecibos can insert anything.
        RecibosFixture::SetUp();
        creaRecibos();
    }
    // Type CB, branch 0001 and letter X are fixed, and the number picks the receipt. The list
    // restarts with the single entry "previa" on each call, which lets a test see whether the
    // build appended after it or left the list alone. With lineas at -1 no blank rows are added,
    // while 7 fills each copy up to 7 rows.
    recibos::ResultadoRecibo genera(const char* numero, const QString& cuenta = QString(), int copias = 1, int lineas = -1) {
        formulas = QStringList{QStringLiteral("previa")};
        return recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("CB"), QStringLiteral("0001"),
                                                          QString::fromLatin1(numero), QStringLiteral("X"), cuenta, formulas,
                                                          copias, lineas);
    }
    QStringList formulas;
};

// The columns 1 to 13 of a row joined by "|", so a whole row reads as one expectation.
QString columnas(const Fila& f) {
    QStringList c;
    for (int i = 1; i <= 13; ++i) {
        const QVariant v = f.value(QStringLiteral("COLUMNA%1").arg(i));
        // A Null prints as "~" and empty text as nothing, which keeps the two apart: a row ending
        // in "|0|" has an empty column 13, one ending in "|0|~" a Null one.
        c << (v.isNull() ? QStringLiteral("~") : v.toString());
    }
    return c.join(QLatin1Char('|'));
}

} // namespace

TEST_F(ReciboImpresion, TwoInvoicesWithRetentionAndCash) {
    ASSERT_TRUE(genera("00000010").ok);
    const auto f = filas();
    // Stops the test when a row is missing, since the indexing below needs both.
    ASSERT_EQ(f.size(), 2);
    // Three entry lines for two documents: the entry leads. The customer's line is of no kind and
    // is passed over; the retention takes the first row without a value; cash goes to the second.
    EXPECT_EQ(columnas(f[0]), QStringLiteral("01/03/2024|FC-000100000101A|10000,00|~|~|~|~|~|10000,00|~|0,00|~|~"));
    // Invoice 102 is 5000 with 4000 applied, so column 9 shows 5000,00 and column 11 the remaining
    // 1000,00. The cash of 13500 at a rate of 1 gives 13500 / 1 = 13500 in column 13.
    EXPECT_EQ(columnas(f[1]), QStringLiteral("02/03/2024|FC-000100000102A|4000,00|CAJA CENTRAL|~|~|~|13500,00|5000,00|   1|"
                                             "1000,00|1|13500"));
    // USUARIO is the key filas reads by, TC and IDCOMPROBANTE name the receipt, and TIPO is the
    // copy number, so a run of one copy has 1 throughout.
    for (const Fila& r : f) {
        EXPECT_EQ(campo(r, "USUARIO"), QStringLiteral("PC-CAJA|ANA"));
        EXPECT_EQ(campo(r, "TC"), QStringLiteral("CB"));
        EXPECT_EQ(campo(r, "IDCOMPROBANTE"), QStringLiteral("000100000010X"));
        EXPECT_EQ(campo(r, "TIPO"), QStringLiteral("1"));
    }
    // The two invoices total 10000 + 5000 = 15000, of which 14000 is applied and 1000 stays open.
    // Cash of 13500 plus the retention of 500 covers the 14000, so TOTAL is zero. The amount in
    // words follows the cash, not the applied sum. The concept is the text of the customer's entry
    // line, its apostrophe doubled because the formula puts the value in single quotes.
    const QStringList esperadas = {
        QStringLiteral("previa"),
        QStringLiteral("Prm_ImporteCpte = '15.000,00'"),
        QStringLiteral("Prm_ImporteAplicado = '14.000,00'"),
        QStringLiteral("Prm_ImporteSaldo = '1.000,00'"),
        QStringLiteral("Prm_ImporteEnLetras = 'Trece Mil Quinientos Pesos Con 00/100'"),
        QStringLiteral("Prm_ImporteMP = '13.500,00'"),
        QStringLiteral("Prm_RetGanancias = '0,00'"),
        QStringLiteral("Prm_RetIVA = '500,00'"),
        QStringLiteral("Prm_RetIBrtos = '0,00'"),
        QStringLiteral("Prm_RetSUSS = '0,00'"),
        QStringLiteral("Prm_DescuentosOtorgados = '0,00'"),
        QStringLiteral("Prm_Concepto = 'Cobranza de O''Higgins'"),
        QStringLiteral("TOTAL =  '0,00'"),
    };
    // Other tests read this list by position, so its order counts: with "previa" at 0,
    // Prm_ImporteMP is entry 5 and the total is entry 12.
    EXPECT_EQ(formulas, esperadas);
}

// Another program of the suite stored the codes right-aligned ("  CB", "  FC") in the voucher types,
// the vouchers, the applications and the entry: the receipt prints exactly as with the program's own form, and
// reading them changes no stored row.
TEST_F(ReciboImpresion, CodesStoredRightAlignedPrintTheSame) {
    ASSERT_TRUE(genera("00000010").ok);
    QStringList propias;
    for (const Fila& r : filas()) propias << columnas(r);
    // The next genera call overwrites the member, so the formulas of the reference run are copied
    // first.
    const QStringList formulasPropias = formulas;
    // Two empty lists would compare equal further down, so the reference run must have produced
    // rows.
    ASSERT_EQ(propias.size(), 2);

    // Trimming before padding gives "  CB" whatever padding the stored code had, so the result
    // does not depend on the database's own form.
    sqlite(QStringLiteral("UPDATE V_TA_CPTE SET CODIGO = '  ' || trim(CODIGO) WHERE trim(CODIGO) IN ('CB', 'FC')"));
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET TC = '  ' || trim(TC) WHERE trim(TC) IN ('CB', 'FC')"));
    // The code sits in three columns here: the applying voucher, the voucher it prints under and
    // the document it is applied to.
    sqlite(QStringLiteral("UPDATE MV_APLICACION SET TC = '  CB', TC_PRINT = '  CB', TCO_ORIGEN = '  FC' WHERE trim(TC) = 'CB'"));
    sqlite(QStringLiteral("UPDATE MV_ASIENTOS SET TC = '  CB' WHERE trim(TC) = 'CB'"));
    const QStringList tablas = {QStringLiteral("V_TA_CPTE"), QStringLiteral("V_MV_CPTE"), QStringLiteral("MV_APLICACION"),
                                QStringLiteral("MV_ASIENTOS")};
    // Taken after the updates, so the second build is all that lies between the two snapshots. The
    // work table AUX_MV_CPTE is not in the list because the build writes to it.
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    ASSERT_TRUE(genera("00000010").ok);
    QStringList otras;
    // the applied document's type is shown as it is stored
    for (const Fila& r : filas()) otras << columnas(r).replace(QStringLiteral("|  FC-"), QStringLiteral("|FC-"));
    // Joined into one std::string, so that a mismatch prints both texts legibly in the test
    // output.
    EXPECT_EQ(otras.join('\n').toStdString(), propias.join('\n').toStdString());
    EXPECT_EQ(formulas.join('\n').toStdString(), formulasPropias.join('\n').toStdString());
    const auto cambios = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_TRUE(cambios.ninguno()) << cambios.texto().toStdString();
}

TEST_F(ReciboImpresion, MoreValuesThanDocumentsWithChequeAndCard) {
    // A lower-case "si" has to count as yes. Column 5 then adds the drawer's CUIT, stored as "
    // 20-12345678-6 " and printed as the bare digits 20123456786.
    cfg(QStringLiteral("IncluirCuitLibrador"), QStringLiteral("si"));
    // The account arrives with blanks around it and must select the same receipt as the bare
    // account in the second call.
    ASSERT_TRUE(genera("00000011", QStringLiteral(" 1120100001 ")).ok);
    const auto f = filas();
    ASSERT_EQ(f.size(), 3);
    // The party's own line is passed over; the values follow one per row, the document only on
    // the first.
    EXPECT_EQ(columnas(f[0]),
              QStringLiteral("03/03/2024|FC-000100000103A|6500,00|CAJA CENTRAL|~|~|~|3000,00|6500,00|   1|0,00|1|3000"));
    // The single applied document went to the first row, so columns 1 to 3 and 9 are Null here.
    // The cheque number "ab12" comes out in upper case.
    EXPECT_EQ(columnas(f[1]), QStringLiteral("~|~|~|VALORES EN CARTERA|AB12 (20123456786)|  11-BANCO DE LA NACION ARGENTINA|"
                                             "15/04/2024|2000,00|~|   1|~|~|~"));
    EXPECT_EQ(columnas(f[2]),
              QStringLiteral("~|~|~|TARJETA VISA(Propio)|C99|Socio: 4455| Nº Cuotas 3|1500,00|~|   1|~|~|~"));
    // Cash, cheque and card add up to 3000 + 2000 + 1500 = 6500, which equals the applied invoice
    // and leaves TOTAL at zero.
    EXPECT_EQ(formulas.value(5), QStringLiteral("Prm_ImporteMP = '6.500,00'"));
    EXPECT_EQ(formulas.value(4), QStringLiteral("Prm_ImporteEnLetras = 'Seis Mil Quinientos Pesos Con 00/100'"));
    EXPECT_EQ(formulas.value(12), QStringLiteral("TOTAL =  '0,00'"));

    // Without the setting the drawer's CUIT is left out.
    cfg(QStringLiteral("IncluirCuitLibrador"), QStringLiteral("NO"));
    ASSERT_TRUE(genera("00000011", QStringLiteral("1120100001")).ok);
    // value(1) yields an empty row when the list is too short, so a missing row fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(col(filas().value(1), 5), QStringLiteral("AB12"));
}

TEST_F(ReciboImpresion, ForeignCurrencyCashAndARateOfZero) {
    ASSERT_TRUE(genera("00000012").ok);
    const auto f = filas();
    // In the first row 35000 / 350 gives the quantity of 100 in column 13, next to the rate in
    // column 12.
    ASSERT_EQ(f.size(), 2);
    // An advance: values only, no applied document.
    EXPECT_EQ(columnas(f[0]), QStringLiteral("~|~|~|CAJA DOLARES|~|Cotiz: 350 Cant: 100|~|35000,00|~|   2|~|350|100"));
    // A rate of 0 leaves the quantity blank instead of dividing by it.
    EXPECT_EQ(columnas(f[1]), QStringLiteral("~|~|~|CAJA DOLARES|~|Cotiz: 0 Cant: |~|1000,00|~|   2|~|0|"));
    // The voucher header holds 36000, yet this figure is the sum of the applied documents, and the
    // advance has none.
    EXPECT_EQ(formulas.value(1), QStringLiteral("Prm_ImporteCpte = '0,00'"));
    EXPECT_EQ(formulas.value(5), QStringLiteral("Prm_ImporteMP = '36.000,00'"));
    // The SUSS retention comes from the voucher header when the entry has none.
    EXPECT_EQ(formulas.value(9), QStringLiteral("Prm_RetSUSS = '120,00'"));
    EXPECT_EQ(formulas.value(11), QStringLiteral("Prm_Concepto = 'Anticipo en dólares'"));
    // Cash of 35000 + 1000 plus the retention of 120, with no applied amount to take off.
    EXPECT_EQ(formulas.value(12), QStringLiteral("TOTAL =  '36.120,00'"));
}

TEST_F(ReciboImpresion, SecondListBlankLinesAndCopiesCarryEveryColumn) {
    // A credit note without amount and another receipt, applied under this receipt's print key.
    const QString aplica = QStringLiteral(
        "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
        "LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES (?, ?, '1120100001', 'FD', '000100000901A', '0001', "
        "'00000901', 'A', ?, 'CB', '000100000012X')");
    // The empty QVariant is stored as a Null amount. The credit note must still be listed, with
    // 0,00.
    sqlite(aplica, {QStringLiteral("NC"), QStringLiteral("000100000003A"), QVariant()});
    sqlite(aplica, {QStringLiteral("CB"), QStringLiteral("000100000009X"), 250});
    sqlite(aplica, {QStringLiteral("CB"), QStringLiteral("000100000012X"), 999}); // the receipt itself: never listed
    ASSERT_TRUE(genera("00000012", QString(), 2, 7).ok);
    const auto f = filas();
    // Two main rows (the three applications share one origin document), two applying vouchers, three
    // blank lines up to 7, and the copy.
    ASSERT_EQ(f.size(), 14);
    QList<Fila> primera, segunda;
    // filas returns the rows in ID order, so each list keeps the order of its copy and the two can
    // be compared row by row.
    for (const Fila& r : f) (campo(r, "TIPO") == QLatin1String("1") ? primera : segunda) << r;
    ASSERT_EQ(primera.size(), 7);
    ASSERT_EQ(segunda.size(), 7);
    EXPECT_EQ(col(primera[0], 2), QStringLiteral("FD-000100000901A"));
    // 250 + 999 = 1249: the receipt's own application is kept out of the second list but counts in
    // the origin document's sum, and the Null amount adds nothing.
    EXPECT_EQ(col(primera[0], 3), QStringLiteral("1249,00"));
    EXPECT_EQ(col(primera[0], 11), QStringLiteral("0"));
    EXPECT_EQ(columnas(primera[2]), QStringLiteral("~|~|~|NC|~|NC 000100000003A|~|0,00|~|   1|~|~|~"));
    EXPECT_EQ(columnas(primera[3]), QStringLiteral("~|~|~|CB|~|CB 000100000009X|~|250,00|~|   1|~|~|~"));
    for (int i = 4; i < 7; ++i) EXPECT_EQ(columnas(primera[i]), QStringLiteral("~|~|~|  |~|~|~|~|~|~|~|~|~")) << i;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(columnas(segunda[i]), columnas(primera[i])) << i;
    EXPECT_EQ(col(segunda[0], 13), QStringLiteral("100")); // the foreign-currency amount prints on the copy too
    // Cash of 36000 plus the 250 of the other receipt; the credit note adds 0.
    EXPECT_EQ(formulas.value(5), QStringLiteral("Prm_ImporteMP = '36.250,00'"));
}

TEST_F(ReciboImpresion, ARefusedStatementStopsTheBuildAndKeepsNothingOfIt) {
    // A row of another voucher under the same workstation key represents an earlier print. It must
    // still be there after the failed build.
    sqlite(QStringLiteral("INSERT INTO AUX_MV_CPTE (USUARIO, TC, IDCOMPROBANTE, COLUMNA1) VALUES ('PC-CAJA|ANA', 'FC', "
                          "'000100000001A', 'anterior')"));
    // Blank lines carry two spaces in COLUMNA4, so the trigger refuses the padding rows alone. The
    // receipt's two real rows precede them and have to be undone.
    sqlite(QStringLiteral("CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.COLUMNA4 = '  ' "
                          "BEGIN SELECT RAISE(ABORT, 'rechazada'); END"));
    // Five lines means three blank rows after the two real ones; without padding the trigger would
    // not fire.
    const auto r = genera("00000010", QString(), 1, 5);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.mensaje.contains(QStringLiteral("000100000010X"))) << r.mensaje.toStdString();
    const auto f = filas();
    ASSERT_EQ(f.size(), 1);
    EXPECT_EQ(col(f[0], 1), QStringLiteral("anterior"));
    EXPECT_EQ(formulas, QStringList{QStringLiteral("previa")});
}

TEST_F(ReciboImpresion, NothingToPrintWritesNothingAndKeepsTheFormulas) {
    // creaRecibos makes no receipt 99. That counts as success, and not even formulas with zero
    // amounts are added.
    ASSERT_TRUE(genera("00000099").ok);
    EXPECT_TRUE(filas().isEmpty());
    EXPECT_EQ(formulas, QStringList{QStringLiteral("previa")});
}

TEST_F(ReciboImpresion, RetentionAccountChecks) {
    // Each check returns the account itself when it is of that kind and an empty string otherwise,
    // so the fields hold expected return values, not flags.
    struct Caso {
        const char* cuenta;
        QString iva, gan, iibb, otra;
    };
    // An empty pair of braces gives a null QString, which Qt compares equal to an empty one, so
    // either form of "no match" passes.
    const QList<Caso> casos = {
        {"1150100001", QStringLiteral("1150100001"), {}, {}, {}},
        {"1150100002", {}, QStringLiteral("1150100002"), {}, {}},
        {"1150100003", {}, {}, QStringLiteral("1150100003"), {}},
        {"2130100002", {}, {}, {}, QStringLiteral("2130100002")},
        {"1110100001", {}, {}, {}, {}}, // cash
        {"", {}, {}, {}, {}},
        {"x' OR '1'='1", {}, {}, {}, {}}, // a quote stays a value
    };
    // Each account goes through all four checks, so one claimed by two kinds fails too.
    for (const Caso& c : casos) {
        const QString cuenta = QString::fromLatin1(c.cuenta);
        EXPECT_EQ(recibos::EsCuentaRetencionIVA(cuenta), c.iva) << c.cuenta;
        EXPECT_EQ(recibos::EsCuentaRetencionGanancias(cuenta), c.gan) << c.cuenta;
        EXPECT_EQ(recibos::EsCuentaRetencionIIBB(cuenta), c.iibb) << c.cuenta;
        EXPECT_EQ(recibos::EsCuentaRetencionOtra(cuenta), c.otra) << c.cuenta;
    }
}

TEST_F(ReciboImpresion, TemporaryFilesNeverShareAPath) {
    // Without a given name the file is named after the time, so the clock is fixed: 09:07:03 gives
    // 090703.
    base::Clock::setWorkstationNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    // Held in a variable because the call hands the dotted form back through it.
    QString ext = QStringLiteral("pdf");
    const QString a = recibos::ArchivoTemporal(QString(), ext);
    EXPECT_EQ(ext, QStringLiteral(".pdf"));
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("090703.pdf"));
    const QString privada = QDir(base::tempDir()).canonicalPath();
    // Canonical paths on both sides keep links in the temporary path from upsetting the
    // comparison. canonicalFilePath is empty for a missing path, so the folder must already exist,
    // while the next check expects the file itself not to.
    EXPECT_TRUE(QFileInfo(QFileInfo(a).path()).canonicalFilePath().startsWith(privada));
    EXPECT_FALSE(QFileInfo::exists(a));
    {
        // The block ends the life of the QFile, which closes it, so the file is on disk before the
        // next path is asked for.
        QFile f(a);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("primero");
    }
    // The same second, and the same visible name twice: other paths, the first file stays.
    const QString b = recibos::ArchivoTemporal(QString(), QStringLiteral(".pdf"));
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a));
    const QString c = recibos::ArchivoTemporal(QStringLiteral("Recibo 0001-10"), QStringLiteral("PDF"));
    const QString d = recibos::ArchivoTemporal(QStringLiteral("Recibo 0001-10"), QStringLiteral("PDF"));
    EXPECT_EQ(QFileInfo(c).fileName(), QStringLiteral("Recibo 0001-10.PDF"));
    EXPECT_NE(c, d);
    // A name never leads out of its folder.
    const QString e = recibos::ArchivoTemporal(QStringLiteral("../../etc/x"), QStringLiteral("txt"));
    EXPECT_EQ(QFileInfo(e).fileName(), QStringLiteral("x.txt"));
    EXPECT_TRUE(QFileInfo(QFileInfo(e).path()).canonicalFilePath().startsWith(privada));
}

TEST_F(ReciboImpresion, PaymentOrderSignsAndAdvance) {
    // These orders consist of one cash line each, with no header or applications inserted. The two
    // differ in amount and in the debit or credit side.
    const QString asiento =
        QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, [DEBE-HABER], MONEDA, "
                       "COTIZACION) VALUES ('PG', '0001', ?, 'X', '1110100001', ?, ?, '   1', 1)");
    sqlite(asiento, {QStringLiteral("00000050"), 800, QStringLiteral("D")});
    sqlite(asiento, {QStringLiteral("00000051"), 1000, QStringLiteral("H")});
    struct Caso {
        const char* numero;
        const char* importe;
        const char* anticipo;
    };
    for (const Caso& c :
         {Caso{"00000050", "-800,00", "Anticipo =  '0'"}, Caso{"00000051", "1000,00", "Anticipo =  '1.000,00'"}}) {
        // One entry ahead, as in genera, keeps the last formula at position 12. genera itself is
        // tied to type CB.
        QStringList f{QString()};
        int copias = 1, lineas = -1;
        ASSERT_TRUE(recibos::GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("PG"), QStringLiteral("0001"),
                                                               QString::fromLatin1(c.numero), QStringLiteral("X"), QString(),
                                                               f, copias, lineas)
                        .ok);
        // For PG a credit is money paid out and counts as positive, so the debit of 800 gives
        // -800,00, the reverse of the CB receipts. Reading row 0 on the second pass also relies on
        // the first order's rows having been replaced.
        EXPECT_EQ(col(filas().value(0), 8), QString::fromLatin1(c.importe)) << c.numero;
        // Anticipo stands where CB receipts have TOTAL. The negative sum gives '0' and the
        // positive one is shown in full.
        EXPECT_EQ(f.value(12), QString::fromLatin1(c.anticipo)) << c.numero;
    }
}

TEST_F(ReciboImpresion, OtherRetentionsGoToSussByTheirSetting) {
    // This receipt is a single entry line on the account that RetentionAccountChecks expects to be
    // of the "other" kind.
    sqlite(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, IMPORTE, [DEBE-HABER]) VALUES "
                          "('CB', '0001', '00000013', 'X', '2130100002', 300, 'D')"));
    for (const bool suss : {true, false}) {
        // The key ends in the account code, so the choice is made per account: "SU" sends the 300
        // to SUSS and an empty value leaves it with IVA.
        cfg(QStringLiteral("CTA_RET_OTRA_2130100002"), suss ? QStringLiteral("SU") : QString());
        ASSERT_TRUE(genera("00000013").ok);
        // Both formulas are checked on each pass, so an amount counted twice or in neither place
        // shows up.
        EXPECT_EQ(formulas.value(7), suss ? QStringLiteral("Prm_RetIVA = '0,00'") : QStringLiteral("Prm_RetIVA = '300,00'"));
        EXPECT_EQ(formulas.value(9),
                  suss ? QStringLiteral("Prm_RetSUSS = '300,00'") : QStringLiteral("Prm_RetSUSS = '0,00'"));
    }
}
