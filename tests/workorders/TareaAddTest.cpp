// The task entry window of a work order: opened by the caller on an order, saves one task line,
// deletes the order's lines after two questions, never those of an invoiced order.
#include "Captura.h"
#include "OrdenesFixture.h"

#include "base/Clock.h"
#include "workorders/BarraAcciones.h"
#include "workorders/frmTareaAdd.h"
#include "platform/inhouse/BusquedaCodigo.h"
#include "platform/inhouse/ConsultaCodigos.h"
#include "platform/inhouse/UtilidadesComunes.h"
#include "support/SaleConTab.h"

#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace ordenestest {
namespace tareaadd {

// Drives the task entry window through its own handlers: fields are written by name, key and
// toolbar handlers are called directly or key events sent, and the outcome is read from the
// fields, the scripted dialogs in dlg and the rows of V_MV_CPTETAREAS. A test stores the order
// with orden() when the case needs one, then opens it with abre(), since the window loads the
// order at that moment. Answers have to be queued before the command that asks for them, and
// dlg->clear() between steps lets each count of questions start at zero. Where a test must prove
// that nothing else changed, foto() is taken first and cambiosDesde() compares against it.
const QString OT = QStringLiteral("000200000060X");

class TareaAdd : public OrdenesFixture {
protected:
    // The caller's protocol: the order's number, then Enter on LETRA.
    void abre(frmTareaAdd& f, const QString& ot = OT) {
        // The order number is cut by position: "000200000060X" gives "0002" for SUCURSAL,
        // "00000060" for NUMERO and "X" for LETRA. A constant of another length would fill the
        // wrong fields.
        f.PonTexto("SUCURSAL", ot.left(4));
        f.PonTexto("NUMERO", ot.mid(4, 8));
        f.PonTexto("LETRA", ot.right(1));
        f.PonTexto("IDCOMPLEMENTO", "0");
        // Enter (13) is what triggers the load, so the four fields above have to be filled before
        // it. The 2 is the fixed index of LETRA; the tests look up other fields with Indice().
        f.TxtFields_KeyDown(2, 13, 0);
    }
    // Counts the lines of OT only, whoever wrote them: those stored by the window and those
    // planted with tarea().
    qint64 lineas() { return cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + OT + "'"); }
};

