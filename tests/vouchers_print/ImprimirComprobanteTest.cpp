// The output side of voucher printing: report file choice, printer settings, selection formulas,
// copies and destinations, selective printing of order notes, payment means, mail recipients and
// the electronic-invoice QR data.
#include "ImpresionFixture.h"

#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/inhouse/report/Export.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "vouchers/printing/ImprimirComprobante.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace impresiontest;

namespace {

// The macro must expand to a quoted string, since it is joined to "/" as adjacent literals. The
// slash at the end lets the tests append a file name directly.
const QString kFuente = QStringLiteral(AGENDA_SOURCE_DIR "/");

// One captured output job. Printer and port stay empty when it went to the screen.
struct Impreso {
    QString impresora, puerto;
    QStringList textos; // every text of every page
};

// Runs the real printing code but catches its output: the shared report component gets handlers
// that store the texts of each document in memory, so a test can check what would be shown or
// printed, and where.
class DespachoTest : public ImpresionFixture {
protected:
    void SetUp() override {
        ImpresionFixture::SetUp();
        auto& rep = inhouse::impresionReportes();
        rep.reset();
        // Needs the base SetUp to have run, because that is where the company database behind this
        // connection is opened.
        rep.setConexion(data::gBaseDatos().Conexion());
        // The source tree stands for the program folder: its "reports" folder holds the layouts.
        rep.setPathSistema(kFuente);
        rep.setPreviewHandler([this](std::shared_ptr<const inhouse::report::ReportDocument> d) {
            pantalla << Impreso{QString(), QString(), textos(*d)};
        });
        rep.setPrinterHandler([this](const inhouse::report::ReportDocument& d, const inhouse::report::PrinterSettings& s) {
            // A printer named "Falla" stands for a device error. It throws before the job is
            // recorded, so a failed job leaves no entry in impresos.
            if (s.printerName == QLatin1String("Falla")) throw base::VbError(482, QStringLiteral("Error de impresora"));
            // The port is read from the component at the moment of printing, so the entry shows
            // which port was in force for this very job.
            impresos << Impreso{s.printerName, inhouse::impresionReportes().ImpresoraPuerto(), textos(d)};
        });
        // The session name ends in ANA while the workstation name set by the fixture ends in ana.
        // The difference lets the expected values show which of the two a formula or row was built
        // from.
        data::sesion().gSeccionEstacion = QStringLiteral("PC-CAJA|ANA");
        // The apostrophe is there on purpose: the name is expected to print unchanged, so it has
        // to survive the quoting on its way into the report.
        cfg(QStringLiteral("NOMBRE"), QStringLiteral("Refrigeración D'Angelo"));
        sql(QStringLiteral("UPDATE V_TA_UNIDADNEGOCIO SET RAZON_SOCIAL = 'Refrigeración D''Angelo'"));
    }
    void TearDown() override {
        // The component outlives the test, and its handlers point to this object and its
        // connection to this database. It is therefore reset before the base TearDown closes the
        // databases.
        inhouse::impresionReportes().reset();
        ImpresionFixture::TearDown();
    }
    // Page borders are lost, so a check on the result cannot tell on which page a text was
    // printed.
    static QStringList textos(const inhouse::report::ReportDocument& d) {
        QStringList t;
        for (int p = 0; p < d.pageCount(); ++p) t << d.pageTexts(p);
        return t;
    }
    // usuario is a QVariant so that a caller can pass NULL, which makes the row valid for
    // workstations that have none of their own. CANTLINEAS is fixed at 0.
    void configuraImpresion(const QString& tc, const QString& letra, const QVariant& usuario, const QString& impresora,
                            int copias, const QString& destino) const {
        sql(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, IMPRESORA, CANTCOPIAS, CANTLINEAS, "
                           "DESTINODEFAULT) VALUES (?,?,?,?,?,0,?)"),
            {tc, letra, usuario, impresora, copias, destino});
    }
    // With destino -1 the DESTINODEFAULT of the printer settings decides. ImprimirComprobante
    // writes to several of its arguments, so they are local variables or members here; the final
    // formula and destination are kept in seleccion and destinoUsado for the test to check.
    void imprime(const QString& tc, const QString& id, int destino = -1, const QString& clave = QString(),
                 const QString& opcion = QString()) {
        QStringList orden{QString()}, extra{QString()};
        bool contable = false;
        seleccion.clear();
        impresion::ImprimirComprobante(tc, id, QStringLiteral("0"), clave.isNull() ? tc : clave, orden, seleccion, extra,
                                       destino, false, QString(), opcion, contable, false);
        destinoUsado = destino;
    }
    // Fills the work rows the reports read, so it goes before imprime and has to be repeated after
    // a change to the voucher. The id is cut by position: 000900000001X gives 0009, 00000001 and
    // X. A failed ASSERT here only leaves this helper; the calling test goes on.
    void prepara(const QString& tc, const QString& id) {
        QString t = tc;
        ASSERT_TRUE(
            impresion::GeneraAuxiliarComprobantes(t, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), QStringLiteral("0"), 1)
                .completo());
    }
    // Jobs in the order they were made, printers and screen apart. They add up over several runs
    // unless the test clears them.
    QList<Impreso> impresos, pantalla;
    QString seleccion;
    int destinoUsado = 0;
};

// Finds t inside a longer text. QStringList::contains, which some tests use instead, wants a whole
// text to be equal and is the stricter check.
bool contiene(const QStringList& textos, const QString& t) {
    for (const QString& s : textos)
        if (s.contains(t)) return true;
    return false;
}

// ---------------------------------------------------------------- report file choice

