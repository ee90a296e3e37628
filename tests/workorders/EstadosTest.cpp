// The state workflow: the transition rule, the movement writer, the current state and the next
// task-line number.
#include "OrdenesFixture.h"

#include "data/Configuracion.h"
#include "workorders/ABM_Varios.h"

#include <gtest/gtest.h>

using namespace ABM_Varios;

namespace ordenestest {
namespace estados {

const QString OT = QStringLiteral("000200000010X");

class Estados : public OrdenesFixture {};

TEST_F(Estados, TablaDeTransiciones) {
    // Catalogue: 1 PENDIENTE (any), 2 ASIGNADA "1|", 3 EN CURSO "1|2|4|", 4 ESPERANDO "2|3|",
    // 5 FINALIZADA (F) "3|4|", 6 CANCELADA (T) "1|2|4|", 7 FACTURADA (F) "5|".
    struct Caso {
        const char* actual; // "" = no movement yet
        const char* destino;
        bool permitido;
    };
    const Caso casos[] = {
        {"", "   5", true}, // no movement: anything goes
        {"   1", "   1", true}, // empty list: from anywhere
        {"   9", "   1", true}, // ...also from a state the catalogue lacks
        {"   1", "   2", true}, // in the list, stored padded, listed trimmed
        {"   1", "5", false}, // not in the list
        {"   3", "   3", true}, // the current state itself, though not in its own list
        {"   4", "   3", true},  {"   5", "   3", false}, // a final state does not go back to work
        {"   5", "   7", true}, // finished -> invoiced
        {"   7", "   5", false}, // invoiced is the end
        {"   6", "   2", false}, // cancelled is the end
        {"   2", "  99", true}, // a target outside the catalogue has no list
    };
    for (const Caso& c : casos) {
        sqlite("DELETE FROM V_MV_STATUS WHERE IDCOMPROBANTE = ?", {OT});
        if (*c.actual) movimiento(100, OT, "    ", c.actual);
        const QString r = ValidarCambioEstado("OT", OT, "", c.destino);
        EXPECT_EQ(r.isEmpty(), c.permitido) << c.actual << " -> " << c.destino << "\n" << r.toStdString();
    }
}

TEST_F(Estados, ElRechazoNombraLosEstadosPreviosYElActual) {
    movimiento(100, OT, "   6", "   7");
    const QString r = ValidarCambioEstado("OT", OT, "6", "5");
    EXPECT_EQ(r, QStringLiteral("Los Estados previos que admite el estado: \r\n"
                                "5 FINALIZADA\r\n"
                                "\r\n"
                                "Son los siguiente: \r\n"
                                "3 EN CURSO\r\n"
                                "4 ESPERANDO REPUESTOS\r\n"
                                "\r\n"
                                "El estado actual es:    7 FACTURADA\r\n"
                                "Por lo tanto no es posible cambiar al estado especificado.\r\n"
                                "Por favor, verifique la información y vuelva a intentarlo."));
    // The order's own rule looks only at the order's movements, not at its tasks'.
    EXPECT_TRUE(ValidarCambioEstado("OT", OT, "", "5").isEmpty());
}

TEST_F(Estados, UnMovimientoGuardaUsuarioHoraYNumeroDeSuUnidad) {
    double nro = 0;
    QString obs, fecha;
    ASSERT_TRUE(GrabarMovimientoEstado(nro, OT, "", "3", "1120100001", obs, "OT", 1, fecha));
    EXPECT_EQ(nro, 3); // the sample database holds movements 1 and 2 of unit 1
    EXPECT_EQ(fecha, "14/12/26 10:30");
    EXPECT_EQ(obs, "EN CURSO");
    EXPECT_EQ(valor("SELECT USUARIO || '|' || IDESTADO || '|' || FECHAHORA || '|' || OBSERVACIONES || '|' || IdTecnico "
                    "|| '|' || CUENTA || '|' || SECUENCIA || '|' || UNEGOCIO FROM V_MV_STATUS WHERE NROMOV = 3")
                  .toString(),
              "JPEREZ|   3|2026-12-14 10:30:00|EN CURSO|   1|1120100001|1|   1");
    EXPECT_TRUE(dlg->questions().isEmpty());

    // Another business unit numbers from 1.
    data::configuracion().gUNegocio = "2";
    nro = 0;
    obs = "Cliente dijo: 'urgente' & <ya>";
    fecha = "20/12/2026";
    ASSERT_TRUE(GrabarMovimientoEstado(nro, OT, "   1", "4", "", obs, "OT", 2, fecha));
    EXPECT_EQ(nro, 1);
    EXPECT_EQ(fecha, "20/12/26 00:00");
    EXPECT_EQ(valor("SELECT OBSERVACIONES FROM V_MV_STATUS WHERE UNEGOCIO = '   2'").toString(),
              "Cliente dijo: 'urgente' & <ya>");
    EXPECT_EQ(EstadoActual("OT", OT, "   1", 2), "   4");
}

TEST_F(Estados, LoQueNoSeGrabaSeDice) {
    double nro = 0;
    QString obs, fecha;
    // A blank state: nothing, silently.
    EXPECT_FALSE(GrabarMovimientoEstado(nro, OT, "", "  ", "", obs, "OT", 1, fecha));
    EXPECT_TRUE(dlg->questions().isEmpty());
    // A state outside the catalogue without observations: told, nothing written.
    EXPECT_FALSE(GrabarMovimientoEstado(nro, OT, "", "42", "", obs, "OT", 1, fecha));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "El estado informado es inexistente!!!");
    EXPECT_EQ(dlg->questions()[0].title, "Aviso al Usuario");
    EXPECT_EQ(cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + OT + "'"), 0);
    // With observations it is written as given; "null" stores no observation.
    obs = "null";
    EXPECT_TRUE(GrabarMovimientoEstado(nro, OT, "", "42", "", obs, "OT", 1, fecha));
    EXPECT_TRUE(valor("SELECT OBSERVACIONES FROM V_MV_STATUS WHERE IDESTADO = '  42'").isNull());
    // A refusal of the database is told, never dropped.
    sqlite("CREATE TRIGGER TR_NO BEFORE INSERT ON V_MV_STATUS BEGIN SELECT RAISE(ABORT, 'tabla bloqueada'); END");
    dlg->clear();
    nro = 0;
    obs = "x";
    EXPECT_FALSE(GrabarMovimientoEstado(nro, OT, "", "1", "", obs, "OT", 1, fecha));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("No se pudo grabar el movimiento de estado."));
    EXPECT_EQ(db().gCnn->TransactionLevel(), 0);
}