TEST_F(TareaAdd, AbreLaOrdenYGrabaUnaLinea) {
    // FECHA is the workstation's date, not the server's
    base::Clock::setWorkstationNow(QDateTime(QDate(2031, 7, 14), QTime(23, 59, 30)));
    // The server is one minute ahead, 00:00:30 against 23:59:30, which puts it on the next day.
    // The two dates differ, so "14/07/2031" below can only come from the workstation's clock.
    base::Clock::setServerNow(QDateTime(QDate(2031, 7, 15), QTime(0, 0, 30)));
    orden(OT);
    frmTareaAdd f;
    abre(f);
    EXPECT_EQ(f.Texto("CUENTA"), "1120100001");
    EXPECT_EQ(f.Texto("MATRICULA"), "AB-123-CD");
    EXPECT_EQ(f.lbldesc[1]->text(), "Consorcio Av. Rivadavia 5400");
    // Label 0 belongs to the technician and shows "..." until a known code is entered; label 1
    // already carries the name of the order's account.
    EXPECT_EQ(f.lbldesc[0]->text(), "...");
    EXPECT_EQ(f.Texto("FECHA"), "14/07/2031");
    EXPECT_TRUE(f.Campo("IDTecnico")->isEnabled());
    EXPECT_FALSE(f.Campo("CUENTA")->isEnabled());
    // Button 2 goes on with a loaded order; the cancel test expects it off again.
    EXPECT_TRUE(f.TbarAcciones->Estado(2));
    EXPECT_TRUE(dlg->questions().isEmpty());

    f.PonTexto("IDTecnico", "1");
    // Enter on the field looks the code up and fills the label, as it does below for IdTarea and
    // its Descripcion.
    f.TxtFields_KeyDown(f.Indice("IDTecnico"), 13, 0);
    EXPECT_EQ(f.lbldesc[0]->text(), "JUAN PEREZ");
    f.PonTexto("IdTarea", "3");
    f.TxtFields_KeyDown(f.Indice("IdTarea"), 13, 0);
    EXPECT_EQ(f.Texto("Descripcion"), "CARGA DE GAS REFRIGERANTE R410A");
    // Stored as minutes although the column is called HORAS: 1 * 60 + 30 = 90 in the row compared
    // below.
    f.PonTexto("TiempoEstimado", "01:30");
    // The apostrophe would end a SQL string literal early if the text were spliced into the
    // statement; the row below must hold it unchanged.
    f.PonTexto("Observaciones", "Llamar a D'Angelo antes");
    f.resize(f.size());
    f.show();
    Captura(&f, "insertar_tareas");
    // The command is given here as "Grabar" and elsewhere as "GRABAR"; the window has to take both
    // spellings.
    f.TbarAcciones_AccionBarra("Grabar");
    // GoogleTest evaluates the streamed message only when the assertion fails, so questions()[0]
    // is read only when there is a question to show.
    ASSERT_TRUE(dlg->questions().isEmpty()) << dlg->questions()[0].prompt.toStdString();
    // In SQLite a NULL operand makes a whole || chain NULL, so the columns that may be empty go
    // through IFNULL and show as "-". The codes typed as "3" and "1" are stored padded to four
    // characters, "   3" and "   1", and the first line of the order gets SECUENCIA 1.
    EXPECT_EQ(
        valor("SELECT TC || '|' || IDCOMPROBANTE || '|' || IDCOMPLEMENTO || '|' || IDTAREA || '|' || DESCRIPCION || '|' || "
              "HORAS || '|' || DESCRIPCIONADICIONAL || '|' || IDTECNICO || '|' || USUARIO || '|' || "
              "IFNULL(FECHAREALFIN, '-') || '|' || SECUENCIA || '|' || FECHAESTINICIO || '|' || IFNULL(PRIORIDAD, '-') "
              "FROM V_MV_CPTETAREAS WHERE "
              "IDCOMPROBANTE = ?",
              {OT})
            .toString(),
        "OT|" + OT +
            "|0|   3|CARGA DE GAS REFRIGERANTE R410A|90|Llamar a D'Angelo antes|   1|JPEREZ|-|1|2031-07-14 00:00:00|4");
    // A successful save hides the window and empties it, which is how these tests tell it from a
    // refused one.
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.Texto("CUENTA").isEmpty());
    // Entering a task must leave no state movement and no journal row behind; only the line itself
    // is stored.
    EXPECT_EQ(cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + OT + "'"), 0);
    EXPECT_EQ(cuenta("V_MV_DIARIOS", "IDCOMPROBANTE = '" + OT + "'"), 0);
}

// Each attempt pairs one unknown code with a known one, technician 42 with task 3 and then
// technician 2 with task 777, so the message shows which of the two checks refused the save.
TEST_F(TareaAdd, DatosInvalidosNoGraban) {
    orden(OT);
    frmTareaAdd f;
    abre(f);
    f.PonTexto("IDTecnico", "42");
    f.PonTexto("IdTarea", "3");
    f.TbarAcciones_AccionBarra("GRABAR");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "El Técnico informado no es válido!!!");
    EXPECT_EQ(dlg->questions()[0].title, "Aviso al operador...");
    f.PonTexto("IDTecnico", "2");
    f.PonTexto("IdTarea", "777");
    f.TbarAcciones_AccionBarra("GRABAR");
    // The list was not cleared after the first refusal, so the second message is the last one, not
    // the first.
    EXPECT_EQ(dlg->questions().last().prompt, "El Código Informado no es correcto");
    EXPECT_EQ(lineas(), 0);
    // A refused save keeps the order loaded and the fields open for correction.
    EXPECT_TRUE(f.Campo("IdTarea")->isEnabled());
}

