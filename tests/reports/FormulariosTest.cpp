// The up/down control, the work-order progress form and the task additional-data form.
#include "reports/FrmDatosAdicTareas.h"
#include "reports/FrmProyect.h"
#include "reports/QzArribaAbajo.h"
#include "support/BaseEmpresa.h"

#include "platform/office/Rtf.h"
#include "platform/office/SpellCheck.h"
#include "support/SaleConTab.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

namespace reportstest {
namespace {

// A picture is taken only when AGENDA_CAPTURAS names a folder; without it the function returns
// before show(), so an ordinary run leaves the widget as the test had it.
void captura(QWidget& w, const char* nombre) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    w.show();
    // The show and layout events have to be handled before grab(), or the picture could show a
    // form not yet laid out.
    QApplication::processEvents();
    w.grab().save(QDir(dir).filePath(QString::fromLatin1(nombre)));
}

// Counts the Change signals beside the value, so a step that tells nothing, or an assignment that
// does tell, shows up as a wrong total.
TEST(QzArribaAbajoTest, StepsByItsIntervalAndTellsEveryStep) {
    reports::QzArribaAbajo c;
    int cambios = 0;
    QObject::connect(&c, &reports::QzArribaAbajo::Change, [&] { ++cambios; });
    EXPECT_EQ(c.Valor(), 0);
    c.CmdArriba->click();
    EXPECT_EQ(c.Valor(), 1);
    c.CmdAbajo->click();
    c.CmdAbajo->click();
    EXPECT_EQ(c.Valor(), -1) << "no stop at zero";
    // setValor and setValorIntervalo emit no Change here: the 6 expected below is one step up, two
    // down and three up of 15, and those three give 45.
    c.setValor(0);
    c.setValorIntervalo(15);
    for (int i = 0; i < 3; ++i) c.CmdArriba->click();
    EXPECT_EQ(c.Valor(), 45);
    EXPECT_EQ(cambios, 6);
    // With an interval of zero the click leaves 45 as it is but still counts as a step, so the
    // signals go from 6 to 7.
    c.setValorIntervalo(0);
    c.CmdArriba->click();
    EXPECT_EQ(c.Valor(), 45);
    EXPECT_EQ(cambios, 7);
    // Any key: down on press, up on release.
    c.setValorIntervalo(5);
    // sendEvent delivers at once, so the value can be read without running the event loop. The
    // press takes 45 to 40 and the release brings it back, two more signals: 7 to 9.
    QKeyEvent baja(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier), sube(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&c, &baja);
    EXPECT_EQ(c.Valor(), 40);
    QApplication::sendEvent(&c, &sube);
    EXPECT_EQ(c.Valor(), 45);
    EXPECT_EQ(cambios, 9);
    // A step stops at the 32-bit limit.
    c.setValor(std::numeric_limits<qint32>::max() - 2);
    // The interval is still 5 and the value sits 2 below the limit: a plain addition would pass it
    // by 3, and the step has to end on the limit itself.
    c.CmdArriba->click();
    EXPECT_EQ(c.Valor(), std::numeric_limits<qint32>::max());
    c.resize(40, 60);
    c.show(); // a hidden widget gets its resize when it is shown
    QApplication::processEvents();
    // In a box of 40 by 60 both buttons take the full width and a height of 20. The upper one
    // covers rows 0 to 19 and the lower starts at 21, which leaves row 20 free between them.
    EXPECT_EQ(c.CmdArriba->geometry(), QRect(0, 0, 40, 20));
    EXPECT_EQ(c.CmdAbajo->geometry(), QRect(0, 21, 40, 20));
}

class FormulariosTest : public testsupport::BaseEmpresaFixture {
protected:
    void SetUp() override {
        BaseEmpresaFixture::SetUp();
        dbs = std::make_unique<schema::TestDatabases>();
        // The databases must exist before they are opened. The wrapper carries a fatal failure
        // inside the opening function out to SetUp, and gtest then skips the test body.
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    }
    // Writes one order due on 15 March 2026 with its planned time and its diary rows. HORAS is
    // compared as minutes: 240 planned against 120 worked comes out as 50 %.
    void orden(const QString& id, int horas, std::initializer_list<std::pair<const char*, int>> trabajo) {
        sqlite(
            QStringLiteral(
                "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, FECHAESTFIN) VALUES ('OT', ?, 0, '2026-03-15 00:00:00')"),
            {id});
        // The planned time is split over two task rows, so a result read from a single row would
        // be wrong. The second takes the rest, not another half: 5 would give 2 and 3.
        sqlite(
            QStringLiteral(
                "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, HORAS) VALUES ('OT', ?, 0, 1, ?)"),
            {id, horas / 2});
        sqlite(
            QStringLiteral(
                "INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, HORAS) VALUES ('OT', ?, 0, 2, ?)"),
            {id, horas - horas / 2});
        for (const auto& [tec, min] : trabajo)
            sqlite(
                QStringLiteral(
                    "INSERT INTO V_MV_DIARIOS (TC, IDCOMPROBANTE, FECHA, IDTECNICO, MINUTOS) VALUES ('OT', ?, '2026-03-01 10:00:00', ?, ?)"),
                {id, QString::fromLatin1(tec), min});
    }
};

TEST_F(FormulariosTest, ProgressSharesTotalAndExcess) {
    struct Caso {
        const char* id;
        int horas;
        std::initializer_list<std::pair<const char*, int>> trabajo;
        QStringList textos;
        const char* porcentaje;
        bool excedido;
        const char* exceso;
    };
    // Shares are parts of the planned time. In the second case 300 and 60 of 240 give 125 % and 25
    // %, so the total of 150 % reads as 100 % with 50 % apart as excess. With nothing planned
    // there is no base to divide by, and the 60 minutes worked yield no shares and 0 %.
    const Caso casos[] = {
        {"000100000901X",
         240,
         {{"   1", 120}, {"   2", 60}},
         {"50% - JUAN PEREZ", "25% - CARLOS RODRIGUEZ"},
         "75 % Realizado",
         false,
         ""},
        {"000100000902X",
         240,
         {{"   1", 300}, {"   2", 60}},
         {"125% - JUAN PEREZ", "25% - CARLOS RODRIGUEZ"},
         "100 % Realizado",
         true,
         "50 %"},
        {"000100000903X", 0, {{"   1", 60}}, {}, "0 % Realizado", false, ""},
        {"000100000904X", 90, {}, {}, "0 % Realizado", false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        orden(QString::fromLatin1(c.id), c.horas, c.trabajo);
        const reports::AvanceOrden a = reports::CalculaAvance(QString::fromLatin1(c.id), QDate(2026, 3, 5));
        QStringList textos;
        for (const auto& t : a.tecnicos) textos << t.texto;
        EXPECT_EQ(textos, c.textos);
        EXPECT_EQ(a.textoPorcentaje, QString::fromLatin1(c.porcentaje));
        EXPECT_EQ(a.excedido, c.excedido);
        EXPECT_EQ(a.textoExceso, QString::fromLatin1(c.exceso));
        // From 5 March to the due date of 15 March are 10 days. The text is expected only where
        // technicians are listed; the other orders leave it empty.
        EXPECT_EQ(a.textoDias, c.textos.isEmpty() ? QString() : QStringLiteral("10 dias para la entrega (15/03/2026)"));
    }
    // The form reads order 902 from the rows the loop has written, so it has to come after it. One
    // label named lblDesTec is expected per technician.
    reports::FrmProyect w;
    w.SucNroLetra = QStringLiteral("000100000902X");
    w.CargarProyect();
    EXPECT_EQ(w.lblPorcentaje->text(), QStringLiteral("100 % Realizado"));
    EXPECT_EQ(w.findChildren<QLabel*>(QStringLiteral("lblDesTec")).size(), 2);
    captura(w, "proyect.png");
}

TEST_F(FormulariosTest, AdditionalDataChecksEveryFieldOnOk) {
    reports::FrmDatosAdicTareas w;
    w.CodigoTarea = QStringLiteral("   3");
    w.Descripcion = QStringLiteral("REVISION GENERAL");
    w.DatosAdicionales = QStringLiteral("{\\rtf1\\ansi Equipo del cliente D'Amico: {\\b revisar}\\par}");
    w.FechaEstInicio = QStringLiteral("10/03/2026");
    w.FechaInicioComprobante = QStringLiteral("05/03/2026");
    w.IdTecnico = QStringLiteral("1");
    // The controls are filled from the fields set above, so those must be set before this call.
    w.Form_Load();
    EXPECT_EQ(w.lblTarea->text(), QStringLiteral("   3 - REVISION GENERAL"));
    EXPECT_TRUE(w.txtRtf->toPlainText().startsWith(QStringLiteral("Equipo del cliente D'Amico")));
    captura(w, "datos-adicionales.png");

    struct Caso {
        const char* nombre;
        QString inicio, fin, tecnico;
        QString mensaje; // empty: accepted
    };
    // The cases share one form, and the accepted one comes last because it replaces the form's
    // values; until then a refused case must leave the loaded 10/03/2026 in place. The voucher's
    // date is 05/03/2026, so a start on 01/03/2026 is too early.
    const Caso casos[] = {
        {"start before the voucher", "01/03/2026", "", "1",
         "La fecha estimada de Inicio no puede ser menor a la del movimiento"},
        {"start not a date", "31/02/2026", "", "1", "La Fecha Ingresada no es válida!!!"},
        {"end before start", "10/03/2026", "09/03/2026", "1", "La fecha estimada de fin no puede ser menor a la del inicio"},
        {"end not a date", "10/03/2026", "x", "1", "La Fecha Ingresada no es válida!!!"},
        {"unknown technician", "10/03/2026", "12/03/2026", "99", "El Técnico informado no Existe!!!"},
        {"all good", "11/03/2026", "12/03/2026", "2", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Drops the messages of the case before, so the count below speaks of this case alone.
        dlg->clear();
        // The indexes do not follow the order of the struct: 1 is the start, 0 the end and 2 the
        // technician.
        w.txtFields[1]->setText(c.inicio);
        w.txtFields[0]->setText(c.fin);
        w.txtFields[2]->setText(c.tecnico);
        w.CmdAceptar_Click();
        if (c.mensaje.isEmpty()) {
            EXPECT_FALSE(w.lHayError);
            EXPECT_TRUE(dlg->questions().isEmpty());
            EXPECT_EQ(w.FechaEstInicio, c.inicio);
            EXPECT_EQ(w.FechaEstFin, c.fin);
            EXPECT_EQ(w.IdTecnico, c.tecnico);
            EXPECT_EQ(w.LblResponsable->text(), QStringLiteral("CARLOS RODRIGUEZ"));
            EXPECT_TRUE(office::RtfToPlainText(w.DatosAdicionales).contains(QStringLiteral("D'Amico")));
        } else {
            EXPECT_TRUE(w.lHayError);
            // A wrong count has to stop the test here, as the next lines read the first message by
            // index.
            ASSERT_EQ(dlg->questions().size(), 1);
            EXPECT_EQ(dlg->questions()[0].prompt, c.mensaje);
            EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al operador..."));
            EXPECT_EQ(w.FechaEstInicio, QStringLiteral("10/03/2026")) << "nothing handed back";
        }
    }
}

// The technician typed and left with Tab: the responsible's name beside it is that technician's
// ("..." for an unknown one or none); leaving checks and says nothing.
TEST_F(FormulariosTest, AdditionalDataNamesTheTechnicianLeftWithTab) {
    reports::FrmDatosAdicTareas w;
    w.IdTecnico = QStringLiteral("1");
    w.Form_Load();
    dlg->clear();
    // The known technician comes first, so the unknown code after it shows that the name left in
    // the label is replaced and not kept.
    const std::pair<const char*, const char*> casos[] = {{"2", "CARLOS RODRIGUEZ"}, {"99", "..."}, {"", "..."}};
    for (const auto& [codigo, nombre] : casos) {
        SCOPED_TRACE(codigo);
        w.txtFields[2]->setText(QString::fromLatin1(codigo));
        testsupport::SaleConTab(w.txtFields[2]);
        EXPECT_EQ(w.LblResponsable->text(), QString::fromLatin1(nombre));
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_FALSE(w.lHayError);
}

// The rich text's escapes for accented letters use apostrophes: loading keeps them, an unedited text
// goes back byte for byte, and an edited one keeps every accented letter and apostrophe.
TEST_F(FormulariosTest, AdditionalDataKeepsAccentsAndApostrophes) {
    // Each \' is followed by two hexadecimal digits of the code page: f3 is ó, f1 is ñ and fc is
    // ü. The apostrophe in D'Amico has no backslash and is plain text.
    const QString guardado =
        QStringLiteral("{\\rtf1\\ansi\\ansicpg1252 Reparaci\\'f3n del ca\\'f1o, ping\\'fcino de D'Amico\\par}");
    reports::FrmDatosAdicTareas w;
    w.DatosAdicionales = guardado;
    w.FechaEstInicio = QStringLiteral("10/03/2026");
    w.IdTecnico = QStringLiteral("1");
    w.Form_Load();
    EXPECT_EQ(w.txtRtf->toPlainText().trimmed(), QStringLiteral("Reparación del caño, pingüino de D'Amico"));
    w.CmdAceptar_Click();
    ASSERT_FALSE(w.lHayError);
    EXPECT_EQ(w.DatosAdicionales, guardado);

    // A second form is loaded from the same text, because the first one covers the way back
    // without an edit.
    reports::FrmDatosAdicTareas editada;
    editada.DatosAdicionales = guardado;
    editada.FechaEstInicio = QStringLiteral("10/03/2026");
    editada.IdTecnico = QStringLiteral("1");
    editada.Form_Load();
    // Without this move the new words would go in where the cursor stands after loading and not
    // behind the text.
    editada.txtRtf->moveCursor(QTextCursor::End);
    editada.txtRtf->insertPlainText(QStringLiteral(" y el señor O'Neil"));
    editada.CmdAceptar_Click();
    ASSERT_FALSE(editada.lHayError);
    const QString texto = office::RtfToPlainText(editada.DatosAdicionales);
    // The two parts are looked for one by one, so a line end between the stored text and the added
    // words does not matter.
    for (const QString& parte : {QStringLiteral("Reparación del caño, pingüino de D'Amico"), QStringLiteral("señor O'Neil")})
        EXPECT_TRUE(texto.contains(parte)) << qPrintable(texto);
}

TEST_F(FormulariosTest, SpellCheckCorrectsTheTextAndKeepsItsFormat) {
    office::SpellChecker corrector;
    if (!corrector.isValid()) GTEST_SKIP() << "no Spanish dictionary";
    QTextDocument doc;
    office::RtfToDocument(QStringLiteral("{\\rtf1\\ansi Se realizo la {\\b reparasion} del equipo\\par}"), &doc);
    QStringList vistas;
    // The callback answers with the word to put in place. Giving back the same word leaves it and
    // is not counted, so the result is 1 however many other words the dictionary questions.
    const int n = reports::CorrigeOrtografia(&doc, corrector, [&](const QString& palabra, const QStringList& sugerencias) {
        vistas << palabra;
        if (palabra == QLatin1String("reparasion")) return std::optional<QString>(QStringLiteral("reparación"));
        return std::optional<QString>(palabra); // leave the others
    });
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(vistas.contains(QStringLiteral("reparasion")));
    const QString texto = doc.toPlainText();
    const int pos = int(texto.indexOf(QStringLiteral("reparación")));
    ASSERT_GE(pos, 0) << texto.toStdString();
    QTextCursor c(&doc);
    // charFormat() describes the character before the cursor, so the position must lie inside the
    // word: two past its start looks at its second letter. Position 2 looks at the first word in
    // the same way, which was not bold.
    c.setPosition(pos + 2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(2);
    EXPECT_NE(c.charFormat().fontWeight(), QFont::Bold);
}

} // namespace
} // namespace reportstest
