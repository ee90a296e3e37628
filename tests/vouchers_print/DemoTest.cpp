// The print data of the demo company's vouchers of each kind: every run complete, with the rows
// each kind carries.
#include "base/Paths.h"
#include "support/AbreEmbebida.h"
#include "base/Variant.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "support/TestSupport.h"
#include "tools/demodb/DemoGenerator.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "platform/inhouse/report/PreviewWindow.h"
#include "vouchers/printing/ImpresionComprobantes.h"
#include "vouchers/printing/ImprimirComprobante.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Generates the demo company anew for each test in a temporary folder, so a test may change its
// rows and settings without touching the next one. Tests pick their vouchers with primero and
// build the print rows with imprime.
class DemoImpresionTest : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // The previous data folder is kept so that TearDown can put it back. The folder is
        // switched, and the session, databases and configuration are reset, before the company is
        // generated and opened, so nothing from an earlier test stays in use.
        anterior = base::dataDir();
        base::setDataDirForTests(dir.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        demodb::Options o;
        o.outDir = dir.path();
        o.name = QStringLiteral("DEMO");
        o.tasks = 300;
        // The seed and the date are pinned instead of being taken from the clock, so the run does
        // not depend on the day it is made.
        o.seed = 7;
        o.today = QDate(2026, 3, 5);
        demodb::Generate(o);
        ASSERT_TRUE(testsupport::abreEmbebida(QStringLiteral("DEMO"), QStringLiteral("ADMIN"), true));
        data::configuracion().gCantidadDecimales = QStringLiteral("2");
        // These two names form the user PC-DEMO|demo by which imprime looks up its rows; changing
        // them here means changing that query too.
        inhouse::EstacionTrabajo::setNombresParaPruebas(QStringLiteral("PC-DEMO"), QStringLiteral("demo"));
    }
    void TearDown() override {
        inhouse::EstacionTrabajo::setNombresParaPruebas(QString(), QString());
        // The databases are closed while the data folder still points at the temporary one. The
        // folder itself goes later, when the fixture object is destroyed.
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        base::setDataDirForTests(anterior);
        ScriptedDialogsFixture::TearDown();
    }
    QString primero(const QString& sql) {
        auto rs = data::gBaseDatos().gCnn->Execute(sql);
        // No row gives an empty string, which is why callers check the answer before using it as a
        // voucher id. Only the first column of the first row is read, so the ORDER BY of the query
        // decides which voucher is chosen, and counts come back as text such as "0".
        return rs->Eof() ? QString() : rs->Fields().Item(0).Value().toString();
    }
    // Prints one voucher and answers the types of its rows.
    QStringList imprime(const QString& tc, const QString& id) {
        // This only builds the auxiliary rows; no report is drawn here. The type is copied because
        // tc is const, and the 13-character id is cut into branch, number and letter:
        // 000100000012A gives 0001, 00000012 and A.
        QString t = tc;
        const auto r =
            impresion::GeneraAuxiliarComprobantes(t, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 3);
        // These checks are EXPECT and not ASSERT because a fatal assertion can only be used in a
        // function that returns void. A failed run therefore still goes on to read its rows.
        EXPECT_TRUE(r.completo()) << tc.toStdString() << " " << id.toStdString() << ": " << r.mensaje.toStdString();
        EXPECT_EQ(r.comprobantes, 1) << tc.toStdString() << " " << id.toStdString();
        QStringList tipos;
        auto rs = data::gBaseDatos().gCnn->Execute(
            QStringLiteral("SELECT TIPO, IMPORTEENLETRAS, ENCABEZADO FROM AUX_MV_CPTE WHERE USUARIO = 'PC-DEMO|demo' "
                           "ORDER BY ID"));
        for (; !rs->Eof(); rs->MoveNext()) {
            // Every row must carry a type, an amount in words that begins with a space, and a
            // heading, whatever the kind of voucher.
            const QVariant tipo = rs->Fields()(QStringLiteral("TIPO")).Value();
            EXPECT_FALSE(base::IsNullOrEmpty(tipo));
            EXPECT_TRUE(rs->Fields()(QStringLiteral("IMPORTEENLETRAS")).Value().toString().startsWith(QLatin1Char(' ')));
            EXPECT_FALSE(rs->Fields()(QStringLiteral("ENCABEZADO")).Value().toString().isEmpty());
            tipos << tipo.toString();
        }
        return tipos;
    }
    QTemporaryDir dir;
    QString anterior;
};