// A time that is not h:mm or hh:mm is refused with the fields kept; a save refused for the task code
// keeps the time and observations typed; the corrected save stores the minutes typed, and only the
// one line.
TEST_F(TareaAdd, TiempoMalEscritoYCodigoDesconocidoNoPierdenLoTipeado) {
    orden(OT);
    frmTareaAdd f;
    abre(f);
    f.PonTexto("IDTecnico", "1");
    f.PonTexto("IdTarea", "3");
    f.PonTexto("Observaciones", "Llevar escalera");
    // Taken once, before the first attempt, so the comparison after the loop covers all the
    // refused saves together.
    const auto antes = foto();
    // Each value breaks the format in its own way: a comma for the colon, letters, no colon at
    // all, minutes above 59, and a single minute digit.
    for (const char* malo : {"1,5", "ab:cd", "130", "1:75", "1:5"}) {
        dlg->clear();
        f.PonTexto("TiempoEstimado", malo);
        f.TbarAcciones_AccionBarra("GRABAR");
        ASSERT_EQ(dlg->questions().size(), 1) << malo;
        EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("El tiempo informado no es válido")) << malo;
        EXPECT_EQ(f.Texto("TiempoEstimado"), QString(malo));
        EXPECT_EQ(f.Texto("Observaciones"), "Llevar escalera");
        EXPECT_TRUE(f.Campo("IdTarea")->isEnabled());
    }
    dlg->clear();
    // The time is now valid, so the refusal that follows can only come from task code 777.
    f.PonTexto("TiempoEstimado", "1:15");
    f.PonTexto("IdTarea", "777");
    f.TbarAcciones_AccionBarra("GRABAR");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "El Código Informado no es correcto");
    EXPECT_EQ(f.Texto("TiempoEstimado"), "1:15");
    EXPECT_EQ(f.Texto("Observaciones"), "Llevar escalera");
    // Five bad times and one unknown code have been refused by now, and no table may show a
    // difference.
    EXPECT_TRUE(cambiosDesde(antes).ninguno()) << cambiosDesde(antes).texto().toStdString();

    dlg->clear();
    f.PonTexto("IdTarea", "3");
    f.TbarAcciones_AccionBarra("GRABAR");
    ASSERT_TRUE(dlg->questions().isEmpty()) << dlg->questions()[0].prompt.toStdString();
    const auto d = cambiosDesde(antes);
    // The list of changed tables is compared whole, so a stray write to any other table compared
    // fails the test too.
    EXPECT_EQ(d.tablas(), QStringList{"V_MV_CPTETAREAS"}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_CPTETAREAS"), 1);
    // 1 * 60 + 15 = 75 minutes, from the time typed before the refusal for the code and never
    // typed again.
    EXPECT_EQ(valor("SELECT HORAS || '|' || DESCRIPCIONADICIONAL FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?", {OT})
                  .toString(),
              "75|Llevar escalera");
}

// Runs one order number through three states that refuse loading: missing, cancelled and finished.
// Each must give exactly one message of its own and leave the entry fields disabled.
TEST_F(TareaAdd, OrdenesQueNoSePuedenCargar) {
    struct Caso {
        bool existe, anulada, finalizada;
        const char* mensaje;
    };
    const Caso casos[] = {
        {false, false, false, "La Orden de Trabajo informada no existe!!!"},
        {true, true, false, "La Orden de Trabajo informada fue anulada previamente!!!"},
        {true, false, true, "La Orden de Trabajo informada fue finalizada, no se pueden cargar datos"},
    };
    for (const Caso& c : casos) {
        // The cases share the number OT, so the order left by the previous case is removed before
        // the next one is stored; in the first case nothing is stored and the order is missing.
        sqlite("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT});
        if (c.existe) orden(OT, c.anulada, c.finalizada);
        dlg->clear();
        frmTareaAdd f;
        abre(f);
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].prompt, QString::fromUtf8(c.mensaje));
        EXPECT_FALSE(f.Campo("IDTecnico")->isEnabled());
    }
}