TEST_F(DespachoTest, EleccionDeArchivosDeReporte) {
    QTemporaryDir propios;
    // The layouts on disk are .rpd files, while the settings name them .rpt. Only Uno and Tres
    // exist in this folder; each file is closed when f goes out of scope at the end of its turn.
    for (const char* n : {"Uno", "Tres"}) {
        QFile f(propios.filePath(QString::fromLatin1(n) + QStringLiteral(".rpd")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "agenda-report/1", "base": "Comprobante"})");
    }
    const QString uno = propios.filePath(QStringLiteral("Uno.rpt")), tres = propios.filePath(QStringLiteral("Tres.rpt"));
    creaFacturas();
    // creaFacturas leaves this date empty, and the cases below compare it with the day QR codes
    // start.
    sql(QStringLiteral("UPDATE V_MV_CPTE_ELECTRONICOS SET FECHA_CPTE = '2024-03-05 00:00:00'"));
    const QString fc = kFuente + QStringLiteral("FC.RPT");
    // a relative forms folder is under the program folder, and so is the form
    const QString efc = QStringLiteral("reports/eFC-A.RPT");
    // prepara writes the settings of the case and runs inside the loop, after the tables were
    // emptied. copias is the form expected for each of the four copies, mensajes the number of
    // warnings.
    struct Caso {
        const char* nombre;
        std::function<void()> prepara;
        QString reporte, id;
        QString resultado;
        QStringList copias;
        int mensajes;
    } casos[] = {
        {"fila del equipo: una copia vacía toma el formulario por defecto",
         [&] {
             // The name begins with the workstation. Copy 2 is empty and copy 4 is not set, and
             // both get the default form: Uno, FC, Tres, FC.
             sql("INSERT INTO TA_REPORTES (NOMBRE, ARCHIVO, ARCHIVO2, ARCHIVO3) VALUES ('PC-CAJA|ana|FC-A', ?, '', ?)",
                 {uno, tres});
         },
         QStringLiteral("FC-A"),
         QString(),
         uno,
         {uno, fc, tres, fc},
         0},
        {"fila general: una copia vacía repite la anterior",
         [&] {
             // The same files under a name without a workstation. Gaps now repeat the copy before
             // them: Uno, Uno, Tres, Tres.
             sql("INSERT INTO TA_REPORTES (NOMBRE, ARCHIVO, ARCHIVO2, ARCHIVO3) VALUES ('FC-A', ?, '', ?)", {uno, tres});
         },
         QStringLiteral("FC-A"),
         QString(),
         uno,
         {uno, uno, tres, tres},
         0},
        {"sin fila: el formulario del tipo", [] {}, QStringLiteral("OT-X"), QString(), kFuente + QStringLiteral("OT-X.rpt"),
         QStringList(4, kFuente + QStringLiteral("OT-X.rpt")), 0},
        {"electrónico desde la fecha del QR",
         [&] { cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), QStringLiteral("reports")); }, QStringLiteral("FC-A"),
         QStringLiteral("000900000001A"), efc, QStringList(4, efc), 0},
        {"electrónico anterior a la fecha del QR",
         [&] {
             cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), QStringLiteral("reports"));
             // Read day first this is 6 March, one day after the date of the invoice, so the form
             // without a QR code is expected.
             cfg(QStringLiteral("FechaInicioeFacQR"), QStringLiteral("06/03/2024"));
         },
         QStringLiteral("FC-A"), QStringLiteral("000900000001A"), QStringLiteral("reports/eFC-A_SINQR.RPT"),
         QStringList(4, QStringLiteral("reports/eFC-A_SINQR.RPT")), 0},
        {"electrónico sin carpeta de formularios: vale la tabla", [] {}, QStringLiteral("FC-A"),
         QStringLiteral("000900000001A"), fc, QStringList(4, fc), 0},
        {"liquidación de una orden de pago: las filas de las órdenes",
         [&] { sql("INSERT INTO TA_REPORTES (NOMBRE, ARCHIVO) VALUES ('OPG-X', ?)", {uno}); },
         QStringLiteral("LiqOpg"),
         QString(),
         uno,
         {uno, kFuente + QStringLiteral("LiqOpg.rpt"), kFuente + QStringLiteral("LiqOpg.rpt"),
          kFuente + QStringLiteral("LiqOpg.rpt")},
         0},
        {"formulario que falta: aviso y formulario por defecto",
         [&] { sql("INSERT INTO TA_REPORTES (NOMBRE, ARCHIVO) VALUES ('NP-X', 'Especial\\NoEsta')"); },
         QStringLiteral("NP-X"),
         QString(),
         kFuente + QStringLiteral("NP-X.rpt"),
         {kFuente + QStringLiteral("NP-X.rpt"), kFuente + QStringLiteral("NP-X.rpt"), kFuente + QStringLiteral("NP-X.rpt"),
          kFuente + QStringLiteral("NP-X.rpt")},
         2},
    };
    for (auto& c : casos) {
        sql(QStringLiteral("DELETE FROM TA_REPORTES"));
        // Spelled in upper case because that is how cfg stores the keys. Without the two deletes a
        // case would inherit the rows and the forms folder of the one before it.
        sql(QStringLiteral(
            "DELETE FROM TA_CONFIGURACION WHERE CLAVE IN ('RUTA_FORMULARIOS_EFACTURA', 'FECHAINICIOEFACQR')"));
        // The warnings are counted for each case, so those of the previous case must go.
        dlg->clear();
        c.prepara();
        QStringList copias;
        EXPECT_EQ(impresion::NombreReporte(c.reporte, QString(), &copias, c.id), c.resultado) << c.nombre;
        EXPECT_EQ(copias, c.copias) << c.nombre;
        // a missing file is reported where it is checked: for the result and for copy 1 (the
        // copies after it repeat copy 1)
        EXPECT_EQ(dlg->questions().size(), c.mensajes) << c.nombre;
    }
}