TEST_F(DemoImpresionTest, ComprobantesDeCadaClase) {
    // The order must have task lines, since the test then expects a TA row among those generated.
    const QString ot = primero(QStringLiteral(
        "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'OT' AND V.IDCOMPROBANTE <> '999000000000X' AND EXISTS "
        "(SELECT 1 FROM V_MV_CPTETAREAS T WHERE T.TC = V.TC AND T.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID"));
    ASSERT_FALSE(ot.isEmpty());
    EXPECT_TRUE(imprime(QStringLiteral("OT"), ot).contains(QStringLiteral("TA")));

    // Both letters are tried, each with the first invoice that has lines of its own; the letter is
    // added to the messages to tell which one failed.
    for (const char* letra : {"A", "B"}) {
        const QString fc = primero(
            QStringLiteral(
                "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'FC' AND V.LETRA = '%1' AND EXISTS "
                "(SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID")
                .arg(QLatin1String(letra)));
        ASSERT_FALSE(fc.isEmpty()) << letra;
        EXPECT_TRUE(imprime(QStringLiteral("FC"), fc).contains(QStringLiteral("IN"))) << letra;
    }

    const QString np = primero(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'NP' ORDER BY ID"));
    ASSERT_FALSE(np.isEmpty());
    EXPECT_TRUE(imprime(QStringLiteral("NP"), np).contains(QStringLiteral("IN")));

    // a delivery note of an order note with a lot of an import dispatch
    data::gBaseDatos().EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'RETAIL'"));
    // The conditions select a note that comes from an order note and has a line whose lot appears
    // in stk_despachos; the row types checked below depend on such a voucher being found.
    const QString rm =
        primero(QStringLiteral("SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'RM' AND V.TCORIGEN = 'NP' AND EXISTS "
                               "(SELECT 1 FROM V_MV_CPTEINSUMOS I INNER JOIN stk_despachos D ON D.NroLote = I.NRO_LOTE "
                               "WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID"));
    ASSERT_FALSE(rm.isEmpty());
    const QStringList tipos = imprime(QStringLiteral("RM"), rm);
    EXPECT_TRUE(tipos.contains(QStringLiteral("IN")));
    EXPECT_TRUE(tipos.contains(QStringLiteral("XX")));
    EXPECT_TRUE(tipos.contains(QStringLiteral("OC"))); // the freight of the delivery
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// Every demo invoice bills its lines: the work of its order and the supplies the order used, the
// lines' totals adding up to the invoice's net.
TEST_F(DemoImpresionTest, CadaFacturaTieneLineasQueSumanSuNeto) {
    // The LEFT JOIN keeps an invoice that has no lines: it comes out with COUNT(I.ID) = 0 and
    // fails the check below, where an inner join would drop it unnoticed. IDCOMPLEMENTO is part of
    // the join so that lines of another complement are not added to the sum.
    auto rs = data::gBaseDatos().gCnn->Execute(QStringLiteral(
        "SELECT V.IDCOMPROBANTE, V.NETOGRAVADO, V.IMPORTE, COUNT(I.ID) AS LINEAS, SUM(I.TOTAL) AS NETO FROM V_MV_CPTE V "
        "LEFT JOIN V_MV_CPTEINSUMOS I ON I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE AND I.IDCOMPLEMENTO = "
        "V.IDCOMPLEMENTO WHERE V.TC = 'FC' GROUP BY V.IDCOMPROBANTE, V.NETOGRAVADO, V.IMPORTE"));
    int facturas = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++facturas) {
        const std::string id = rs->Fields()(QStringLiteral("IDCOMPROBANTE")).Value().toString().toStdString();
        const double neto = rs->Fields()(QStringLiteral("NETOGRAVADO")).Value().toDouble();
        EXPECT_GE(rs->Fields()(QStringLiteral("LINEAS")).Value().toInt(), 1) << id;
        EXPECT_NEAR(rs->Fields()(QStringLiteral("NETO")).Value().toDouble(), neto, 0.005) << id;
        // The total is the net plus 21 percent: a net of 1000 must give 1210. The margin of 0.005
        // takes in the rounding of floating-point sums but not a difference of one cent.
        EXPECT_NEAR(rs->Fields()(QStringLiteral("IMPORTE")).Value().toDouble(), neto * 1.21, 0.005) << id;
    }
    // With no invoices the loop would check nothing and the test would pass, so at least one is
    // required.
    EXPECT_GT(facturas, 0);
    // The supplies of the billed orders, each on its invoice with its quantity; and some invoice bills one.
    EXPECT_EQ(primero(QStringLiteral(
                  "SELECT COUNT(*) FROM V_MV_CPTE F INNER JOIN V_MV_CPTEINSUMOS O ON O.TC = 'OT' AND O.IDCOMPROBANTE = "
                  "F.COMPROBANTEORIGEN WHERE F.TC = 'FC' AND NOT EXISTS (SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE I.TC = "
                  "'FC' AND I.IDCOMPROBANTE = F.IDCOMPROBANTE AND I.IDARTICULO = O.IDARTICULO AND I.CANTIDAD = O.CANTIDAD)")),
              QStringLiteral("0"));
    // The zero above would also come out if no order had supplies, so at least one invoice line
    // must name an article.
    EXPECT_NE(primero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDARTICULO <> ''")),
              QStringLiteral("0"));
}

// ---------------------------------------------------------------- printed through the layouts

QString ejecuta(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.start(programa, argumentos);
    // A program that cannot be started, or that takes more than 60 seconds, gives an empty string,
    // so the caller's check on the text fails instead of the test hanging.
    if (!p.waitForFinished(60000)) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every print of the run written as a PDF file of its own, with the printer it went to.
struct Impresiones {
    QTemporaryDir dir;
    // The two lists run in parallel: entry i of impresoras is the printer of the PDF at entry i of
    // pdfs. The files live in dir and are deleted along with this object.
    QStringList pdfs, impresoras;
    void instala() {
        // The handler keeps a pointer to this object, which must therefore outlive its use by the
        // report engine.
        inhouse::impresionReportes().setPrinterHandler(
            [this](const inhouse::report::ReportDocument& d, const inhouse::report::PrinterSettings& s) {
                // The number comes from the length of the list, so after the list is cleared the
                // next print is impreso1.pdf again and replaces the earlier file. Texts must be
                // read before the next voucher is printed.
                const QString pdf = dir.filePath(QStringLiteral("impreso%1.pdf").arg(pdfs.size() + 1));
                QString error;
                // On failure the lambda returns here and adds nothing to the lists, so the counts
                // checked by the tests come out short as well.
                ASSERT_TRUE(inhouse::report::writePdf(d, pdf, &error)) << error.toStdString();
                pdfs << pdf;
                impresoras << s.printerName;
            });
    }
    QString texto(int i) const {
        // The final "-" sends the text to standard output, where ejecuta collects it, and -layout
        // keeps the arrangement of the page. An index out of range gives an empty file name
        // through value(), not a crash.
        return ejecuta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfs.value(i), QStringLiteral("-")});
    }
};