TEST_F(TareaAdd, BorrarPreguntaDosVecesYRespetaLasFacturadas) {
    orden(OT);
    tarea(OT, "   1");
    tarea(OT, "   2");
    frmTareaAdd f;
    abre(f);
    // Both answers are queued up front and used in order: Yes to the first question, No to the
    // second. The No alone must keep both lines.
    dlg->queueAnswer(base::vb::Yes);
    dlg->queueAnswer(base::vb::No);
    f.TbarAcciones_AccionBarra("BORRAR");
    EXPECT_EQ(lineas(), 2);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[0].title, "Atención!");
    EXPECT_EQ(dlg->questions()[1].prompt, "¿Está seguro de eliminar todas las tareas asignadas a está orden de trabajo?");

    // Only one of the two lines gets an invoice number, yet the deletion must be refused for the
    // whole order: both lines are still there afterwards.
    sqlite("UPDATE V_MV_CPTETAREAS SET nrofactura = '0001000000012' WHERE IDCOMPROBANTE = ? AND IDTAREA = '   2'", {OT});
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    dlg->queueAnswer(base::vb::Yes);
    f.TbarAcciones_AccionBarra("BORRAR");
    EXPECT_EQ(lineas(), 2);
    // The refusal comes as a third dialog, after both confirmations were answered Yes.
    ASSERT_EQ(dlg->questions().size(), 3);
    EXPECT_EQ(dlg->questions()[2].prompt, "La Orden de Trabajo informada fue facturada, no se pueden borrar sus tareas");

    // With the invoice number gone the same window deletes the lines without being opened again,
    // because a refused deletion keeps the order loaded.
    sqlite("UPDATE V_MV_CPTETAREAS SET nrofactura = NULL WHERE IDCOMPROBANTE = ?", {OT});
    dlg->clear();
    dlg->queueAnswer(base::vb::Yes);
    dlg->queueAnswer(base::vb::Yes);
    f.TbarAcciones_AccionBarra("BORRAR");
    EXPECT_EQ(lineas(), 0);
    EXPECT_TRUE(f.Texto("NUMERO").isEmpty());
}