TEST_F(DespachoTest, FormularioQueFaltaAvisaYTomaElPorDefecto) {
    // The stored name has neither folder root nor extension. The warning is expected to show it
    // completed with the program folder and .rpt.
    sql(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, ARCHIVO) VALUES ('NP-X', 'Especial\\NoEsta')"));
    // Without a list for the copies only the result is checked, hence one warning here against two
    // in the table of the test above.
    EXPECT_EQ(impresion::NombreReporte(QStringLiteral("NP-X"), QString(), nullptr, QString()),
              kFuente + QStringLiteral("NP-X.rpt"));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(dlg->questions()[0].prompt,
              QStringLiteral("No se encuentra el Archivo ") + kFuente +
                  QStringLiteral("Especial\\NoEsta.rpt (NP-X) por favor verifique la configuración de Reportes\r\n Se "
                                 "tomara en su lugar el formulario ") +
                  kFuente + QStringLiteral("NP-X.rpt"));
    // The delivery note of a unit with a folder of its own takes that folder's form.
    QTemporaryDir unidad;
    QFile f(unidad.filePath(QStringLiteral("RM-R.rpd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "agenda-report/1", "base": "Comprobante"})");
    // f lives until the end of the test, so it is closed by hand to have the content on disk
    // before the form is looked up.
    f.close();
    creaNotaYRemito();
    // The delivery note is inserted without a unit. It is moved to unit 2 so that the folder set
    // on the next line applies to it.
    sql(QStringLiteral("UPDATE V_MV_CPTE SET UNEGOCIO = '   2' WHERE TC = 'RM'"));
    sql(QStringLiteral("UPDATE V_TA_UNIDADNEGOCIO SET RUTA_REPORTE = ? WHERE CODIGO = '   2'"), {unidad.path()});
    QStringList copias;
    impresion::NombreReporte(QStringLiteral("RM-R"), QString(), &copias, QStringLiteral("000900000007R"));
    EXPECT_EQ(copias, QStringList(4, unidad.path() + QStringLiteral("/RM-R.rpt")));
}

// ---------------------------------------------------------------- printer settings

TEST_F(DespachoTest, ImpresoraPorTipoLetraYEquipo) {
    // Leaves the rows of this test as the only ones that can match.
    sql(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
    configuraImpresion(QStringLiteral("FC"), QStringLiteral("A"), QVariant::fromValue(nullptr), QStringLiteral("Laser|USB1"),
                       3, QStringLiteral("Impresora"));
    configuraImpresion(QStringLiteral("FC"), QStringLiteral("A"), QStringLiteral("PC-CAJA|ana"), QStringLiteral("Caja|USB2"),
                       2, QStringLiteral("Pantalla"));
    // Covers NULL columns and half copies. The halves are rounded to the even number, as VB does:
    // 3.5 gives 4 and 2.5 gives 2. The NULLs of NC are expected as an empty printer, 0 lines and
    // an empty destination.
    sql(QStringLiteral("INSERT INTO TA_CONFIG_IMP_CPTE (TC, LETRA, USUARIO, IMPRESORA, CANTCOPIAS, CANTLINEAS, "
                       "DESTINODEFAULT) VALUES ('NC', 'A', NULL, NULL, '3.5', NULL, NULL), ('ND', 'A', NULL, 'X', '2.5', 7, "
                       "'Selectivo')"));
    // An empty estacion stands for the current workstation. FC has a row for PC-CAJA|ana, which
    // wins over the general one; OTRA|pc has none and gets the general row.
    struct Caso {
        const char* tc;
        QString estacion;
        QString impresora;
        int copias, lineas;
        QString destino;
    } casos[] = {
        {"FC", QString(), QStringLiteral("Caja|USB2"), 2, 0, QStringLiteral("Pantalla")},
        {"FC", QStringLiteral("OTRA|pc"), QStringLiteral("Laser|USB1"), 3, 0, QStringLiteral("Impresora")},
        {"NC", QString(), QString(), 4, 0, QString()},
        {"ND", QString(), QStringLiteral("X"), 2, 7, QStringLiteral("Selectivo")},
        {"OT", QString(), QString(), 0, 99, QStringLiteral("previo")}, // no row: lines and word as they came
    };
    for (const auto& c : casos) {
        // The starting values show what the call leaves alone. With no row, as for OT, the printer
        // is emptied and copies become 0, while 99 lines and "previo" stay.
        QString impresora = QStringLiteral("previa"), destino = QStringLiteral("previo"), estacion = c.estacion;
        int copias = 9, lineas = 99;
        impresion::ObtieneImpresoraComprobante(QString::fromLatin1(c.tc), QStringLiteral("A"), impresora, copias, lineas,
                                               destino, estacion);
        EXPECT_EQ(impresora, c.impresora) << c.tc;
        EXPECT_EQ(copias, c.copias) << c.tc;
        EXPECT_EQ(lineas, c.lineas) << c.tc;
        EXPECT_EQ(destino, c.destino) << c.tc;
        // An empty workstation comes back filled with the current name; a given one comes back
        // unchanged.
        EXPECT_EQ(estacion, c.estacion.isEmpty() ? QStringLiteral("PC-CAJA|ana") : c.estacion);
    }
    QString i, p;
    impresion::SeparaImpresora(QStringLiteral(" HP LaserJet | USB001 "), i, p);
    EXPECT_EQ(i + '/' + p, QStringLiteral("HP LaserJet/USB001"));
    // p still holds USB001 from the call above, so this also checks that the port is emptied when
    // there is no bar.
    impresion::SeparaImpresora(QStringLiteral("Solo nombre"), i, p);
    EXPECT_EQ(i + '/' + p, QStringLiteral("Solo nombre/"));
}

// ---------------------------------------------------------------- selection formulas

TEST_F(DespachoTest, FormulasDeSeleccionPorTipo) {
    // inicio is the formula before the call, esperada the one after it. FCC keeps its start and
    // adds to it with AND, LQ replaces it and looks for type OT, and ZZ, a type without a rule,
    // leaves formula and order alone. Types are listed padded to four characters on either side,
    // such as 'OT  ' and '  OT'. The OT formula ends in the workstation name and the CB formula in
    // the session name.
    struct Caso {
        const char* tc;
        const char* inicio;
        bool sinNumero;
        QString esperada;
        QString orden;
    } casos[] = {
        {"OT", "", false,
         QStringLiteral(" {V_MV_CPTE.TC} in ['OT  ', '  OT'] AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000123X' AND "
                        "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC-CAJA|ana'"),
         QString()},
        {"OT", "", true, QStringLiteral(" {V_MV_CPTE.TC} in ['OT  ', '  OT']"), QString()},
        {"FCC", "{C_MV_CPTE.CUENTA}= '2110100001'", false,
         QStringLiteral("{C_MV_CPTE.CUENTA}= '2110100001' AND {C_MV_CPTE.IDCOMPROBANTE} = '000100000123X' AND "
                        "{C_MV_CPTE.TC} in ['FCC ', ' FCC']"),
         QString()},
        {"LQ", "{X.Y} = 1", true, QStringLiteral("{V_MV_CPTE.IDCOMPROBANTE} = '000100000123X' AND {V_MV_CPTE.TC} in ['OT  ', '  OT']"),
         QString()},
        {"T3", "{X.Y} = 1", true, QStringLiteral("{X.Y} = 1"), QString()},
        {"CB", "", false,
         QStringLiteral(" {AUX_MV_CPTE.TC} = 'CB  ' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000100000123X' AND "
                        "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = 'PC-CAJA|ANA'"),
         QString()},
        {"OP", "", false, QStringLiteral(" {V_MV_CPTE.TC} in ['OP  ', '  OP'] AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000123X' "),
         QStringLiteral("+{V_Mv_CpteInsumos.Id}")},
        {"ZZ", "{A.B} = 2", false, QStringLiteral("{A.B} = 2"), QStringLiteral("+{previo}")},
    };
    for (const auto& c : casos) {
        QString reporte = QString::fromLatin1(c.tc), formula = QString::fromLatin1(c.inicio);
        // The order starts with a marker, so OP can be seen to replace it and ZZ to keep it.
        QStringList formularios, orden{QStringLiteral("+{previo}")};
        int destino = 0;
        impresion::SeleccionPorTipo(QString::fromLatin1(c.tc), QStringLiteral("000100000123X"), QStringLiteral("0"), reporte,
                                    formularios, orden, formula, c.sinNumero, false, QString(), destino);
        EXPECT_EQ(formula, c.esperada) << c.tc << c.sinNumero;
        // A null orden means the case makes no statement about the order; an empty one would be
        // compared.
        if (!c.orden.isNull()) EXPECT_EQ(orden.value(0), c.orden) << c.tc;
    }
    // The second form of a work order, and a voucher number that tries to change the formula.
    QString reporte = QStringLiteral("OT2"), formula;
    QStringList formularios, orden{QString()};
    int destino = 0;
    impresion::SeleccionPorTipo(QStringLiteral("OT"), QStringLiteral("000100000123X"), QStringLiteral("0"), reporte,
                                formularios, orden, formula, false, false, QString(), destino);
    EXPECT_EQ(reporte, kFuente + QStringLiteral("OT-X2.rpt"));
    EXPECT_EQ(formularios, QStringList(4, kFuente + QStringLiteral("OT-X2.rpt")));
    // A formula already present would be extended, as the FCC case shows, so it starts empty
    // again.
    formula.clear();
    // Each apostrophe is doubled, so the whole value stays one quoted text inside the formula:
    // 0001' or 'x'='x becomes '0001'' or ''x''=''x'.
    impresion::SeleccionPorTipo(QStringLiteral("OT"), QStringLiteral("0001' or 'x'='x"), QStringLiteral("0"), reporte,
                                formularios, orden, formula, false, false, QString(), destino);
    EXPECT_TRUE(formula.contains(QStringLiteral("'0001'' or ''x''=''x'")));
    // The complement stands in the formula as a bare number, where doubling quotes has no effect.
    // Text that is not a number is therefore refused with an error.
    EXPECT_THROW(impresion::SeleccionPorTipo(QStringLiteral("OT"), QStringLiteral("000100000123X"),
                                             QStringLiteral("0 or 1=1"), reporte, formularios, orden, formula, false, false,
                                             QString(), destino),
                 base::VbError);
}

// ---------------------------------------------------------------- copies, company formulas, destinations

TEST_F(DespachoTest, CopiasConLeyendaYFormulasDeEmpresa) {
    creaOrdenDeTrabajo();
    prepara(QStringLiteral("OT"), QStringLiteral("000900000001X"));
    sql(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
    // The blanks around the bar must not reach the printer or port name, as the checks on Taller
    // and USB007 show.
    configuraImpresion(QStringLiteral("OT"), QStringLiteral("X"), QVariant::fromValue(nullptr),
                       QStringLiteral("Taller | USB007"), 4, QStringLiteral("Impresora"));
    // No destination is given, so "Impresora" in the row above decides, and destinoUsado reports
    // the printer.
    imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"));
    EXPECT_EQ(destinoUsado, inhouse::impresionReportes().DestinoImpresora());
    ASSERT_EQ(impresos.size(), 4);
    // There are three captions, so the fourth copy repeats the last one.
    const char* leyendas[] = {"ORIGINAL", "DUPLICADO", "TRIPLICADO", "TRIPLICADO"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(impresos[i].impresora, QStringLiteral("Taller"));
        EXPECT_EQ(impresos[i].puerto, QStringLiteral("USB007"));
        EXPECT_TRUE(contiene(impresos[i].textos, QString::fromLatin1(leyendas[i]))) << i;
        // the company's name with its apostrophe, as written
        EXPECT_TRUE(contiene(impresos[i].textos, QStringLiteral("Refrigeración D'Angelo"))) << i;
        // The task description is part of the work order itself, so the copies must carry the
        // voucher data as well as the company formulas.
        EXPECT_TRUE(contiene(impresos[i].textos, QStringLiteral("Diagnóstico"))) << i;
    }
    // The run was closed: no formula of it reaches a later print.
    EXPECT_TRUE(inhouse::impresionReportes().formulasCargadas().isEmpty());
    EXPECT_TRUE(seleccion.contains(QStringLiteral("{Aux_MV_CPte.USUARIO} = 'PC-CAJA|ana'")));
    EXPECT_TRUE(dlg->questions().isEmpty());

    // The same form three times to the screen is shown once; "Selectivo" prints nothing.
    impresos.clear();
    // An explicit destination wins over the "Impresora" still stored in the row.
    imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"), inhouse::impresionReportes().DestinoPantalla());
    EXPECT_EQ(pantalla.size(), 1);
    EXPECT_TRUE(impresos.isEmpty());
    // Written in lower case, so the word has to be recognised whatever its case. pantalla is not
    // cleared before the run, which is why its size is expected to stay at 1.
    sql(QStringLiteral("UPDATE TA_CONFIG_IMP_CPTE SET DESTINODEFAULT = 'selectivo'"));
    imprime(QStringLiteral("OT"), QStringLiteral("000900000001X"));
    EXPECT_EQ(pantalla.size(), 1);
    EXPECT_TRUE(impresos.isEmpty());
    EXPECT_TRUE(inhouse::impresionReportes().formulasCargadas().isEmpty());
}

TEST_F(DespachoTest, ComprobanteElectronicoConFormulasDelEmisor) {
    creaFacturas();
    // Two copies are expected from this key; the test writes no printer row of its own.
    cfg(QStringLiteral("copias_efactura"), QStringLiteral("2"));
    cfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"), QStringLiteral("reports"));
    cfg(QStringLiteral("NROINGRESOSBRUTOS"), QStringLiteral("901-1"));
    // The settings above are written first, so that both the work rows and the print run see them.
    prepara(QStringLiteral("FC"), QStringLiteral("000900000001A"));
    imprime(QStringLiteral("FC"), QStringLiteral("000900000001A"), inhouse::impresionReportes().DestinoImpresora());
    ASSERT_EQ(impresos.size(), 2);
    EXPECT_TRUE(contiene(impresos[0].textos, QStringLiteral("ORIGINAL")));
    EXPECT_TRUE(contiene(impresos[1].textos, QStringLiteral("DUPLICADO")));
    EXPECT_TRUE(contiene(impresos[0].textos, QStringLiteral("Ingresos Brutos: 901-1")));
    EXPECT_TRUE(contiene(impresos[0].textos, QStringLiteral("CAE Nº: 7412345678901A")));
    // No receipt applied: the footer holds no payment.
    EXPECT_FALSE(contiene(impresos[0].textos, QStringLiteral("Su pago")));
    // The local currency reads by its name, not its code.
    EXPECT_TRUE(impresos[0].textos.contains(QStringLiteral("Pesos"))) << impresos[0].textos.join('|').toStdString();
}

// The customer's VAT condition prints by its name (a code without one prints as it is), while the
// header keeps the company's own condition.
TEST_F(DespachoTest, LaCondicionDeIvaDelClienteSeImprimePorSuNombre) {
    creaFacturas();
    // None of the customer codes below is 1, so "RESPONSABLE INSCRIPTO" in the header can only
    // come from the company.
    cfg(QStringLiteral("CONDIVAEMPRESA"), QStringLiteral("1"));
    const QString id = QStringLiteral("000900000001B");
    for (const auto& [codigo, nombre] : {std::pair{"5", "RESPONSABLE MONOTRIBUTO"}, std::pair{"3", "CONSUMIDOR FINAL"},
                                         std::pair{"9", "9"}}) {
        sql(QStringLiteral("UPDATE V_MV_CPTE SET CONDICIONIVA = ? WHERE TC = 'FC' AND IDCOMPROBANTE = ?"),
            {QString::fromLatin1(codigo), id});
        pantalla.clear();
        // The work rows are made from the voucher, so they are built again after each change of
        // its condition.
        prepara(QStringLiteral("FC"), id);
        imprime(QStringLiteral("FC"), id, inhouse::impresionReportes().DestinoPantalla());
        ASSERT_EQ(pantalla.size(), 1) << codigo;
        const QStringList& t = pantalla[0].textos;
        // Compared as a whole text, because for code 9 a search inside the texts would be met by
        // any number holding that digit.
        EXPECT_TRUE(t.contains(QString::fromLatin1(nombre))) << codigo << ": " << t.join('|').toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("IVA: RESPONSABLE INSCRIPTO"))) << t.join('|').toStdString();
    }
}

TEST_F(DespachoTest, ImpresionSelectivaDeNotaDePedidoPorGrupos) {
    creaNotaYRemito();
    // creaNotaYRemito adds no article rows. These two give ART-010 group 1 and ART-011 group 2,
    // the numbers the settings below refer to.
    sql(QStringLiteral("INSERT INTO V_MA_ARTICULOS (IDARTICULO, DESCRIPCION, IDRUBRO) VALUES ('ART-010', 'Caño', '   1'), "
                       "('ART-011', 'Codo', '   2')"));
    prepara(QStringLiteral("NP"), QStringLiteral("000900000005X"));
    sql(QStringLiteral("DELETE FROM TA_CONFIG_IMP_CPTE"));
    configuraImpresion(QStringLiteral("NP"), QStringLiteral("X"), QVariant::fromValue(nullptr),
                       QStringLiteral("Mostrador|USB001"), 2, QStringLiteral("Impresora"));
    // Valor holds printer and port, the third argument the article groups up to a closing bar.
    // Cocina takes group 1; Deposito takes 2 and 3, with a blank after the comma. VACIO names a
    // group no article has, and MAL lacks the closing bar; neither gives a job, although group 1
    // has an article.
    cfg(QStringLiteral("NPS_IMPRESION_COCINA"), QStringLiteral("Cocina|COM1"), QStringLiteral("1|"));
    cfg(QStringLiteral("NPS_IMPRESION_DEPOSITO"), QStringLiteral("Deposito|COM2"), QStringLiteral("2, 3|"));
    cfg(QStringLiteral("NPS_IMPRESION_VACIO"), QStringLiteral("Nadie|COM3"), QStringLiteral("9|"));
    cfg(QStringLiteral("NPS_IMPRESION_MAL"), QStringLiteral("Nadie|COM4"), QStringLiteral("1"));
    imprime(QStringLiteral("NP"), QStringLiteral("000900000005X"));
    // Two copies, each made of the whole note and two group jobs: 2 x 3 = 6.
    ASSERT_EQ(impresos.size(), 6);
    QStringList impresoras;
    for (const auto& i : impresos) impresoras << i.impresora + '|' + i.puerto;
    // The order is copy by copy: the whole note, then its groups, then the same again for the
    // second copy.
    EXPECT_EQ(impresoras, QStringList({"Mostrador|USB001", "Cocina|COM1", "Deposito|COM2", "Mostrador|USB001", "Cocina|COM1",
                                       "Deposito|COM2"}));
    // each group prints its own articles, with the copy's caption
    EXPECT_TRUE(contiene(impresos[1].textos, QStringLiteral("ART-010")));
    EXPECT_FALSE(contiene(impresos[1].textos, QStringLiteral("ART-011")));
    EXPECT_TRUE(contiene(impresos[2].textos, QStringLiteral("ART-011")));
    EXPECT_FALSE(contiene(impresos[2].textos, QStringLiteral("ART-010")));
    EXPECT_TRUE(contiene(impresos[5].textos, QStringLiteral("DUPLICADO")));
    // the run's printer is back
    EXPECT_EQ(inhouse::impresionReportes().ImpresoraNombre(), QStringLiteral("Mostrador"));
    EXPECT_EQ(inhouse::impresionReportes().ImpresoraPuerto(), QStringLiteral("USB001"));

    // A group printer that fails, and the operator leaves: the printer is put back, the run closed.
    impresos.clear();
    cfg(QStringLiteral("NPS_IMPRESION_COCINA"), QStringLiteral("Falla|COM9"), QStringLiteral("1|"));
    // Dialogs are answered from a queue, so the answer has to be there before the run starts.
    dlg->queueAnswer(base::vb::Abort);
    imprime(QStringLiteral("NP"), QStringLiteral("000900000005X"));
    // Only the whole note of the first copy was recorded. The kitchen job failed, and Abort ends
    // the run before Deposito and the second copy.
    EXPECT_EQ(impresos.size(), 1);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(QStringLiteral("Error de impresora")));
    EXPECT_EQ(inhouse::impresionReportes().ImpresoraNombre(), QStringLiteral("Mostrador"));
    EXPECT_TRUE(inhouse::impresionReportes().formulasCargadas().isEmpty());
}

TEST_F(DespachoTest, AsientosEnLugarDelComprobante) {
    sql(QStringLiteral("INSERT INTO V_TA_CPTE (CODIGO, TALONARIO, DESCRIPCION, SISTEMA) VALUES ('AJ', 1, 'AJUSTE', "
                       "'CONTABLE')"));
    // The two rows share the voucher id and differ in entry number, 7 and 8. The brackets are
    // needed because the column names hold a blank or a hyphen.
    sql(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, "
                       "FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER]) VALUES ('AJ', '0001', '00000004', 'X', ?, 3, 2024, "
                       "'2024-03-05 00:00:00', '1110100001', 'Ajuste', 10, 'D')"),
        {7});
    sql(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO], MES_OPERATIVO, PERIODO, "
                       "FECHA, CUENTA, DETALLE, IMPORTE, [DEBE-HABER]) VALUES ('AJ', '0001', '00000004', 'X', ?, 3, 2024, "
                       "'2024-03-05 00:00:00', '1110100001', 'Ajuste', 10, 'H')"),
        {8});
    QStringList orden{QString()}, extra{QString()};
    bool contable = false;
    int destino = 0;
    // Called directly and not through imprime, because the test passes a date and has to see
    // contable, which the helper keeps to itself.
    impresion::ImprimirComprobante(QStringLiteral("AJ"), QStringLiteral("000100000004X"), QStringLiteral("0"), QString(),
                                   orden, seleccion, extra, destino, false, QStringLiteral("05/03/2024"), QString(),
                                   contable, false);
    EXPECT_TRUE(contable);
    EXPECT_EQ(pantalla.size(), 2); // one report per entry, on screen
    EXPECT_TRUE(impresos.isEmpty());
}