// The report engine set up on the demo company, every print going to a PDF of its own with the
// AFIP QR; the engine and the QR generator left as they were at the end.
struct ImpresionEnPdf {
    Impresiones impresiones;
    ImpresionEnPdf() {
        auto& rep = inhouse::impresionReportes();
        // The engine is shared by the whole process, so it is reset before being given this test's
        // connection, path and handler. The connection is that of the open demo company, so this
        // object has to be created after SetUp.
        rep.reset();
        rep.setConexion(data::gBaseDatos().Conexion());
        rep.setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/"));
        impresiones.instala();
        data::sesion().gSeccionEstacion = QStringLiteral("PC-DEMO|DEMO");
        impresion::setGeneradorQR(&impresion::GeneraQRAfip);
    }
    ~ImpresionEnPdf() {
        impresion::setGeneradorQR(nullptr);
        // The body of a destructor runs before its members are destroyed, so the engine is reset
        // while the object its handler points to still exists.
        inhouse::impresionReportes().reset();
    }
};

// A demo invoice reprinted on screen shows its lines, and the customer's VAT condition by its name.
TEST_F(DemoImpresionTest, FacturaEnPantallaConSusLineasYLaCondicionDeIvaDelClientePorNombre) {
    auto& rep = inhouse::impresionReportes();
    rep.reset();
    rep.setConexion(data::gBaseDatos().Conexion());
    rep.setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/"));
    std::shared_ptr<const inhouse::report::ReportDocument> vista;
    // The document is held through a shared pointer, so it can be examined after
    // ImprimirComprobante has returned.
    rep.setPreviewHandler([&](std::shared_ptr<const inhouse::report::ReportDocument> d) { vista = std::move(d); });
    data::sesion().gSeccionEstacion = QStringLiteral("PC-DEMO|DEMO");
    // Being a destructor, the reset also runs when an ASSERT leaves the test early. It is declared
    // after vista and so runs before vista is destroyed, while the handler's reference to it is
    // still valid.
    struct Reset {
        ~Reset() { inhouse::impresionReportes().reset(); }
    } reset;
    // A letter-B invoice that bills supplies: its customer's condition is not the company's own.
    const QString fc = primero(QStringLiteral(
        "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'FC' AND V.LETRA = 'B' AND EXISTS (SELECT 1 FROM "
        "V_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE AND I.IDARTICULO <> '') ORDER BY V.ID"));
    ASSERT_FALSE(fc.isEmpty());
    const QString condicion = primero(QStringLiteral("SELECT C.DESCRIPCION FROM V_MV_CPTE V INNER JOIN TA_CONDIVA C ON "
                                                     "C.CODIGO = V.CONDICIONIVA WHERE V.TC = 'FC' AND V.IDCOMPROBANTE = '") +
                                      fc + QStringLiteral("'"));
    ASSERT_FALSE(condicion.isEmpty());
    // Were the two names equal, finding the text on the page would not show whose condition had
    // been printed.
    ASSERT_NE(condicion, QStringLiteral("RESPONSABLE INSCRIPTO"));

    // The auxiliary rows are generated first, and the printing call then follows for the same
    // voucher.
    imprime(QStringLiteral("FC"), fc);
    QStringList orden{QString()}, extra{QString()};
    QString seleccion;
    // The destination is the screen, so the document is expected at the preview handler set above.
    int destino = rep.DestinoPantalla();
    bool contable = false;
    impresion::ImprimirComprobante(QStringLiteral("FC"), fc, QStringLiteral("0"), QStringLiteral("FC"), orden, seleccion,
                                   extra, destino, false, QString(), QString(), contable, false);
    // vista stays null if no preview was delivered, and the lines below would then dereference it.
    ASSERT_TRUE(vista);
    QStringList textos;
    for (int p = 0; p < vista->pageCount(); ++p) textos << vista->pageTexts(p);
    // contains on a string list compares whole entries, so the condition must stand as a text of
    // its own on some page, not merely inside a longer one. The line descriptions below are held
    // to the same rule.
    EXPECT_TRUE(textos.contains(condicion)) << textos.join(QLatin1Char('|')).toStdString();
    auto rs = data::gBaseDatos().gCnn->Execute(
        QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTEINSUMOS WHERE TC = 'FC' AND IDCOMPROBANTE = ? ORDER BY ID"), {fc});
    int lineas = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++lineas) {
        const QString descripcion = rs->Fields()(QStringLiteral("DESCRIPCION")).Value().toString().trimmed();
        EXPECT_TRUE(textos.contains(descripcion)) << descripcion.toStdString();
    }
    EXPECT_GE(lineas, 2); // the work and a supply

    // Runs only when the variable names a folder: the preview is then saved there as a picture. No
    // check depends on it.
    if (const QString dir = qEnvironmentVariable("AGENDA_CAPTURA_DIR"); !dir.isEmpty()) {
        inhouse::report::PreviewWindow w(vista);
        w.resize(1280, 800);
        w.show();
        QApplication::processEvents();
        w.grab().save(dir + QStringLiteral("/factura-demo-en-pantalla.png"));
    }
}

