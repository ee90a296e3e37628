// The state-change dialog on the demo catalogue.
#include "Captura.h"
#include "OrdenesFixture.h"

#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace ordenestest {
namespace cambioestado {

const QString OT = QStringLiteral("000200000040X");

class CambioEstado : public OrdenesFixture {
protected:
    void elige(FrmStatusChange& f, const QString& codigo) {
        for (int r = 0; r < f.MSFlexGrid1->rowCount(); ++r)
            if (f.MSFlexGrid1->item(r, 0)->text().startsWith(codigo + " - ")) {
                f.MSFlexGrid1->setCurrentCell(r, 0);
                f.MSFlexGrid1_Click();
                return;
            }
        FAIL() << "sin estado " << codigo.toStdString();
    }
    qint64 movimientos(const QString& where = "1=1") {
        return cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + OT + "' AND " + where);
    }
};

TEST_F(CambioEstado, OrdenCompletaHastaFinalizarla) {
    orden(OT);
    tarea(OT, "   1", 90);
    FrmStatusChange f;
    f.pOT = OT;
    f.show();
    EXPECT_EQ(f.pCuenta, "1120100001");
    EXPECT_EQ(f.lblTitulo->text(), "OT: " + OT + "\nTarea:  - \n1120100001");
    ASSERT_EQ(f.MSFlexGrid1->rowCount(), 7);
    EXPECT_EQ(f.MSFlexGrid1->item(0, 0)->text(), "   2 - ASIGNADA");
    EXPECT_EQ(f.MSFlexGrid1->item(0, 0)->background().color(), QColor(0x80, 0xD0, 0xFF));

    elige(f, "   3");
    EXPECT_EQ(f.txtIdStatus->text(), "3");
    EXPECT_EQ(f.txtDesc->text(), "EN CURSO");
    f.txtDetalle->setPlainText("Técnico en camino");
    Captura(&f, "cambio_estado");
    f.cmdGuardar_Click();
    f.cmdGuardar_Click(); // the same state again is allowed
    EXPECT_EQ(movimientos("IDESTADO = '   3' AND IDTAREA = '' AND OBSERVACIONES = 'Técnico en camino'"), 2);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[0].prompt, "Estado grabado con éxito!!!");

    // A finishing state: the movement, then the whole order is finished.
    elige(f, "   5");
    f.txtDetalle->clear();
    f.cmdGuardar_Click();
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 1);
    EXPECT_EQ(cuenta("V_MV_DIARIOS", "IDCOMPROBANTE = '" + OT + "'"), 1);
    EXPECT_EQ(movimientos("IDESTADO = '   5'"), 2); // the dialog's and the finishing's

    // The order is closed now: the movement is still stored, the finishing is refused.
    dlg->clear();
    elige(f, "   7");
    f.cmdGuardar_Click();
    EXPECT_EQ(movimientos("IDESTADO = '   7'"), 1);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[0].prompt,
              "La Orden de Trabajo informada fue finalizada, no se pueden cargar datos\nImposible finalizar!!!");
    EXPECT_EQ(dlg->questions()[1].prompt, "Estado grabado con éxito!!!");
}

// FINALIZADA on an order one of whose lines was finished before: the operator reads that the line
// was finished already, as the finishing meets it, and then the confirmation of the save.
TEST_F(CambioEstado, ElAvisoDeLaTareaFinalizadaVaAntesDeLaConfirmacion) {
    orden(OT);
    tarea(OT, "   1", 90);
    tarea(OT, "   2", 30, "2026-12-01 12:00:00");
    FrmStatusChange f;
    f.pOT = OT;
    f.show();
    elige(f, "   5");
    f.cmdGuardar_Click();
    EXPECT_EQ(valor("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?", {OT}).toInt(), 1);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("La tarea ya se encuentra finalizada")) << dlg->questions()[0].prompt.toStdString();
    EXPECT_EQ(dlg->questions()[1].prompt, "Estado grabado con éxito!!!");
}

TEST_F(CambioEstado, RechazosYCodigosVacios) {
    orden(OT);
    movimiento(100, OT, "   1", "   7");
    FrmStatusChange f;
    f.pOT = OT;
    f.pTarea = "1";
    f.Form_Load();
    EXPECT_TRUE(f.lblTitulo->text().contains("Tarea: 1 - MANTENIMIENTO PREVENTIVO"));
    f.txtIdStatus->setText("3");
    f.cmdGuardar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, "Atención");
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("Los Estados previos que admite el estado: \r\n3 EN CURSO"));
    EXPECT_EQ(movimientos(), 1);

    // A state the rule admits after the current one: stored under the task's fixed code, so the
    // rule sees it next time.
    dlg->clear();
    sqlite("DELETE FROM V_MV_STATUS WHERE IDCOMPROBANTE = ?", {OT});
    movimiento(100, OT, "   1", "   1");
    f.txtIdStatus->setText("2");
    f.cmdGuardar_Click();
    EXPECT_EQ(movimientos("IDTAREA = '   1' AND IDESTADO = '   2'"), 1);
    f.txtIdStatus->setText("5");
    f.cmdGuardar_Click();
    EXPECT_TRUE(dlg->questions().last().prompt.contains("El estado actual es:    2 ASIGNADA"));
    EXPECT_EQ(movimientos(), 2);

    // An empty code: allowed by the rule, nothing stored, and no confirmation.
    dlg->clear();
    f.txtIdStatus->clear();
    f.cmdGuardar_Click();
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_EQ(movimientos(), 2);

    // A code outside the catalogue typed in the box.
    f.txtIdStatus->setText("99");
    f.txtIdStatus_Validate();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "El estado informado es inexistente!!!");
    EXPECT_TRUE(f.txtDesc->text().isEmpty());
}

// "CANCELADA" (type "T") on an order with open tasks: the order closes in that state; nobody's work
// is recorded and no finishing movement follows the operator's.
TEST_F(CambioEstado, CancelarUnaOrdenNoRegistraHoras) {
    orden(OT);
    tarea(OT, "   1", 90);
    tarea(OT, "   3", 45);
    FrmStatusChange f;
    f.pOT = OT;
    f.show();
    const auto antes = foto();
    elige(f, "   6");
    f.cmdGuardar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "Estado grabado con éxito!!!");
    const auto d = cambiosDesde(antes);
    EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTE", "V_MV_CPTETAREAS", "V_MV_STATUS"})) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_STATUS"), 1);
    EXPECT_EQ(d.cambiadas("V_MV_CPTE"), 1);
    EXPECT_EQ(d.cambiadas("V_MV_CPTETAREAS"), 2);
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "", 0).trimmed(), "6");
    EXPECT_EQ(cuenta("V_MV_CPTETAREAS", "IDCOMPROBANTE = '" + OT + "' AND IDESTADO = '   6' AND FECHAREALFIN IS NOT NULL"),
              2);
}

} // namespace cambioestado
} // namespace ordenestest