// ---------------------------------------------------------------- payment means and mail recipients

TEST_F(DespachoTest, MediosDePagoDelReciboAplicado) {
    creaFacturas();
    // Nothing is applied to the invoice yet. The formula is still set, with only blanks in it, so
    // the footer has a value in any case.
    EXPECT_EQ(impresion::FormulaPieDePago(
                  impresion::ObtieneMediosDePagoCobro(QStringLiteral("FC"), QStringLiteral("000900000001A"))),
              QStringLiteral("PieDePagina = '       '"));
    // TJ marks the two card accounts and MP the other one. The cash account 1110100001 is not
    // inserted here; its name CAJA CENTRAL comes from the data the test database starts with.
    sql(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION, MEDIODEPAGO) VALUES ('1110400001', 'VISA', 'TJ'), "
                       "('1110400002', 'MASTERCARD', 'TJ'), ('1110500001', 'MERCADO PAGO', 'MP')"));
    // Ties receipt 0009 00000031 X to the invoice. The entries below belong to that receipt, and
    // this row is the only way from the invoice to them.
    sql(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, "
                       "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN) VALUES ('CBCT', '000900000031X', '0009', '00000031', "
                       "'X', 'FC', '0009', '00000001', 'A')"));
    const QString linea =
        QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, SECUENCIA, CUENTA, IMPORTE, [DEBE-HABER]) "
                       "VALUES ('CBCT', '0009', '00000031', 'X', ?, ?, ?, ?)");
    sql(linea, {1, QStringLiteral("1110100001"), 100, QStringLiteral("D")});
    sql(linea, {2, QStringLiteral("1110100001"), 50.5, QStringLiteral("D")});
    sql(linea, {3, QStringLiteral("1110400001"), 300, QStringLiteral("D")});
    sql(linea, {4, QStringLiteral("1110400002"), 200, QStringLiteral("D")});
    sql(linea, {5, QStringLiteral("1110400002"), 20, QStringLiteral("H")});
    sql(linea, {6, QStringLiteral("1110500001"), 70, QStringLiteral("D")});
    sql(linea, {7, QStringLiteral("1120100000"), 700.5, QStringLiteral("H")}); // no means: not counted
    // Cash is 100 + 50.5 = 150.5. The two cards are added under one name, with the credit taken
    // off: 300 + 200 - 20 = 480. The other means is 70, and the three make up the 700.5 credited
    // to the customer.
    const auto m = impresion::ObtieneMediosDePagoCobro(QStringLiteral("FC"), QStringLiteral("000900000001A"));
    EXPECT_EQ(m.DetalleEfectivo, QStringLiteral("CAJA CENTRAL"));
    EXPECT_DOUBLE_EQ(m.ImporteEfectivo, 150.5);
    EXPECT_EQ(m.DetalleTarjeta, QStringLiteral("TARJETA"));
    EXPECT_DOUBLE_EQ(m.ImporteTarjeta, 480);
    EXPECT_EQ(m.DetalleOtros, QStringLiteral("MERCADO PAGO"));
    // Amounts have a decimal comma and no padding zeros (150,5 and 480), although two decimals are
    // configured.
    EXPECT_EQ(impresion::FormulaPieDePago(m),
              QStringLiteral("PieDePagina = 'Su pago: CAJA CENTRAL 150,5 TARJETA 480 MERCADO PAGO 70  '"));
    // A proforma searches receipts of its own kind.
    EXPECT_TRUE(impresion::ObtieneMediosDePagoCobro(QStringLiteral("FP"), QStringLiteral("000900000001A"))
                    .DetalleEfectivo.isEmpty());
}

