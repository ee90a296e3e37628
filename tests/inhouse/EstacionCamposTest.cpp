/*
 * Checks the workstation helper, the form field helpers and the conversion of recordset fields to
 * text, using widgets built in each test and a small in-memory database. The field helpers know a
 * control by its dynamic properties "DataField", "index" and "Tag", so the tests set these by
 * hand. The function that opens files and addresses is replaced by one that records them, and the
 * test that does so has to take it out again. The two database tests each get their own tables
 * from memoryDb().
 */
#include "platform/inhouse/CamposFormulario.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "platform/ado/Ado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace inhouse;

TEST(EstacionTrabajo, NamesAndTemporaryFolder) {
    EXPECT_FALSE(gEstacion().NombreEquipo().isEmpty());
    EXPECT_FALSE(gEstacion().UsuarioWindows().isEmpty());
    const QString tmp = gEstacion().CarpetaTemporal();
    // The closing slash lets a caller append a file name directly.
    EXPECT_TRUE(tmp.endsWith('/'));
    const QFileInfo info(tmp);
    EXPECT_TRUE(info.isDir());
    EXPECT_TRUE(info.isWritable());
    // The mask keeps the read and write bits of group and others; 0 means that none of them is
    // set. Execute bits are not looked at.
    EXPECT_EQ(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup), 0);
}