TEST_F(Estados, EstadoActualCaeAlCodigoYLuegoALaOrden) {
    EXPECT_EQ(EstadoActual("OT", OT, "", 0), "");
    movimiento(100, OT, "   1", "   2", "2026-03-01 09:00:00");
    movimiento(101, OT, "   5", "   3", "2026-03-01 10:00:00");
    // The order without movements of its own shows its tasks' latest.
    EXPECT_EQ(EstadoActual("OT", OT, "", 0), "   3");
    // A line without a movement of its sequence falls back to its task code.
    EXPECT_EQ(EstadoActual("OT", OT, "   1", 7), "   2");
    movimiento(102, OT, "", "   4", "2026-03-01 11:00:00");
    EXPECT_EQ(EstadoActual("OT", OT, "", 0), "   4");
    EXPECT_EQ(EstadoActual("OT", OT, "   9", 1), "   4");
}

TEST_F(Estados, ProximaSecuencia) {
    EXPECT_EQ(ProximaSecuencia("OT", OT, "v_mv_cptetareas"), 1.0f);
    tarea(OT, "   1", 60, QString(), 4);
    EXPECT_EQ(ProximaSecuencia("OT", OT, "v_mv_cptetareas"), 5.0f);
    EXPECT_EQ(ProximaSecuencia("OT", OT, "v_mv_cptetareas; DROP TABLE V_MV_CPTE"), 1.0f);
    EXPECT_GT(cuenta("V_MV_CPTE"), 0);
}

} // namespace estados
} // namespace ordenestest