TEST_F(DespachoTest, DestinatariosDeCorreoDelComprobante) {
    const QString alta = QStringLiteral(
        "INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, EMAIL, CUENTAREL, MAILPGCB, MAILOT, MAILOC) VALUES (?,?,?,?,?,?)");
    sql(alta, {QStringLiteral("Pagos"), QStringLiteral("pagos@cliente.com"), QStringLiteral("1120100001"), 1, 0, 0});
    sql(alta, {QStringLiteral("Taller"), QStringLiteral("taller@cliente.com"), QStringLiteral("1120100001"), 0, 1, 0});
    sql(alta, {QStringLiteral("Compras"), QStringLiteral("compras@cliente.com"), QStringLiteral("1120100001"), 0, 0, 1});
    sql(alta, {QStringLiteral("Todo"), QStringLiteral("todo@cliente.com"), QStringLiteral("1120100001"), 1, 1, 1});
    // Has the three flags but no address, so it must not leave an empty entry between the
    // semicolons.
    sql(alta, {QStringLiteral("Sin mail"), QStringLiteral(""), QStringLiteral("1120100001"), 1, 1, 1});
    // This account has no contacts, so the address of the account itself is used, without its
    // closing semicolon.
    sql(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, MAIL) VALUES ('1120100009', 'admin@otro.com;')"));
    EXPECT_EQ(impresion::ObtieneMailsComprobante(QStringLiteral("OT"), QStringLiteral("1120100001")),
              QStringLiteral("taller@cliente.com;todo@cliente.com"));
    // The type is given in lower case and must still select the purchase order flag.
    EXPECT_EQ(impresion::ObtieneMailsComprobante(QStringLiteral("oc"), QStringLiteral("1120100001")),
              QStringLiteral("compras@cliente.com;todo@cliente.com"));
    EXPECT_EQ(impresion::ObtieneMailsComprobante(QStringLiteral("CBCT"), QStringLiteral("1120100001")),
              QStringLiteral("pagos@cliente.com;todo@cliente.com"));
    // An invoice uses the same flag as a receipt, the one for payments.
    EXPECT_EQ(impresion::ObtieneMailsComprobante(QStringLiteral("FC"), QStringLiteral("1120100001")),
              QStringLiteral("pagos@cliente.com;todo@cliente.com"));
    EXPECT_EQ(impresion::ObtieneMailsComprobante(QStringLiteral("OT"), QStringLiteral("1120100009")),
              QStringLiteral("admin@otro.com"));
    // The account is compared as plain text, so a value with quotes matches no account and gives
    // an empty list.
    EXPECT_EQ(impresion::ObtieneMailsComprobante(QStringLiteral("OT"), QStringLiteral("0' OR '1'='1")), QString());
}

