// Fixed-width numbers and the agency's codes; the generic look-up of a field (column map, the list
// with and without the definitions file, names refused); placing the code-search control.
#include "ui/ConsultarTabla.h"
#include "ui/FmtNroAS400.h"
#include "ui/UbicarBusquedaCodigo.h"

#include "base/Paths.h"
#include "base/VbError.h"
#include "data/DB_Dll.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Checks the number and code conversions, the column map and the placement arithmetic as plain
// functions, and the look-up itself against a test database. The look-up maps a table name to its
// columns, builds a select and hands the rows to a list, where a scripted selector answers for the
// operator. Its table, description, key and extra arguments work both ways: column names go in and
// chosen values come out in the same strings. The selector, the connection and the definitions
// file are shared by the whole process, so the database fixture sets them up and clears them
// around each test.
class ConsultasTest : public testsupport::ScriptedDialogsFixture {};

TEST_F(ConsultasTest, FixedWidthNumbers) {
    // The result has no separator: 1234,5 with 13 and 2 becomes 0000000001234 followed by 50. Both
    // widths are minimums for the whole part only; decimals are filled or cut to the exact count.
    // A minus sign comes in front and is not counted, so -15,5 with 5 and 2 takes eight
    // characters.
    struct Caso {
        const char* numero;
        int enteros, decimales;
        const char* esperado;
    } casos[] = {
        {"1234,5", 13, 2, "000000000123450"},
        {"1234,5678", 13, 2, "000000000123456"}, // cut, not rounded
        {"1234", 13, 2, "000000000123400"},
        {"1,5", 13, 6, "0000000000001500000"},
        {"12345678901234,5", 13, 2, "1234567890123450"}, // never cut
        {"7,25", 0, 2, "725"},
        {"7,25", 3, 0, "007"},
        {"1234.56", 13, 2, "000000000123456"}, // a point-written value keeps its decimals
        {"abc", 5, 2, "0000000"},
        {"-15,5", 5, 2, "-0001550"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ui::FormatearNumeroFijo(QString::fromLatin1(c.numero), c.enteros, c.decimales), c.esperado) << c.numero;
    EXPECT_EQ(ui::FormatearNumeroFijo(1234.56, 13, 2), "000000000123456");
    // 0.29 is stored in binary as slightly less, so cutting the stored value at six decimals would
    // give 289999. The expected 290000 requires the cut to work on the number as written.
    EXPECT_EQ(ui::FormatearNumeroFijo(0.29, 13, 6), "0000000000000290000");
    EXPECT_EQ(ui::FormatearNumeroFijo(1095.5, 13, 6), "0000000001095500000");

    // The flag is a variable because the same document and letter give another code when it is
    // true: FC A is 1 here and 201 below. FCE gives its credit code even with the flag false, and
    // the calls leave the flag as it was.
    bool flag = false;
    EXPECT_EQ(ui::CodigoComprobanteAfip("FC", "A", flag), 1);
    EXPECT_EQ(ui::CodigoComprobanteAfip("NC  ", "b", flag), 8);
    EXPECT_EQ(ui::CodigoComprobanteAfip("ND", "C", flag), 12);
    EXPECT_EQ(ui::CodigoComprobanteAfip("FC", "E", flag), 19);
    EXPECT_EQ(ui::CodigoComprobanteAfip("OT", "X", flag), 0);
    EXPECT_EQ(ui::CodigoComprobanteAfip("FCE", "B", flag), 206);
    EXPECT_FALSE(flag);
    // electronic credit invoices and their notes
    bool credito = true;
    EXPECT_EQ(ui::CodigoComprobanteAfip("FC", "A", credito), 201);
    EXPECT_EQ(ui::CodigoComprobanteAfip("ND", "B", credito), 207);
    EXPECT_EQ(ui::CodigoComprobanteAfip("NC", "C", credito), 213);
    EXPECT_EQ(ui::CodigoComprobanteAfip("OT", "X", credito), 0);
    EXPECT_TRUE(credito);
    EXPECT_EQ(ui::CodigoDocumentoAfip("CUIT"), 80);
    EXPECT_EQ(ui::CodigoDocumentoAfip("C.U.I.T."), 80);
    EXPECT_EQ(ui::CodigoDocumentoAfip("D.N.I."), 96);
    EXPECT_EQ(ui::CodigoDocumentoAfip("dni"), 96);
    // A text that is already a number comes back as that number; an unknown name gives 0.
    EXPECT_EQ(ui::CodigoDocumentoAfip("99"), 99);
    EXPECT_EQ(ui::CodigoDocumentoAfip("otro"), 0);
}

TEST_F(ConsultasTest, ColumnMapOfTheLookUp) {
    struct Caso {
        const char* tabla;
        const char* tablaFinal;
        const char* desc;
        const char* clave;
        const char* extra;
    } casos[] = {
        {"v_ta_tecnicos", "v_ta_tecnicos", "NOMBRE", "IDTecnico", ""},
        {"TA_ESTADOS", "TA_ESTADOS", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"TA_CODIGOSPOSTALES", "TA_CODIGOSPOSTALES", "LOCALIDAD", "cp", "LOCALIDAD"},
        {"TA_COMPROBANTES", "VT_TA_Cpte", "Descripcion", "Codigo", ""},
        {"P_TA_Areas", "P_TA_Areas", "Descripcion", "IDAreas", ""},
        {"P_TA_Grupos", "P_TA_Grupos", "Descripcion", "IDGrupo", ""},
        {"P_MA_Empresas", "P_MA_Empresas", "NombreEmpresa", "IDEmpresa", ""},
        {"P_TA_TITULOs", "P_TA_TITULOs", "Descripcion", "IDTITULO", ""},
        {"V_TA_Cajas", "V_TA_Cajas", "DESCRIPCION", "IDCajas", ""},
        {"V_TA_Rubros", "V_TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"V_TA_CPRA_VTA", "V_TA_CPRA_VTA", "DESCRIPCION", "IDCOND_CPRA_VTA", ""},
        {"TA_CPRA_VTA", "TA_CPRA_VTA", "DESCRIPCION", "CODIGO", "DESCRIPCION"},
        {"TA_TipoArticulo", "TA_TipoArticulo", "DESCRIPCION", "IDTIPO", ""},
        {"TA_Rubros", "TA_Rubros", "DESCRIPCION", "IDRubro", ""},
        {"P_TA_Funciones", "P_TA_Funciones", "DESCRIPCION", "IDFunciones", ""},
        {"V_MA_ARTICULOS", "V_MA_ARTICULOS", "DESCRIPCION", "IDARTICULO", "DESCRIPCION"},
        {"MA_CLIENTES", "MA_CLIENTES", "Razon_Social", "Codigo", "Codigo_sucursal"},
        {"MA_PROVEEDORES", "MA_PROVEEDORES", "Razon_Social", "Codigo", "Razon_Social"},
        {"MA_CUENTAS", "MA_CUENTAS", "Descripcion", "Codigo", "Descripcion"},
        {"MA_VEHICULOS", "MA_VEHICULOS", "PATENTE,TIPO_VEHICULO,MODELO,TIPO", "PATENTE", "MODELO"},
        {"[MA_CAMIONES]", "[MA_CAMIONES]", "nombre", "Codigo", "nombre"},
        {"MV_PROYECTOS", "MV_PROYECTOS", "ASUNTO", "ID", "ASUNTO"},
        {"vt_clientes", "vt_clientes", "Razon_Social", "Codigo", ""},
        // Names the map does not take keep the caller's columns.
        {"MV_STOCK", "MV_STOCK", "d0", "c0", "e0"},
        {"[MA_OTRA]", "[MA_OTRA]", "d0", "c0", "e0"},
    };
    for (const Caso& c : casos) {
        // The caller's columns start as d0, c0 and e0 so that the three outcomes can be told
        // apart: a column name means the map set it, an empty text that the map cleared it, and
        // the starting value that the map left it alone.
        QString t = QString::fromLatin1(c.tabla), d = "d0", k = "c0", e = "e0";
        ui::MapaColumnasConsulta(t, d, k, e);
        // TA_COMPROBANTES is the one row here whose table name is itself replaced, by VT_TA_Cpte.
        EXPECT_EQ(t, c.tablaFinal) << c.tabla;
        EXPECT_EQ(d, c.desc) << c.tabla;
        EXPECT_EQ(k, c.clave) << c.tabla;
        EXPECT_EQ(e, c.extra) << c.tabla;
    }
}

// Gives the shared look-up an open connection and a scripted list, so that the tests see both the
// statement sent and the values returned without a window.
class ConsultaBaseTest : public ConsultasTest {
protected:
    void SetUp() override {
        ConsultasTest::SetUp();
        cn = std::make_shared<ado::Connection>();
        cn->Open(dbs.companyConnectionString());
        inhouse::gConsultaCodigos().setConexion(cn);
        // The file's mere presence changes how the look-up behaves, so one left by an earlier run
        // must go first.
        QFile::remove(base::dataFile("consultas.qzt"));
    }
    void TearDown() override {
        // The selector holds a pointer to this fixture and has to be removed before the fixture is
        // destroyed.
        inhouse::ConsultaCodigos::setSelector(nullptr);
        inhouse::gConsultaCodigos().setConexion(nullptr);
        QFile::remove(base::dataFile("consultas.qzt"));
        ConsultasTest::TearDown();
    }
    // The list answers the row whose first column holds `texto` (-1: cancelled).
    void elige(const QString& texto) {
        inhouse::ConsultaCodigos::setSelector([this, texto](const ado::Recordset& rs, const QString&) -> long {
            // Recorded before any answer, so a cancelled list counts too, and an empty sentencias
            // proves that no list was opened.
            sentencias << rs.Source();
            if (texto.isEmpty()) return -1;
            // Two columns are compared because the select puts the description first and the key
            // second. Without a match the list answers as if cancelled.
            for (long r = 0; r < rs.data().rowCount(); ++r)
                if (rs.value(r, 0).toString().trimmed() == texto || rs.value(r, 1).toString().trimmed() == texto) return r;
            return -1;
        });
    }
    schema::TestDatabases dbs;
    std::shared_ptr<ado::Connection> cn;
    QStringList sentencias;
};

TEST_F(ConsultaBaseTest, ChosenKeyAndFurtherValueComeBack) {
    const QString cp = dbs.scalar(dbs.company(), "SELECT cp FROM TA_CODIGOSPOSTALES ORDER BY cp LIMIT 1").toString();
    const QString localidad =
        dbs.scalar(dbs.company(), "SELECT Localidad FROM TA_CODIGOSPOSTALES WHERE cp = ? LIMIT 1", {cp}).toString();
    ASSERT_FALSE(cp.isEmpty());

    // Without the definitions file: the list shows, the key comes back; the extra argument keeps
    // the column's name, and says so.
    elige(cp);
    QString t = "ta_codigospostales", d, k, e;
    // Starts as true, so the false expected below must have been written by the call.
    bool devuelto = true;
    ui::ConsultarTabla(t, d, k, e, true, QString(), &devuelto);
    EXPECT_EQ(k.trimmed(), cp);
    EXPECT_EQ(e, "LOCALIDAD");
    EXPECT_FALSE(devuelto);
    ASSERT_EQ(sentencias.size(), 1);
    // The table keeps the caller's spelling, while the columns come from the map.
    EXPECT_EQ(sentencias[0], "select LOCALIDAD,cp from ta_codigospostales ");

    // With the definitions file: the locality of the chosen postal code comes back.
    QFile f(base::dataFile("consultas.qzt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file is enough here, as only its existence is needed.
    f.close();
    t = "ta_codigospostales";
    // k and e still hold the first call's answers; the map writes the column names over them
    // before the list is asked.
    ui::ConsultarTabla(t, d, k, e, true, QString(), &devuelto);
    EXPECT_EQ(k.trimmed(), cp);
    EXPECT_EQ(e, localidad);
    EXPECT_TRUE(devuelto);

    // A cancelled list empties the key and the extra value.
    elige(QString());
    t = "TA_ESTADOS";
    // The show flag is false, yet the list opens because the definitions file exists. Had it
    // stayed closed, k would hold CODIGO, as in the next test.
    ui::ConsultarTabla(t, d, k, e, false, QString());
    EXPECT_TRUE(k.isEmpty());
    EXPECT_TRUE(e.isEmpty());
}

TEST_F(ConsultaBaseTest, NoListWithoutFileAndShowFlagAndBadNamesAreRefused) {
    elige("x");
    QString t = "TA_ESTADOS", d, k, e;
    ui::ConsultarTabla(t, d, k, e, false, QString());
    // With neither file nor flag the call stops after the map, so the column names remain in the
    // strings.
    EXPECT_TRUE(sentencias.isEmpty()); // no window
    EXPECT_EQ(k, "CODIGO");
    EXPECT_EQ(e, "DESCRIPCION");

    QString malo = "MA_CUENTAS; DROP TABLE MA_CUENTAS", d2, k2, e2;
    EXPECT_THROW(ui::ConsultarTabla(malo, d2, k2, e2, true, QString()), base::VbError);
    // Further words after a name are refused too; blanks belong only inside brackets.
    for (const char* nombre :
         {"TA_ESTADOS union select NOMBRE from TA_USUARIOS", "MA_CUENTAS where 1 = 1", "[MA CUENTAS] x"}) {
        // The columns are valid names, which leaves the table's name as the only reason for the
        // refusal.
        QString t4 = QString::fromLatin1(nombre), d4 = "DESCRIPCION", k4 = "CODIGO", e4;
        EXPECT_THROW(ui::ConsultarTabla(t4, d4, k4, e4, true, QString()), base::VbError) << nombre;
    }
    // OTRA is not in the map, so the caller's own columns are kept and the malformed description
    // has to be refused by itself.
    QString raro = "OTRA", d3 = "x) --", k3 = "c", e3;
    EXPECT_THROW(ui::ConsultarTabla(raro, d3, k3, e3, true, QString()), base::VbError);
    EXPECT_TRUE(sentencias.isEmpty());
    EXPECT_EQ(dbs.count(dbs.company(), "MA_CUENTAS"), dbs.count(dbs.company(), "MA_CUENTAS"));
}

TEST_F(ConsultasTest, CodeSearchPlacementKeysAndExclusions) {
    // Containers from the field outwards; the outermost one (the window) does not count.
    EXPECT_EQ(ui::PosicionBusqueda(QPoint(1200, 1680), {QPoint(0, 0), QPoint(3000, 2000)}, "0"), QPoint(1200, 1660));
    // The inner container's corner is added and the window's is not: x = 1200 + 240 = 1440, y =
    // 1680 + 600 - 20 = 2260. The 20 twips are taken off in the other cases as well, except for
    // the unknown mode, which gives 0, 0.
    EXPECT_EQ(ui::PosicionBusqueda(QPoint(1200, 1680), {QPoint(240, 600), QPoint(3000, 2000)}, "0"), QPoint(1440, 2260));
    EXPECT_EQ(ui::PosicionBusqueda(QPoint(1200, 1680), {QPoint(3000, 2000)}, "0"), QPoint(1200, 1660));
    EXPECT_EQ(ui::PosicionBusqueda(QPoint(1200, 1680), {QPoint(240, 600)}, "1"), QPoint(1200, 1660));
    EXPECT_EQ(ui::PosicionBusqueda(QPoint(1200, 1680), {QPoint(240, 600)}, "x"), QPoint(0, 0));

    // The height is 3000 whatever the field's. The width is the field's own but not under 3900, or
    // 2295 for a date field: 1000 becomes 3900 or 2295 by the tag.
    EXPECT_EQ(ui::TamanoBusqueda(QSize(4000, 300), "TA_ESTADOS"), QSize(4000, 3000));
    EXPECT_EQ(ui::TamanoBusqueda(QSize(3900, 300), "TA_ESTADOS"), QSize(3900, 3000));
    EXPECT_EQ(ui::TamanoBusqueda(QSize(1000, 300), "fecha"), QSize(2295, 3000));
    EXPECT_EQ(ui::TamanoBusqueda(QSize(1000, 300), "TA_ESTADOS"), QSize(3900, 3000));

    // These are Windows virtual key codes, not Qt's: Enter, Tab, the four arrows, Shift and F12
    // start no search, while F11 (122) does.
    for (int k : {13, 9, 37, 38, 39, 40, 16, 123}) EXPECT_FALSE(ui::TeclaDeBusqueda(k)) << k;
    for (int k : {8, 32, 46, 48, 57, 65, 90, 96, 109, 112, 122}) EXPECT_TRUE(ui::TeclaDeBusqueda(k)) << k;
    // The keypad modifier matters: Qt uses one key value for both minus keys, and 109 is the
    // keypad's.
    QKeyEvent menos(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(ui::CodigoTeclaVB(&menos), 109);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_EQ(ui::CodigoTeclaVB(&f1), 112);

    EXPECT_TRUE(ui::TagExcluido("ZONA "));
    EXPECT_FALSE(ui::TagExcluido("CLASEPR ")); // only the first two names are compared trimmed
    EXPECT_TRUE(ui::TagExcluido("clasepr"));
}

TEST_F(ConsultaBaseTest, EachFieldSearchesItsOwnTable) {
    QWidget ventana;
    ventana.resize(600, 400);
    auto* marco = new QWidget(&ventana);
    marco->setGeometry(16, 40, 500, 300); // 240, 600 twips
    auto* estado = new QLineEdit(marco);
    estado->setGeometry(80, 112, 100, 20); // 1200, 1680 twips
    estado->setProperty("Tag", "TA_ESTADOS");
    auto* tecnico = new QLineEdit(marco);
    tecnico->setGeometry(80, 150, 100, 20);
    tecnico->setProperty("Tag", "FIS_V_TA_TECNICOS");
    auto* cpte = new QLineEdit(marco);
    cpte->setGeometry(80, 180, 100, 20);
    cpte->setProperty("Tag", "Vt_TA_Cpte");
    // Declared after ventana, so it is destroyed first and removes itself from its parent; the
    // other way round the parent would delete a local object.
    inhouse::BusquedaCodigo control(&ventana);
    control.setConexion(cn);

    estado->setText("1");
    ui::UbicarBusquedaCodigo(&control, estado, 13, "0"); // Enter opens nothing
    EXPECT_FALSE(control.isVisible());
    ui::UbicarBusquedaCodigo(&control, estado, 49, "0");
    // isHidden() rather than isVisible(): the window is never shown, and a child of an unshown
    // window is not visible even after its own show().
    EXPECT_FALSE(control.isHidden());
    EXPECT_EQ(control.Tabla, "TA_ESTADOS");
    EXPECT_EQ(control.pos().x(), 16 + 80); // 1440, 2260 twips
    // 2260 / 15 is 150.67, which is no whole pixel, hence the tolerance.
    EXPECT_NEAR(control.pos().y(), 2260 / 15.0, 1.0);
    // The field is 100 px, or 1500 twips, so the minimum width applies.
    EXPECT_EQ(control.Width(), 3900);
    EXPECT_EQ(estado->text(), control.CodigoAnt());
    control.hide();

    // The next field searches its own table (the control's table is not kept from the first one).
    ui::UbicarBusquedaCodigo(&control, tecnico, 65, "0");
    EXPECT_EQ(control.Tabla, "V_TA_TECNICOS");
    // The prefix is dropped only in the control's table. The field keeps its full Tag, so a later
    // search on it starts from the same name.
    EXPECT_EQ(tecnico->property("Tag").toString(), "FIS_V_TA_TECNICOS");
    control.hide();

    ui::UbicarBusquedaCodigo(&control, cpte, 65, "0");
    EXPECT_EQ(control.Tabla, "V_TA_Cpte");
    EXPECT_EQ(cpte->property("Tag").toString(), "Vt_TA_Cpte");
}

} // namespace