TEST_F(TareaAdd, TiempoEstimadoCompletaLosMinutosYCancelarVacia) {
    orden(OT);
    frmTareaAdd f;
    abre(f);
    f.show();
    QWidget* t = f.Campo("TiempoEstimado");
    t->setFocus();
    // Each digit is sent as a press and a release. The last argument is the text an input widget
    // inserts; the key code alone would type nothing.
    for (QChar c : QStringLiteral("0530")) {
        QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_0 + (c.unicode() - '0'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(t, &pulsa);
        QApplication::sendEvent(t, &suelta);
    }
    // Only four digits were typed; the window put in the colon.
    EXPECT_EQ(f.Texto("TiempoEstimado"), "05:30");

    // Cancelling a loaded order asks for confirmation, so the Yes has to be waiting before the
    // command runs.
    dlg->queueAnswer(base::vb::Yes);
    f.TbarAcciones_AccionBarra("CANCELAR");
    EXPECT_TRUE(f.Texto("CUENTA").isEmpty());
    EXPECT_FALSE(f.Campo("IDTecnico")->isEnabled());
    EXPECT_FALSE(f.TbarAcciones->Estado(2));
}

// Times typed key by key read as typed: two digits become "hh:00" with the minutes selected, and
// the colon the operator types next is the one already there ("01:00" stayed "01::0" and was
// refused). Each line is stored with the date the window validated and the order's next sequence,
// claimed when it is stored: another workstation's line added while the window is open keeps its
// own.
TEST_F(TareaAdd, TiemposTipeadosYLineasConFechaYSecuencia) {
    orden(OT);
    // The order starts with a line at sequence 3, not 1, so the window has to continue from the
    // highest sequence and not from the number of lines.
    tarea(OT, "   1", 60, QString(), 3);
    // Keys typed, text the field must then show, and minutes stored: "0530" shows "05:30" and
    // stores 5 * 60 + 30 = 330, while "08" alone becomes "08:00" and stores 480.
    const struct {
        const char* tipeado;
        const char* muestra;
        int minutos;
    } casos[] = {
        {"01:00", "01:00", 60}, {"0530", "05:30", 330}, {"1:30", "1:30", 90}, {"12:05", "12:05", 725}, {"08", "08:00", 480},
    };
    // Follows the highest sequence stored so far, whether the line came from the window or from
    // tarea().
    int secuencia = 3;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipeado);
        dlg->clear();
        frmTareaAdd f;
        abre(f);
        // Replaces the date the window proposed; the stored FECHAESTINICIO must be this one,
        // 2026-03-20.
        f.PonTexto("FECHA", "20/03/2026");
        f.PonTexto("IDTecnico", "1");
        f.PonTexto("IdTarea", "3");
        f.TxtFields_KeyDown(f.Indice("IdTarea"), 13, 0);
        f.show();
        QWidget* t = f.Campo("TiempoEstimado");
        t->setFocus();
        for (QChar ch : QString::fromLatin1(c.tipeado)) {
            // The colon needs its own key code; digits are offsets from Qt::Key_0, so '5' gives
            // Key_0 + 5.
            const int tecla = ch == u':' ? int(Qt::Key_Colon) : Qt::Key_0 + (ch.unicode() - '0');
            QKeyEvent pulsa(QEvent::KeyPress, tecla, Qt::NoModifier, QString(ch));
            QKeyEvent suelta(QEvent::KeyRelease, tecla, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(t, &pulsa);
            QApplication::sendEvent(t, &suelta);
        }
        EXPECT_EQ(f.Texto("TiempoEstimado"), QString::fromLatin1(c.muestra));
        // True only for the first case, "01:00". The foreign line takes sequence 4 while the
        // window is open, so the window's own line has to be stored as 5.
        if (c.minutos == 60) {
            // Another workstation adds a line to the order meanwhile.
            tarea(OT, "   2", 30, QString(), ++secuencia);
        }
        f.TbarAcciones_AccionBarra("GRABAR");
        ASSERT_TRUE(dlg->questions().isEmpty()) << dlg->questions()[0].prompt.toStdString();
        ++secuencia;
        // The filter on task "   3" keeps the other workstation's line, task "   2", from passing
        // for the one just saved.
        EXPECT_EQ(valor("SELECT HORAS || '|' || FECHAESTINICIO FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? AND "
                        "SECUENCIA = ? AND IDTAREA = '   3'",
                        {OT, secuencia})
                      .toString(),
                  QStringLiteral("%1|2026-03-20 00:00:00").arg(c.minutos));
    }
    // Two lines planted with tarea() plus one for each of the five cases make 7, with sequences 3
    // to 9.
    EXPECT_EQ(lineas(), 2 + qint64(std::size(casos)));
    // As many distinct sequences as lines means that no two lines share one.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT SECUENCIA) FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ?", {OT}).toLongLong(),
              lineas());
}

} // namespace tareaadd
} // namespace ordenestest