TEST(EstacionTrabajo, EjecutaArchivoOpensFilesAndAddressesWithoutAShell) {
    QList<QUrl> opened;
    // The replacement records the address and answers true, so no program is started while the
    // test runs.
    EstacionTrabajo::setAbridor([&](const QUrl& u) {
        opened << u;
        return true;
    });
    QTemporaryDir dir;
    // A shell would end the command at the ";" and run the rest of the name as another one. The
    // whole name has to arrive as one file address.
    const QString file = QDir(dir.path()).filePath("informe; rm -rf x.pdf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(gEstacion().EjecutaArchivo(0, "", file, "", "", 6));
    EXPECT_TRUE(gEstacion().EjecutaArchivo(0, "", "https://www.afip.gob.ar/constancia?cuit=20123456789", "", "", 0));
    // A missing file and an empty name give false and never reach the opener, which is why two
    // addresses are recorded for four calls.
    EXPECT_FALSE(gEstacion().EjecutaArchivo(0, "", QDir(dir.path()).filePath("no-existe.pdf"), "", "", 0));
    EXPECT_FALSE(gEstacion().EjecutaArchivo(0, "", "", "", "", 0));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_EQ(opened[1].host(), "www.afip.gob.ar");
    // The lambda refers to the local list "opened", so it must not stay installed once this test
    // returns.
    EstacionTrabajo::setAbridor(nullptr);
}

TEST(EstacionTrabajo, AjustaFormularioFitsTheScreen) {
    QWidget w;
    // Too large and also off the screen, so both the size and the position have to change.
    w.resize(100000, 100000);
    w.move(-5000, -5000);
    gEstacion().AjustaFormulario(&w);
    // A null window is accepted and ignored.
    gEstacion().AjustaFormulario(nullptr);
    QScreen* screen = w.screen();
    ASSERT_NE(screen, nullptr);
    // The frame, not just the client area, must fit in the part of the screen that panels leave
    // free.
    EXPECT_TRUE(screen->availableGeometry().contains(w.frameGeometry()));
}

TEST(CamposFormulario, IndiceCampoFindsTheBoundElementIgnoringCase) {
    QWidget window;
    QList<QLineEdit*> txtFields;
    const char* fields[] = {"SUCURSAL", "IDTecnico", "Matricula", "Descripcion"};
    for (int i = 0; i < 4; ++i) {
        auto* e = new QLineEdit(&window);
        e->setObjectName("txtFields");
        // The indexes start at 10 so that they differ from the positions: "IDTECNICO" is at
        // position 1 and must give 11.
        e->setProperty("index", i + 10);
        e->setProperty("DataField", fields[i]);
        txtFields << e;
    }
    EXPECT_EQ(gCampos().IndiceCampo("IDTECNICO", txtFields), 11);
    EXPECT_EQ(gCampos().IndiceCampo("matricula", txtFields), 12);
    // Blanks after the column name do not count.
    EXPECT_EQ(gCampos().IndiceCampo("sucursal ", txtFields), 10);
    EXPECT_EQ(gCampos().IndiceCampo("NUMERO", txtFields), -1);
    // Without an "index" property the position in the array is the index.
    QLabel a, b;
    // Neither label has an "index" and the first has no "DataField" either; the match is the
    // second one, so the answer is its position, 1.
    b.setProperty("DataField", "Matricula");
    EXPECT_EQ(gCampos().IndiceCampo("MATRICULA", {&a, &b}), 1);

    txtFields[0]->setText("1");
    txtFields[3]->setText("algo");
    auto* other = new QLineEdit(&window);
    other->setObjectName("txtFieldsNov");
    other->setProperty("index", 0);
    other->setText("queda");
    // The name is compared whole and without regard to case: "TXTFIELDS" clears the txtFields
    // boxes but not txtFieldsNov, which only begins the same way.
    gCampos().LimpiaCampos(&window, "TXTFIELDS");
    EXPECT_TRUE(txtFields[0]->text().isEmpty());
    EXPECT_TRUE(txtFields[3]->text().isEmpty());
    EXPECT_EQ(other->text(), "queda");
    // Without a name the box spared above is cleared too.
    gCampos().LimpiaCampos(&window);
    EXPECT_TRUE(other->text().isEmpty());
}

TEST(CamposFormulario, FiltraTeclaByTag) {
    QLineEdit fecha, hora, libre, horaCompleta, horaElegida;
    fecha.setProperty("Tag", "Fecha");
    hora.setProperty("Tag", "FMTHORA");
    // A time box takes one ":": typed over "08:00" with the minutes selected it is dropped; typed
    // over a selection that holds the colon it replaces it.
    for (QLineEdit* e : {&horaCompleta, &horaElegida}) {
        e->setProperty("Tag", "FMTHORA");
        e->setText("08:00");
    }
    // Positions count from 0: start 3, length 2 selects "00" and leaves the colon in place; start
    // 2, length 3 selects ":00".
    horaCompleta.setSelection(3, 2);
    horaElegida.setSelection(2, 3);
    struct Case {
        QLineEdit* field;
        int key;
        int want;
    };
    // A wanted 0 means the key is dropped. The date box turns "-" and "." into "/", the time box
    // turns "." into ":", backspace (8) passes, and a box without a tag takes letters.
    const Case cases[] = {
        {&fecha, '5', '5'},        {&fecha, '/', '/'},       {&fecha, '-', '/'},      {&fecha, '.', '/'},
        {&fecha, 'a', 0},          {&fecha, 8, 8},           {&hora, '.', ':'},       {&hora, ':', ':'},
        {&hora, 'x', 0},           {&libre, 'x', 'x'},       {&horaCompleta, ':', 0}, {&horaCompleta, '.', 0},
        {&horaCompleta, '3', '3'}, {&horaElegida, ':', ':'},
    };
    for (const auto& c : cases) {
        // FiltraTecla changes the key through its argument, so it works on a copy of the constant
        // case.
        int k = c.key;
        gCampos().FiltraTecla(c.field, k);
        EXPECT_EQ(k, c.want) << c.key;
    }
    EXPECT_TRUE(gCampos().EsTeclaConfirma(13));
    EXPECT_FALSE(gCampos().EsTeclaConfirma(9));
}

namespace {
// Opens a new in-memory database with one full row and one that is null except for its code. The
// codes are stored four wide, digits to the right ("   1") and letters to the left ("OT  "). The
// database lasts as long as the returned connection.
std::shared_ptr<ado::Connection> memoryDb() {
    auto cn = std::make_shared<ado::Connection>();
    cn->setCursorLocation(ado::adUseClient);
    cn->Open("PROVIDER=SQLOLEDB;Server=sqlite;Database =:memory:;");
    cn->Execute("CREATE TABLE V_TA_TAREAS (IDTAREA VARCHAR(4) NOT NULL, DESCRIPCION VARCHAR(100) NULL, HORAS INT NULL, "
                "IMPORTE MONEY NULL, FECHA DATETIME NULL)");
    cn->Execute("INSERT INTO V_TA_TAREAS (IDTAREA, DESCRIPCION, HORAS, IMPORTE, FECHA) "
                "VALUES ('   1', 'D''Angelo', 90, 1234.5, '05/03/2026 10:30')");
    cn->Execute(
        "INSERT INTO V_TA_TAREAS (IDTAREA, DESCRIPCION, HORAS, IMPORTE, FECHA) VALUES ('OT  ', NULL, NULL, NULL, NULL)");
    return cn;
}
} // namespace

TEST(CamposFormulario, PreparaCamposLimitsTextBoxesToTheirColumns) {
    auto cn = memoryDb();
    QWidget window;
    QList<QLineEdit*> txtFields;
    for (const char* f : {"idtarea", "Descripcion", "HORAS", "SinColumna"}) {
        auto* e = new QLineEdit(&window);
        e->setProperty("DataField", f);
        txtFields << e;
    }
    gCampos().PreparaCampos(txtFields, "V_TA_TAREAS", cn);
    EXPECT_EQ(txtFields[0]->maxLength(), 4);
    EXPECT_EQ(txtFields[1]->maxLength(), 100);
    // A numeric column and a field without a column set no limit, so the boxes keep the length of
    // a new QLineEdit.
    EXPECT_EQ(txtFields[2]->maxLength(), QLineEdit().maxLength());
    EXPECT_EQ(txtFields[3]->maxLength(), QLineEdit().maxLength());
}

TEST(UtilidadesComunesCampos, ValorCampoReadsRecordsetFields) {
    auto cn = memoryDb();
    ado::Recordset rs;
    // Nulls sort lowest, so descending order puts the row with 90 hours first and the null row
    // second.
    rs.Open("SELECT IDTAREA, DESCRIPCION, HORAS, IMPORTE, FECHA FROM V_TA_TAREAS ORDER BY HORAS DESC", cn,
            ado::adOpenStatic);
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["IDTAREA"]), "   1");
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["DESCRIPCION"]), "D'Angelo");
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["HORAS"]), "90");
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["IMPORTE"]), "1234,5");
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["FECHA"]), "05/03/2026 10:30:00");
    EXPECT_EQ(gUtil().CodigoFijo("1", 4), gUtil().ValorCampo(rs.Fields()["IDTAREA"]));
    rs.MoveNext();
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["DESCRIPCION"]), "");
    EXPECT_EQ(gUtil().ValorCampo(rs.Fields()["FECHA"]), "");
    // The fixed form of a code with letters finds its stored row.
    auto found =
        cn->Execute("SELECT COUNT(*) FROM V_TA_TAREAS WHERE IDTAREA = ?", QVariantList{gUtil().CodigoFijo("OT", 4)});
    EXPECT_EQ(found->Fields().Item(0).Value().toInt(), 1);
    // Blanks at the end do not count in the comparison, so 'OT' also finds the stored 'OT  '.
    auto plain = cn->Execute("SELECT COUNT(*) FROM V_TA_TAREAS WHERE IDTAREA = 'OT'");
    EXPECT_EQ(plain->Fields().Item(0).Value().toInt(), 1);
}
