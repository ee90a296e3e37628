// The task-description editor: the save keeps the text as typed, the print cuts lines at 120
// characters and goes on to a new page at the bottom limit.
#include "Captura.h"
#include "OrdenesFixture.h"

#include "workorders/frmDescAdicional.h"

#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace ordenestest {
namespace descadicional {

// Exercises the description editor on two levels: the static splitter that turns a text into print
// pieces, and the dialog itself, driven by setting its table and row ID and then calling its
// button handlers directly. Results are read back from the database, from the scripted message
// boxes or from a printed PDF. The save tests name the row before pressing accept, since table and
// ID together select what is written.
const QString OT = QStringLiteral("000200000050X");
class DescAdicional : public OrdenesFixture {};

TEST_F(DescAdicional, PartesDeImpresion) {
    const QString a120(120, 'a');
    struct Caso {
        QString texto;
        QStringList partes;
    };
    // A carriage return closes a piece even when nothing precedes it, and an empty text still
    // gives one empty piece. In the last case the line feed left after "corto" uses one of the 120
    // places and is then dropped, so 130 letters split as 119 and 11 rather than 120 and 10.
    const Caso casos[] = {
        {"", {""}},
        {a120, {a120}},
        {a120 + "b", {a120, "b"}},
        {"\r" + a120, {"", a120}},
        {"uno\r\ndos", {"uno", "dos"}},
        {QString(250, 'x'), {QString(120, 'x'), QString(120, 'x'), QString(10, 'x')}},
        {"corto\r\n" + QString(130, 'y'), {"corto", QString(119, 'y'), QString(11, 'y')}}, // the LF counts
    };
    for (const Caso& c : casos)
        EXPECT_EQ(frmDescAdicional::PartesImpresion(c.texto), c.partes) << c.texto.left(20).toStdString();
}

TEST_F(DescAdicional, GuardaElTextoTalCualEnLaColumnaDeSuTabla) {
    orden(OT);
    const qint64 id = tarea(OT, "   1");
    sqlite(
        "INSERT INTO V_MV_DIARIOS (IDDIARIO, TC, IDCOMPROBANTE, IDTAREA, OBSERVACIONES) VALUES (90, 'OT', ?, '   1', 'x')",
        {OT});
    // The editor finds the row by ID, not by the IDDIARIO of 90 inserted above, so the new row's
    // ID is read back.
    const qint64 diario = valor("SELECT MAX(ID) FROM V_MV_DIARIOS").toLongLong();

    frmDescAdicional f;
    f.Tabla = "V_MV_CpteTareas";
    f.ID = QString::number(id);
    // The apostrophe would end a quoted SQL literal early, and the line break must survive the
    // round trip.
    f.txtAdic->setPlainText("Revisar el equipo de D'Angelo\nlínea 2");
    f.cmdAceptar_Click();
    EXPECT_FALSE(f.Cancelado);
    EXPECT_EQ(valor("SELECT DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS WHERE ID = ?", {id}).toString(),
              "Revisar el equipo de D'Angelo\nlínea 2");

    // The same dialog on the other table writes OBSERVACIONES instead of DESCRIPCIONADICIONAL. A
    // cleared text is stored as an empty string, not as NULL.
    frmDescAdicional g;
    g.Tabla = "V_MV_Diarios";
    g.ID = QString::number(diario);
    g.txtAdic->clear();
    g.cmdAceptar_Click();
    const QVariant v = valor("SELECT OBSERVACIONES FROM V_MV_DIARIOS WHERE ID = ?", {diario});
    EXPECT_FALSE(v.isNull());
    EXPECT_EQ(v.toString(), "");

    frmDescAdicional h;
    h.Tabla = "V_MV_CpteTareas";
    h.ID = QString::number(id);
    h.txtAdic->setPlainText("otro");
    h.cmdCancelar_Click();
    EXPECT_TRUE(h.Cancelado);
    EXPECT_EQ(valor("SELECT DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS WHERE ID = ?", {id}).toString(),
              "Revisar el equipo de D'Angelo\nlínea 2");
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The line was deleted by another workstation while the editor was open: the operator is told,
// nothing is written and the text stays in the window.
TEST_F(DescAdicional, LineaBorradaEnOtroPuestoSeAvisa) {
    orden(OT);
    const qint64 id = tarea(OT, "   1");
    frmDescAdicional f;
    f.Tabla = "V_MV_CpteTareas";
    f.ID = QString::number(id);
    f.show();
    f.txtAdic->setPlainText("Cambiar el compresor");
    sqlite("DELETE FROM V_MV_CPTETAREAS WHERE ID = ?", {id});
    // Taken after the deletion, so that any difference found later comes from the save alone.
    const auto antes = foto();
    f.cmdAceptar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("La tarea ya no existe"));
    EXPECT_TRUE(cambiosDesde(antes).ninguno());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.txtAdic->toPlainText(), "Cambiar el compresor");
}

TEST_F(DescAdicional, ImprimeEnPaginasSinRepetirEncabezados) {
    orden(OT);
    const qint64 id = tarea(OT, "   1");
    frmDescAdicional f;
    f.Tabla = "V_MV_CpteTareas";
    f.ID = QString::number(id);
    QStringList lineas;
    // Ninety lines overflow one page. Finding the last one proves that printing went on to the
    // end, and the order number heading must still appear just once.
    for (int i = 1; i <= 90; ++i) lineas << QStringLiteral("Paso %1 del service de la cámara frigorífica").arg(i);
    f.txtAdic->setPlainText(lineas.join('\n'));
    f.resize(530, 300);
    f.show();
    Captura(&f, "descripcion_adicional");

    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.path() + "/tarea.pdf");
    ASSERT_TRUE(f.Imprimir(&pdf));
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    // Printing has already been asserted here, so a machine without the tool skips only the checks
    // on the text.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext no está instalado";
    QProcess p;
    p.start(pdftotext, {"-layout", dir.path() + "/tarea.pdf", "-"});
    ASSERT_TRUE(p.waitForFinished(20000));
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(texto.count("Orden de Trabajo Nro. " + OT), 1);
    EXPECT_TRUE(texto.contains("Responsable..")) << texto.left(400).toStdString();
    EXPECT_TRUE(texto.contains("1 - JUAN PEREZ"));
    EXPECT_TRUE(texto.contains("Paso 90 del service"));
    // pdftotext ends each page with a form feed, so two of them mean at least two pages.
    EXPECT_GE(texto.count('\f'), 2); // more than one page
}

} // namespace descadicional
} // namespace ordenestest