namespace ordenestest {
namespace tareaadd {

// A technician typed and left with Tab, or a click elsewhere: the label beside it names the
// technician in the box ("..." for an unknown one), and leaving checks and says nothing.
TEST_F(TareaAdd, ElNombreDelTecnicoSigueAlCodigoAlSalirDelCampo) {
    orden(OT);
    frmTareaAdd f;
    abre(f);
    dlg->clear();
    // The known code goes first, so the "..." expected for "99" and for the empty box proves that
    // the previous name is taken away.
    const std::pair<const char*, const char*> casos[] = {{"2", "CARLOS RODRIGUEZ"}, {"99", "..."}, {"", "..."}};
    for (const auto& [codigo, nombre] : casos) {
        SCOPED_TRACE(codigo);
        f.PonTexto("IDTecnico", QString::fromLatin1(codigo));
        testsupport::SaleConTab(f.Campo("IDTecnico"));
        EXPECT_EQ(f.lbldesc[0]->text(), QString::fromLatin1(nombre));
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_FALSE(f.HayError);
}

TEST_F(TareaAdd, ConsultaF5DelTecnicoYDeLaTarea) {
    orden(OT);
    frmTareaAdd f;
    abre(f);
    QStringList titulos;
    // Takes the place of the operator choosing in the search list: it gets the rows and the title,
    // and returns the index of the chosen row, or -1 if none matches. The title is added before
    // the comparison, so the first search looks for code 2 and the second for code 4. Codes are
    // trimmed because they are stored padded.
    inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& rs, const QString& titulo) -> long {
        titulos << titulo;
        for (long r = 0; r < rs.data().rowCount(); ++r)
            if (inhouse::gUtil().ValorCampo(rs.value(r, 0)).trimmed() == (titulos.size() == 1 ? "2" : "4")) return r;
        return -1;
    });
    // The search command works on the field held in ControlActivo. The window is never shown here,
    // so no focus event sets it and the test does.
    f.ControlActivo = f.Campo("IDTecnico");
    f.TbarAcciones_AccionBarra("CONSULTAR");
    EXPECT_EQ(f.Texto("IDTecnico"), "2");
    EXPECT_EQ(f.lbldesc[0]->text(), "CARLOS RODRIGUEZ");
    f.ControlActivo = f.Campo("IdTarea");
    f.TbarAcciones_AccionBarra("CONSULTAR");
    EXPECT_EQ(f.Texto("IdTarea"), "4");
    EXPECT_EQ(f.Texto("Descripcion"), "INSTALACION DE EQUIPO SPLIT HASTA 6000 FRIGORIAS");
    EXPECT_EQ(titulos.size(), 2);
    EXPECT_TRUE(dlg->questions().isEmpty());
    // The selector is set statically and captures the local titulos by reference, so it has to be
    // removed before the test ends. The checks above are EXPECT, which do not return early; an
    // ASSERT among them could skip this line.
    inhouse::ConsultaCodigos::setSelector(nullptr);
}

} // namespace tareaadd
} // namespace ordenestest