TEST_F(DemoImpresionTest, ComprobantesImpresosEnPdfConCopiasFormulasPieYQR) {
    ImpresionEnPdf enPdf;
    Impresiones& impresiones = enPdf.impresiones;
    auto& rep = inhouse::impresionReportes();
    auto& db = data::gBaseDatos();
    const QString empresa = primero(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'NOMBRE'"));
    // Clears both lists, generates the rows and prints, so that the counts and indexes read
    // afterwards belong to this voucher alone. The option variables are made anew on each call,
    // and nothing is carried from one voucher to the next.
    const auto imprimeEnPdf = [&](const QString& tc, const QString& id) {
        impresiones.pdfs.clear();
        impresiones.impresoras.clear();
        imprime(tc, id);
        QStringList orden{QString()}, extra{QString()};
        QString seleccion;
        int destino = rep.DestinoImpresora();
        bool contable = false;
        impresion::ImprimirComprobante(tc, id, QStringLiteral("0"), tc, orden, seleccion, extra, destino, false, QString(),
                                       QString(), contable, false);
    };

    // A work order in three copies.
    db.EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET CANTCOPIAS = 3 WHERE TC = 'OT'"));
    const QString ot = primero(QStringLiteral(
        "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'OT' AND V.IDCOMPROBANTE <> '999000000000X' AND EXISTS "
        "(SELECT 1 FROM V_MV_CPTETAREAS T WHERE T.TC = V.TC AND T.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID"));
    imprimeEnPdf(QStringLiteral("OT"), ot);
    // Each copy arrives as a separate print, so CANTCOPIAS = 3 gives three PDFs. The loop then
    // pairs them by position with the legends: the first is ORIGINAL and the third TRIPLICADO.
    ASSERT_EQ(impresiones.pdfs.size(), 3);
    const char* leyendas[] = {"ORIGINAL", "DUPLICADO", "TRIPLICADO"};
    for (int i = 0; i < 3; ++i) {
        const QString t = impresiones.texto(i);
        EXPECT_TRUE(t.contains(QString::fromLatin1(leyendas[i]))) << t.toStdString();
        EXPECT_TRUE(t.contains(empresa)) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("Teléfono: (011) 4941-2288"))) << i;
        EXPECT_TRUE(t.contains(QStringLiteral("ORDEN DE TRABAJO"))) << i;
    }
    // The order's technician by name, not by code.
    const QString tecnico = primero(
        QStringLiteral("SELECT T.NOMBRE FROM V_MV_CPTE V INNER JOIN V_TA_TECNICOS T ON T.IDTECNICO = V.IDTECNICO "
                       "WHERE V.TC = 'OT' AND V.IDCOMPROBANTE = '") +
        ot + QStringLiteral("'"));
    // With an empty name the pattern below would match the label alone and prove nothing.
    ASSERT_FALSE(tecnico.trimmed().isEmpty());
    // The gap after the label depends on the layout, hence \s+, and the name is escaped so that a
    // dot or a parenthesis in it is taken literally.
    EXPECT_TRUE(impresiones.texto(0).contains(QRegularExpression(QStringLiteral("Técnico:\\s+") +
                                                                 QRegularExpression::escape(tecnico.trimmed()))))
        << impresiones.texto(0).toStdString();
    EXPECT_EQ(impresiones.impresoras.value(0), QStringLiteral("HP LaserJet Pro M404dn"));

    // An electronic invoice paid at the counter: its agency form, the payment footer and the QR.
    const QString fc = primero(
        QStringLiteral("SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V INNER JOIN V_MV_CPTE_ELECTRONICOS E ON E.TC = V.TC AND "
                       "E.IDCOMPROBANTE = V.IDCOMPROBANTE WHERE V.TC = 'FC' AND V.LETRA = 'A' ORDER BY V.ID"));
    ASSERT_FALSE(fc.isEmpty());
    // Links a CBCT voucher to the invoice as its payment. Its key, 0001, 99999999 and X, must be
    // the same as in the accounting entries inserted next, as it is what ties the two together.
    db.EjecutaConsultaSQL(
        QStringLiteral(
            "INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, "
            "NUMERO_ORIGEN, LETRA_ORIGEN) VALUES ('CBCT', '000199999999X', '0001', '99999999', 'X', 'FC', ?, ?, ?)"),
        {fc.left(4), fc.mid(4, 8), fc.right(1)});
    // Two debit lines, 1500 and 250.5, on different accounts: the footer has to name both accounts
    // and show each amount.
    db.EjecutaConsultaSQL(
        QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, SECUENCIA, CUENTA, IMPORTE, [DEBE-HABER]) "
                       "VALUES ('CBCT', '0001', '99999999', 'X', 1, '1110100001', 1500, 'D'), "
                       "('CBCT', '0001', '99999999', 'X', 2, '1110200001', 250.5, 'D')"));
    // Electronic vouchers have a copy count of their own, so the FC is set here and not in
    // TA_CONFIG_IMP_CPTE as the order was.
    db.EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '2' WHERE CLAVE = 'COPIAS_EFACTURA'"));
    imprimeEnPdf(QStringLiteral("FC"), fc);
    ASSERT_EQ(impresiones.pdfs.size(), 2); // the copies of electronic vouchers
    const QString t = impresiones.texto(0);
    EXPECT_TRUE(t.contains(QStringLiteral("ORIGINAL")));
    EXPECT_TRUE(impresiones.texto(1).contains(QStringLiteral("DUPLICADO")));
    // The plus sign is a quantifier on the space before it, not a printed character: one or more
    // spaces may separate 1500 from VALORES. The 250.5 stored above is expected with a decimal
    // comma.
    EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("Su pago: CAJA CENTRAL 1500 +VALORES EN CARTERA 250,5"))))
        << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Ingresos Brutos: 901-458236-0")));
    EXPECT_TRUE(t.contains(QStringLiteral("CAE Nº:")));

    // The QR code read back from the printed page.
    const QString png = impresiones.dir.filePath(QStringLiteral("pagina"));
    // With -singlefile only one page is drawn and the file is named without a page number, so the
    // result is pagina.png; that is why .png is added for zbarimg. Its --raw option leaves out the
    // symbol type before the text.
    ejecuta(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), impresiones.pdfs.value(0), png});
    const QString leido =
        ejecuta(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png + QStringLiteral(".png")})
            .trimmed();
    ASSERT_TRUE(leido.startsWith(QStringLiteral("https://www.afip.gob.ar/fe/qr/?p="))) << leido.toStdString();
    const QUrl url(leido);
    // The p parameter holds the invoice data as JSON in base64. If either decoding failed, the
    // object would be empty and its fields would read as 0 or empty text, failing the comparisons
    // below.
    const QJsonObject j =
        QJsonDocument::fromJson(QByteArray::fromBase64(QUrlQuery(url).queryItemValue(QStringLiteral("p")).toLatin1()))
            .object();
    auto rs = db.gCnn->Execute(QStringLiteral("SELECT V.FECHA, V.IMPORTE, V.DOCUMENTONUMERO, E.CAE FROM V_MV_CPTE V "
                                              "INNER JOIN V_MV_CPTE_ELECTRONICOS E ON E.TC = V.TC AND E.IDCOMPROBANTE = "
                                              "V.IDCOMPROBANTE WHERE V.TC = 'FC' AND V.IDCOMPROBANTE = ?"),
                               {fc});
    ASSERT_FALSE(rs->Eof());
    // The separators are removed so that the number can be compared: 12-34567890-1 becomes
    // 12345678901.
    const QString cuit = primero(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = 'CUIT'"))
                             .remove(QRegularExpression(QStringLiteral("[-/ ]")));
    EXPECT_EQ(j.value("ver").toInt(), 1);
    EXPECT_EQ(j.value("fecha").toString(), rs->Fields()(QStringLiteral("FECHA")).Value().toDate().toString(Qt::ISODate));
    // An 11-digit number does not fit in a 32-bit int, so it is read as a double, which holds
    // whole numbers exactly up to 2^53, and then converted to 64 bits. The other long numbers are
    // read the same way.
    EXPECT_EQ(qint64(j.value("cuit").toDouble()), cuit.toLongLong());
    // Converting to int drops the leading zeros: branch 0001 is compared as 1 and number 00000012
    // as 12.
    EXPECT_EQ(j.value("ptoVta").toInt(), fc.left(4).toInt());
    EXPECT_EQ(j.value("tipoCmp").toInt(), 1);
    EXPECT_EQ(j.value("nroCmp").toInt(), fc.mid(4, 8).toInt());
    EXPECT_NEAR(j.value("importe").toDouble(), rs->Fields()(QStringLiteral("IMPORTE")).Value().toDouble(), 0.005);
    EXPECT_EQ(j.value("moneda").toString(), QStringLiteral("PES"));
    EXPECT_EQ(j.value("ctz").toDouble(), 1);
    EXPECT_EQ(j.value("tipoDocRec").toInt(), 80);
    EXPECT_EQ(qint64(j.value("nroDocRec").toDouble()), rs->Fields()(QStringLiteral("DOCUMENTONUMERO"))
                                                           .Value()
                                                           .toString()
                                                           .remove(QRegularExpression(QStringLiteral("[-/ ]")))
                                                           .toLongLong());
    EXPECT_EQ(j.value("tipoCodAut").toString(), QStringLiteral("E"));
    EXPECT_EQ(qint64(j.value("codAut").toDouble()), rs->Fields()(QStringLiteral("CAE")).Value().toString().toLongLong());

    // An order note and a delivery note.
    const QString np = primero(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'NP' ORDER BY ID"));
    // The test sets no copy count for NP or RM, unlike the OT and FC above; the 1 and 3 expected
    // come from settings it leaves alone.
    imprimeEnPdf(QStringLiteral("NP"), np);
    ASSERT_EQ(impresiones.pdfs.size(), 1);
    EXPECT_TRUE(impresiones.texto(0).contains(QStringLiteral("NOTA DE PEDIDO")));
    const QString rm = primero(QStringLiteral("SELECT IDCOMPROBANTE FROM V_MV_CPTE WHERE TC = 'RM' ORDER BY ID"));
    imprimeEnPdf(QStringLiteral("RM"), rm);
    ASSERT_EQ(impresiones.pdfs.size(), 3);
    EXPECT_TRUE(impresiones.texto(2).contains(QStringLiteral("TRIPLICADO")));
    EXPECT_EQ(impresiones.impresoras.value(0), QStringLiteral("Epson LX-350"));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// Another program of the suite stored the order's type right-aligned ("  OT") in the order and its
// lines: the order prints the same as with the program's own form, its tasks and totals included.
TEST_F(DemoImpresionTest, OrdenGuardadaConElTipoAlineadoADerechaSeImprimeIgual) {
    ImpresionEnPdf enPdf;
    Impresiones& impresiones = enPdf.impresiones;
    auto& rep = inhouse::impresionReportes();
    auto& db = data::gBaseDatos();
    // A single copy, so that the whole text of an order is in one PDF and the two prints can be
    // compared directly.
    db.EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET CANTCOPIAS = 1 WHERE TC = 'OT'"));
    // The order must have both tasks and supplies, since the lines of both tables are rewritten
    // below.
    const QString ot = primero(QStringLiteral(
        "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'OT' AND V.IDCOMPROBANTE <> '999000000000X' AND EXISTS "
        "(SELECT 1 FROM V_MV_CPTETAREAS T WHERE T.TC = V.TC AND T.IDCOMPROBANTE = V.IDCOMPROBANTE) AND EXISTS "
        "(SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE) ORDER BY V.ID"));
    ASSERT_FALSE(ot.isEmpty());
    // The printed text without the footer's time of printing.
    const auto imprimeOrden = [&] {
        impresiones.pdfs.clear();
        imprime(QStringLiteral("OT"), ot);
        QStringList orden{QString()}, extra{QString()};
        QString seleccion;
        int destino = rep.DestinoImpresora();
        bool contable = false;
        impresion::ImprimirComprobante(QStringLiteral("OT"), ot, QStringLiteral("0"), QStringLiteral("OT"), orden, seleccion,
                                       extra, destino, false, QString(), QString(), contable, false);
        EXPECT_EQ(impresiones.pdfs.size(), 1);
        // Cuts from " - impresa el " to the end of that line, because the time changes between the
        // two prints. The pattern stops at the line break, so the following lines are still
        // compared.
        return impresiones.texto(0).remove(QRegularExpression(QStringLiteral(" - impresa el [^\n]*")));
    };
    const QString propia = imprimeOrden();
    const QString tarea = primero(
        QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTETAREAS WHERE TC = 'OT' AND IDCOMPROBANTE = '") + ot +
        QStringLiteral("' ORDER BY ID"));
    // Shows that the reference print does contain the tasks; otherwise two prints both lacking
    // them would be equal. Only the first 20 characters are looked for, so a long description need
    // not appear in one piece.
    ASSERT_TRUE(propia.contains(tarea.trimmed().left(20))) << propia.toStdString();

    // The type is changed in the header and in both line tables, for this order only, so the lines
    // still carry the same key as their order.
    for (const char* tabla : {"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_CPTEINSUMOS"})
        db.EjecutaConsultaSQL(QStringLiteral("UPDATE %1 SET TC = '  OT' WHERE TC = 'OT' AND IDCOMPROBANTE = ?")
                                  .arg(QLatin1String(tabla)),
                              {ot});
    // If the update had touched no row, the second print would only repeat the first, so the
    // change is confirmed before comparing.
    ASSERT_EQ(primero(QStringLiteral("SELECT COUNT(*) FROM V_MV_CPTE WHERE TC = '  OT' AND IDCOMPROBANTE = '") + ot +
                      QStringLiteral("'")),
              QStringLiteral("1"));
    EXPECT_EQ(imprimeOrden().toStdString(), propia.toStdString());
    EXPECT_TRUE(dlg->questions().isEmpty());
}

} // namespace

namespace {

// A demo order without supplies or other concepts gets a line saved from the task panel (its
// amount without VAT alone) besides its generated ones, and the amounts a save computes from its
// lines. Printed, the services subtotal is the order's total: every task line counts on the one
// basis the order's amounts use.
TEST_F(DemoImpresionTest, LaOrdenImpresaSumaSusLineasEnUnaSolaBase) {
    ImpresionEnPdf enPdf;
    Impresiones& impresiones = enPdf.impresiones;
    auto& db = data::gBaseDatos();
    db.EjecutaConsultaSQL(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET CANTCOPIAS = 1 WHERE TC = 'OT'"));
    // An order without supplies or OC concepts has services as its only component, which is what
    // allows the subtotal to be compared with the total.
    const QString ot = primero(QStringLiteral(
        "SELECT V.IDCOMPROBANTE FROM V_MV_CPTE V WHERE V.TC = 'OT' AND V.IDCOMPROBANTE <> '999000000000X' AND EXISTS "
        "(SELECT 1 FROM V_MV_CPTETAREAS T WHERE T.TC = V.TC AND T.IDCOMPROBANTE = V.IDCOMPROBANTE AND T.TOTAL > 0) AND "
        "NOT EXISTS (SELECT 1 FROM V_MV_CPTEINSUMOS I WHERE I.TC = V.TC AND I.IDCOMPROBANTE = V.IDCOMPROBANTE) AND NOT "
        "EXISTS (SELECT 1 FROM V_MV_CPTE_OBSERV O WHERE O.TC = V.TC AND O.IDCOMPROBANTE = V.IDCOMPROBANTE AND "
        "O.TIPO_OBS = 'OC') ORDER BY V.ID"));
    ASSERT_FALSE(ot.isEmpty());
    // The new line gives only its amount without VAT, 15000, and leaves TOTAL unset, unlike the
    // generated lines, which were chosen with a TOTAL above zero.
    db.EjecutaConsultaSQL(
        QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, "
                       "DESCRIPCION, HORAS, VALORHORA_S_IVA) VALUES ('OT', ?, 0, 90, '   3', "
                       "'CARGA DE GAS REFRIGERANTE R410A', 90, 15000)"),
        {ot});
    // Sums the amounts without VAT of the order's lines, the new one included, without multiplying
    // by hours. The id is bound twice, once for the subquery and once for the row to update.
    db.EjecutaConsultaSQL(
        QStringLiteral("UPDATE V_MV_CPTE SET IMPORTESERVICIOS = (SELECT SUM(VALORHORA_S_IVA) FROM V_MV_CPTETAREAS T WHERE "
                       "T.TC = 'OT' AND T.IDCOMPROBANTE = ?), IMPORTEINSUMOS = 0, IMPORTEOTROSCONCEPTOS = 0 WHERE TC = "
                       "'OT' AND IDCOMPROBANTE = ?"),
        {ot, ot});
    // This has to be a second statement: within one UPDATE the right-hand sides read the old
    // column values, so IMPORTE would be worked out from the previous services amount. At a rate
    // of 21, services of 1000 give 210 of VAT and a total of 1210.
    db.EjecutaConsultaSQL(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTE_S_IVA = IMPORTESERVICIOS, IMPORTEIVA = "
                                         "IMPORTESERVICIOS * ALICIVA / 100.0, IMPORTE = IMPORTESERVICIOS + "
                                         "IMPORTESERVICIOS * ALICIVA / 100.0 WHERE TC = 'OT' AND IDCOMPROBANTE = ?"),
                          {ot});
    // Generated after the updates, so that the print rows come from the new line and amounts.
    imprime(QStringLiteral("OT"), ot);
    QStringList orden{QString()}, extra{QString()};
    QString seleccion;
    int destino = inhouse::impresionReportes().DestinoImpresora();
    bool contable = false;
    impresion::ImprimirComprobante(QStringLiteral("OT"), ot, QStringLiteral("0"), QStringLiteral("OT"), orden, seleccion,
                                   extra, destino, false, QString(), QString(), contable, false);
    ASSERT_EQ(impresiones.pdfs.size(), 1);
    const QString t = impresiones.texto(0);
    // The amount is captured in its printed form, with dots for thousands and a comma before two
    // decimals, as in 18.150,00.
    const auto servicios = QRegularExpression(QStringLiteral("Servicios:\\s+([\\d.]+,\\d\\d)")).match(t);
    const auto total = QRegularExpression(QStringLiteral("TOTAL \\$\\s+([\\d.]+,\\d\\d)")).match(t);
    // Without a match both captures would be empty and so equal, and the comparison below would
    // pass on a page with no amounts.
    ASSERT_TRUE(servicios.hasMatch() && total.hasMatch()) << t.toStdString();
    EXPECT_EQ(servicios.captured(1), total.captured(1)) << t.toStdString();
    // The line saved without VAT must be printed with it: 15000 plus 21 percent is 18150.
    EXPECT_TRUE(t.contains(QStringLiteral("18.150,00"))) << t.toStdString();
}

} // namespace