// ---------------------------------------------------------------- QR data

TEST_F(DespachoTest, DatosDelQRDeFacturaElectronica) {
    creaFacturas();
    cfg(QStringLiteral("CUIT"), QStringLiteral("30-12345678-9"));
    // Currency 2 makes the exchange rate matter, and the document number is full of separators to
    // see which ones are removed.
    sql(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTE = 12100, MONEDA = '   2', DOCUMENTOTIPO = '1', "
                       "DOCUMENTONUMERO = '20-11.222.333/4 '"));
    // The rate for currency 2 is in MONEDA2. Of the two on the invoice's day the later one is
    // expected, 812.25, and neither 800 from the morning nor 999 from the day after.
    sql(QStringLiteral("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES ('2024-03-05 10:00:00', 800, 900), "
                       "('2024-03-05 15:00:00', 812.25, 910), ('2024-03-06 10:00:00', 999, 999)"));
    std::vector<impresion::ComprobanteImpreso> vistos;
    // The hook keeps a copy of what the generator receives and then calls the real one, so the QR
    // row is still written and can be counted at the end.
    impresion::setGeneradorQR([&](const impresion::ComprobanteImpreso& c) {
        vistos.push_back(c);
        impresion::GeneraQRAfip(c);
    });
    // The hook is global and holds a reference to vistos. The destructor removes it even when an
    // ASSERT leaves the test early, and, being declared after vistos, it runs before vistos is
    // destroyed.
    struct Reset {
        ~Reset() { impresion::setGeneradorQR(nullptr); }
    } reset;
    prepara(QStringLiteral("FC"), QStringLiteral("000900000001A"));
    prepara(QStringLiteral("FC"), QStringLiteral("000900000001A")); // printed again: still one row
    ASSERT_EQ(vistos.size(), 2u);
    const auto d = impresion::DatosQRAfip(vistos[0]);
    EXPECT_EQ(d.cuit, QStringLiteral("30123456789"));
    // Two implied decimals in 15 digits: 12100 x 100 = 1210000, filled with zeros on the left.
    EXPECT_EQ(d.importe, QStringLiteral("000000001210000"));
    EXPECT_EQ(d.moneda, QStringLiteral("DOL"));
    // Six implied decimals in 19 digits: 812.25 x 1000000 = 812250000.
    EXPECT_EQ(d.ctz, QStringLiteral("0000000000812250000"));
    EXPECT_EQ(d.tipoCmp, 201); // agency code 206 stored: an electronic credit invoice
    // The stored document type 1 becomes 80, the AFIP code for a CUIT.
    EXPECT_EQ(d.tipoDocRec, 80);
    // Hyphens, slash and blank are dropped while the dots stay.
    EXPECT_EQ(d.nroDocRec, QStringLiteral("2011.222.3334"));
    const QUrl url(QString::fromLatin1(impresion::TextoQRAfip(d)));
    EXPECT_EQ(url.toString(QUrl::RemoveQuery), QStringLiteral("https://www.afip.gob.ar/fe/qr/"));
    // The parameter p holds the JSON in Base64. Decoding it checks what a reader of the code would
    // get, not just the fields before encoding.
    const QJsonObject j =
        QJsonDocument::fromJson(QByteArray::fromBase64(QUrlQuery(url).queryItemValue(QStringLiteral("p")).toLatin1()))
            .object();
    EXPECT_EQ(j.value("fecha").toString(), QStringLiteral("2024-03-05"));
    // Read as a double because 30123456789 does not fit in a 32-bit int.
    EXPECT_EQ(j.value("cuit").toDouble(), 30123456789.0);
    EXPECT_EQ(j.value("ptoVta").toInt(), 9);
    EXPECT_EQ(j.value("nroCmp").toInt(), 1);
    // The padded text goes back to a plain number, 000000001210000 to 12100; the rate on the next
    // line is converted likewise.
    EXPECT_EQ(j.value("importe").toDouble(), 12100);
    EXPECT_EQ(j.value("ctz").toDouble(), 812.25);
    EXPECT_EQ(j.value("tipoCodAut").toString(), QStringLiteral("E"));
    // The stored code ends in the letter A, added by the fixture to tell the invoices apart. Only
    // its digits go into the JSON.
    EXPECT_EQ(j.value("codAut").toDouble(), 7412345678901.0);
    // the euro takes its agency code from the currency table
    vistos[0].Moneda = QStringLiteral("3");
    EXPECT_EQ(impresion::DatosQRAfip(vistos[0]).moneda, QStringLiteral("060"));
    // A currency of 0 gives the rate as a plain "1", without the padding of the converted rate
    // above.
    vistos[0].Moneda = QStringLiteral("0");
    EXPECT_EQ(impresion::DatosQRAfip(vistos[0]).ctz, QStringLiteral("1"));

    auto rs = data::gBaseDatos().gCnn->Execute(QStringLiteral(
        "SELECT COUNT(*) AS N, MAX(LENGTH(QR_AFIP)) AS L, MAX(USUARIO) AS U FROM AUX_MV_CPTEQR WHERE TC = 'FC' "
        "AND IDCOMPROBANTE = '000900000001A'"));
    // The voucher was prepared twice, so a second row would mean the earlier one had not been
    // replaced.
    EXPECT_EQ(rs->Fields()(QStringLiteral("N")).Value().toInt(), 1);
    EXPECT_GT(rs->Fields()(QStringLiteral("L")).Value().toInt(), 100);
    // The row carries the session name in capitals, not the workstation name PC-CAJA|ana.
    EXPECT_EQ(rs->Fields()(QStringLiteral("U")).Value().toString(), QStringLiteral("PC-CAJA|ANA"));
}

} // namespace