namespace ordenestest {
namespace tareaadd {

// The order's stored amounts follow its lines through the window's own commands: a line added
// with "Grabar" leaves them the sum of the lines, "Borrar" of all its lines leaves it without a
// service amount, each in the transaction that changed the lines.
TEST_F(TareaAdd, LosImportesDeLaOrdenSiguenASusLineas) {
    orden(OT);
    tarea(OT, "   1", 60, QString(), 1);
    tarea(OT, "   2", 60, QString(), 2);
    // Gives the two lines values of 10000 and 20000, from sequences 1 and 2, so their sum differs
    // from the 10000 stored in the order below.
    sqlite("UPDATE V_MV_CPTETAREAS SET VALORHORA_S_IVA = 10000 * SECUENCIA WHERE IDCOMPROBANTE = ?", {OT});
    // Amounts another program of the suite left behind the lines (the first line's only).
    sqlite("UPDATE V_MV_CPTE SET ALICIVA = 21, IMPORTEINSUMOS = 0, IMPORTEOTROSCONCEPTOS = 0, IMPORTESERVICIOS = 10000, "
           "IMPORTE_S_IVA = 10000, NETOGRAVADO = 10000, IMPORTEIVA = 2100, IMPORTE = 12100 WHERE IDCOMPROBANTE = ?",
           {OT});
    // Joins the five amounts into one string, so a single comparison covers them all; a NULL in
    // any of them would leave the whole result empty.
    const auto importes = [&] {
        return valor("SELECT IMPORTESERVICIOS || '|' || IMPORTE_S_IVA || '|' || NETOGRAVADO || '|' || IMPORTEIVA || '|' || "
                     "IMPORTE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?",
                     {OT})
            .toString();
    };
    {
        frmTareaAdd f;
        abre(f);
        f.PonTexto("IDTecnico", "1");
        f.PonTexto("IdTarea", "3");
        f.TxtFields_KeyDown(f.Indice("IdTarea"), 13, 0);
        f.TbarAcciones_AccionBarra("GRABAR");
        ASSERT_TRUE(dlg->questions().isEmpty()) << dlg->questions()[0].prompt.toStdString();
    }
    EXPECT_EQ(lineas(), 3);
    // 10000 + 20000 = 30000 for the services, with the new line adding nothing; 21 % of that is
    // 6300, and the total 36300. The stale 12100 must be gone.
    EXPECT_EQ(importes(), "30000|30000|30000|6300|36300");

    // Taken after the new line was saved, so the differences below belong to the deletion alone.
    const auto antes = foto();
    frmTareaAdd f;
    abre(f);
    dlg->queueAnswer(base::vb::Yes);
    dlg->queueAnswer(base::vb::Yes);
    f.TbarAcciones_AccionBarra("BORRAR");
    EXPECT_EQ(lineas(), 0);
    EXPECT_EQ(importes(), "0|0|0|0|0");
    const auto d = cambiosDesde(antes);
    EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTE", "V_MV_CPTETAREAS"})) << d.texto().toStdString();
    // The two planted lines and the one added through the window go, and exactly one order row
    // changes with them.
    EXPECT_EQ(d.borradas("V_MV_CPTETAREAS"), 3) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas("V_MV_CPTE"), 1) << d.texto().toStdString();
}

// "1" typed in Código and left with Enter or Tab is code 1, whatever descriptions hold a "1"
// (code 3's "R410A" comes first by description). The search the first key opened is shown over
// the field, inside the window.
TEST_F(TareaAdd, ElCodigoTipeadoEsElQueSeToma) {
    orden(OT);
    for (const Qt::Key salida : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(salida == Qt::Key_Tab ? "Tab" : "Enter");
        frmTareaAdd f;
        abre(f);
        f.PonTexto("IDTecnico", "1");
        f.show();
        // QApplication::focusWidget(), used below, reports focus in the active window, so the
        // window has to be made active first.
        QApplication::setActiveWindow(&f);
        QWidget* codigo = f.Campo("IdTarea");
        codigo->setFocus();
        // Only the first key goes to the field. It opens the search, which takes the focus, so the
        // key that leaves is sent to the focused widget instead.
        QKeyEvent pulsa(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QKeyEvent suelta(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
        QApplication::sendEvent(codigo, &pulsa);
        QApplication::sendEvent(codigo, &suelta);

        QWidget* busqueda = f.BusquedaCodigo1;
        ASSERT_TRUE(busqueda->isVisible());
        // On screen: inside the window, over the field it searches for.
        const QRect enVentana(busqueda->mapTo(&f, QPoint(0, 0)), busqueda->size());
        // Both rectangles are mapped to the window's coordinates; otherwise positions relative to
        // different parents would be compared.
        const QRect campo(codigo->mapTo(&f, QPoint(0, 0)), codigo->size());
        EXPECT_TRUE(f.rect().contains(enVentana)) << enVentana.x() << ',' << enVentana.y() << ' ' << enVentana.width()
                                                  << 'x' << enVentana.height();
        EXPECT_TRUE(enVentana.intersects(campo));
        // The visible region has the full size of the search only if no parent clips its edges.
        EXPECT_TRUE(busqueda->visibleRegion().boundingRect().size() == busqueda->size());
        Captura(&f, "insertar_tareas_busqueda");

        QWidget* foco = QApplication::focusWidget();
        ASSERT_NE(foco, nullptr);
        ASSERT_TRUE(busqueda->isAncestorOf(foco));
        // The press alone has to close the search and take the code; no release follows.
        QKeyEvent sale(QEvent::KeyPress, salida, Qt::NoModifier);
        QApplication::sendEvent(foco, &sale);
        EXPECT_FALSE(busqueda->isVisible());
        EXPECT_EQ(f.Texto("IdTarea").trimmed(), "1");
        EXPECT_EQ(f.Texto("Descripcion"), "MANTENIMIENTO PREVENTIVO DE AIRE ACONDICIONADO SPLIT");
        EXPECT_TRUE(dlg->questions().isEmpty());
    }
}

} // namespace tareaadd
} // namespace ordenestest