// An installed program keeps its layouts in share/agenda/reports beside bin/: a form named
// relative to the program folder ("reports/eFC-A.RPT", as the demo configures the e-invoice forms)
// is found there; a form of another folder is not.
TEST(FormularioInstalado, LaRutaRelativaNombraLosFormulariosDelPrograma) {
    // Uses no fixture and no database: looking up a form needs only the program folder and the
    // files on disk.
    QTemporaryDir prefijo;
    ASSERT_TRUE(QDir(prefijo.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefijo.path()).mkpath(QStringLiteral("share/agenda/reports")));
    QFile f(prefijo.filePath(QStringLiteral("share/agenda/reports/eFC-A.rpd")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"format": "agenda-report/1", "base": "Comprobante"})");
    f.close();
    auto& c = inhouse::impresionReportes();
    // The component is shared with the other tests, so it is reset before use and again at the
    // end. The ASSERTs come before this point, so none of them can leave it changed.
    c.reset();
    // The program folder is bin, which has no reports folder of its own; the form lies in
    // share/agenda/reports next to it, as an .rpd file.
    c.setPathSistema(prefijo.filePath(QStringLiteral("bin")));
    EXPECT_TRUE(impresion::ExisteFormulario(QStringLiteral("reports/eFC-A.RPT")));
    // The folder is found but holds no such form, so the name of the file counts and not only its
    // folder.
    EXPECT_FALSE(impresion::ExisteFormulario(QStringLiteral("reports/eNC-A.RPT")));
    QTemporaryDir otra;
    // The same file name under the full path of an empty folder. The installed form must not stand
    // in for it.
    EXPECT_FALSE(impresion::ExisteFormulario(otra.filePath(QStringLiteral("eFC-A.RPT"))));
    c.reset();
}
