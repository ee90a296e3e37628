// The state of an order or task line while two workstations work on it: the transition rule is
// judged inside the write against the state current then, and "the latest movement" is one order
// (time as stored, then the order of writing) for the current state, the rule, the lists and the
// history page, whatever business unit numbered the movements.
#include "Captura.h"
#include "OrdenesFixture.h"

#include "base/Clock.h"
#include "data/Configuracion.h"
#include "support/OtroPuesto.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"
#include "workorders/FrmVerHistorialEstados.h"
#include "workorders/ListaOrdenes.h"

#include <QFile>
#include <algorithm>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace ordenestest {
namespace entrepuestos {

const QString OT = QStringLiteral("000200000050X");

class EstadoEntrePuestos : public OrdenesFixture {
protected:
    // A company file, as two workstations share one: each writer has a connection of its own.
    void SetUp() override {
        OrdenesFixture::SetUp();
        data::resetBasesDeDatos();
        schema::TestDatabases::Options o;
        o.storage = schema::TestDatabases::Storage::DataFolder;
        dbs = std::make_unique<schema::TestDatabases>(o);
        ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("JPEREZ")));
        data::CargaConfiguracion();
        data::configuracion().gUNegocio = QStringLiteral("   1");
    }
    // A movement written by another workstation, of its own business unit and number.
    void otroMovimiento(const QString& unidad, int nro, const QString& tarea, const QString& estado, const QString& fecha,
                        int secuencia = 1) {
        sqlite("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
               "SECUENCIA) VALUES (?, ?, 'OT', ?, ?, ?, ?, 'OTRO', ?)",
               {nro, unidad, OT, tarea, estado, fecha, secuencia});
    }
    QString pagina(const QString& tarea, const QString& ot = OT) {
        FrmVerHistorialEstados w;
        w.pOT = ot;
        w.pTarea = tarea;
        w.show();
        QFile f(w.RutaPagina());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    }
    // The states of the page's rows, top down.
    static QStringList filasDe(const QString& pagina) {
        QStringList r;
        for (const QString& estado : {"   1 - ", "   2 - ", "   3 - ", "   4 - ", "   5 - ", "   6 - ", "   7 - "})
            for (qsizetype p = pagina.indexOf(estado); p >= 0; p = pagina.indexOf(estado, p + 1))
                r << QString::number(p).rightJustified(8, '0') + estado.trimmed();
        r.sort();
        for (QString& s : r) s = s.mid(8, 1);
        return r;
    }
};

// A dialog chooses 4 ESPERANDO REPUESTOS on an order EN CURSO; before its Guardar writes, a
// workstation of another business unit finishes the order. The rule is judged when the movement is
// written: 4 cannot follow 5, the operator is told why, and only the other workstation's movement
// is stored.
TEST_F(EstadoEntrePuestos, ElCambioSeJuzgaContraElEstadoDeLaEscritura) {
    orden(OT);
    movimiento(100, OT, "", "   3", "2026-12-14 10:00:00");
    FrmStatusChange f;
    f.pOT = OT;
    f.show();
    f.txtIdStatus->setText("4");
    const auto antes = foto();
    {
        testsupport::OtroPuesto otro("BEGIN", [&] { otroMovimiento("   2", 1, "", "   5", "2026-12-14 10:30:00"); });
        f.cmdGuardar_Click();
        ASSERT_TRUE(otro.actuo());
    }
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, "Atención");
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("El estado actual es:    5 FINALIZADA"))
        << dlg->questions()[0].prompt.toStdString();
    const auto d = cambiosDesde(antes);
    EXPECT_EQ(d.tablas(), QStringList{"V_MV_STATUS"}) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas("V_MV_STATUS"), 1);
    EXPECT_EQ(cuenta("V_MV_STATUS", "IDCOMPROBANTE = '" + OT + "' AND IDESTADO = '   4'"), 0);
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "", 0), "   5");
    Captura(&f, "cambio_estado_entre_puestos");

    // The dialog is still open: a state that may follow any is stored.
    dlg->clear();
    f.txtIdStatus->setText("1");
    f.cmdGuardar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "Estado grabado con éxito!!!");
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "", 0), "   1");
}

// Another workstation moves the order to another customer while the dialog is open, just before its
// Guardar writes: the movement names the order's customer as stored then, not the one the dialog
// read when it opened.
TEST_F(EstadoEntrePuestos, ElMovimientoLlevaElClienteDeLaOrdenAlGrabar) {
    orden(OT, false, false, "1120100001");
    FrmStatusChange f;
    f.pOT = OT;
    f.show();
    f.txtIdStatus->setText("3");
    {
        testsupport::OtroPuesto otro("BEGIN", [&] {
            sqlite("UPDATE V_MV_CPTE SET CUENTA = '1120100008' WHERE IDCOMPROBANTE = ?", {OT});
        });
        f.cmdGuardar_Click();
        ASSERT_TRUE(otro.actuo());
    }
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "Estado grabado con éxito!!!");
    EXPECT_EQ(valor("SELECT IDESTADO || '|' || CUENTA FROM V_MV_STATUS WHERE IDCOMPROBANTE = ?", {OT}).toString(),
              "   3|1120100008");
}

// Two changes in one minute, and a change of another business unit whose numbers run lower: the
// current state, the rule, the work-order list and the first row of the history page all take the
// last one written.
TEST_F(EstadoEntrePuestos, ElUltimoMovimientoEsElMismoParaTodos) {
    orden(OT);
    movimiento(50, OT, "", "   3", "2026-12-14 10:00:10");
    otroMovimiento("   2", 2, "", "   4", "2026-12-14 10:00:40");
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "", 0), "   4");
    // CANCELADA may follow 4, not 3.
    EXPECT_EQ(ABM_Varios::ValidarCambioEstado("OT", OT, "", "6"), "");
    EXPECT_EQ(filasDe(pagina("")), (QStringList{"4", "3"}));
    workorders::FiltroOrdenes filtro;
    filtro.Opcion = 2;
    filtro.CodigoEstado = "4";
    const auto lista = workorders::CargaOrdenes(filtro);
    const auto fila = std::find_if(lista.filas.begin(), lista.filas.end(),
                                   [](const workorders::FilaLista& l) { return l.clave.contains(OT); });
    ASSERT_NE(fila, lista.filas.end());
    EXPECT_EQ(fila->Celda(workorders::OT_CodigoEstado), "4 ESPERANDO REPUESTOS");

    // Two changes from this workstation within one minute: the later one is on top and current.
    double nro = 0;
    QString obs, fecha;
    base::Clock::setServerNow(QDateTime(QDate(2026, 12, 14), QTime(10, 31, 5)));
    ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, OT, "", "3", "", obs, "OT", 1, fecha));
    obs.clear(), fecha.clear(), nro = 0;
    base::Clock::setServerNow(QDateTime(QDate(2026, 12, 14), QTime(10, 31, 40)));
    ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, OT, "", "4", "", obs, "OT", 1, fecha));
    EXPECT_EQ(fecha, "14/12/26 10:31");
    EXPECT_EQ(filasDe(pagina("")), (QStringList{"4", "3", "4", "3"}));
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "", 0), "   4");
    // Within one second, the order of writing decides.
    obs.clear(), fecha.clear(), nro = 0;
    ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, OT, "", "3", "", obs, "OT", 1, fecha));
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "", 0), "   3");
    EXPECT_EQ(filasDe(pagina("")).first(), "3");
}

// A task line's state is its own: the dialog opened for line 2 of a task judges and records that
// line by its sequence, and both lines of the task then show the line's latest movement.
TEST_F(EstadoEntrePuestos, ElDialogoDeUnaLineaGrabaSuSecuencia) {
    orden(OT);
    tarea(OT, "   1", 60, QString(), 1);
    tarea(OT, "   1", 90, QString(), 2);
    otroMovimiento("   1", 60, "   1", "   3", "2026-12-14 09:00:00", 2);
    FrmStatusChange f;
    f.pOT = OT;
    f.pTarea = "1";
    f.pSecuencia = 2;
    f.show();
    f.txtIdStatus->setText("4");
    f.cmdGuardar_Click();
    EXPECT_EQ(valor("SELECT IDESTADO || '|' || SECUENCIA FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? ORDER BY NROMOV DESC",
                    {OT})
                  .toString(),
              "   4|2");
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", OT, "1", 2), "   4");
    // ASIGNADA only follows PENDIENTE: refused from the line's 4.
    dlg->clear();
    f.txtIdStatus->setText("2");
    f.cmdGuardar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("El estado actual es:    4")) << dlg->questions()[0].prompt.toStdString();
}

// On the company file the latest movement is the one recorded last, whatever clock stamped it and
// whatever number its business unit gave it: each case records 3 on this workstation, then 4 on
// another one. The other one's clock runs 5 s behind; a program of an earlier version records with
// the next number and no time; a workstation of business unit 2 records in the same instant. A
// deleted movement and a compaction of the file change nothing of the order.
TEST_F(EstadoEntrePuestos, ElUltimoEsElQueSeGraboUltimoCualquieraSeaElReloj) {
    const QDateTime t(QDate(2026, 12, 14), QTime(10, 30, 5));
    const struct {
        const char* caso;
        const char* sql; // the other workstation's movement: number, unit, order, stamp
    } casos[] = {
        {"su reloj atrasa 5 s",
         "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
         "SECUENCIA, FechaHora_Grabacion) VALUES (?, '   1', 'OT', ?, '', '   4', '2026-12-14 10:30:00', 'OTRO', 1, "
         "'2026-12-14 10:30:00.000')"},
        {"un programa anterior",
         "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
         "SECUENCIA) VALUES (?, '   1', 'OT', ?, '', '   4', '2026-12-14 10:30:00', 'OTRO', 1)"},
        {"otra unidad en el mismo instante",
         "INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, FECHAHORA, USUARIO, "
         "SECUENCIA, FechaHora_Grabacion) VALUES (? - 99, '   2', 'OT', ?, '', '   4', '2026-12-14 10:30:00', 'OTRO', 1, "
         "'2026-12-14 10:30:05.000')"},
    };
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString ot = QStringLiteral("00020000006%1X").arg(++n);
        orden(ot);
        movimiento(100 * n, ot, "", "   2", "2026-12-14 09:00:00");
        base::Clock::setServerNow(t);
        double nro = 0;
        QString obs, fecha;
        ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, ot, "", "3", "", obs, "OT", 1, fecha));
        sqlite(QString::fromLatin1(c.sql), {nro + 1, ot});
        EXPECT_EQ(ABM_Varios::EstadoActual("OT", ot, "", 0), "   4");
        // CANCELADA may follow 4, not 3.
        EXPECT_EQ(ABM_Varios::ValidarCambioEstado("OT", ot, "", "6"), "");
    }
    // The latest of one order deleted, the file compacted: the one before is current, and the next
    // movement recorded comes after every other.
    const QString ot = QStringLiteral("000200000061X");
    sqlite("DELETE FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? AND IDESTADO = '   4'", {ot});
    sqlite("VACUUM");
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", ot, "", 0), "   3");
    base::Clock::setServerNow(t.addSecs(-3600));
    double nro = 0;
    QString obs, fecha;
    ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, ot, "", "1", "", obs, "OT", 1, fecha));
    EXPECT_EQ(ABM_Varios::EstadoActual("OT", ot, "", 0), "   1");
    EXPECT_EQ(filasDe(pagina("", ot)).value(0), "1");
}

} // namespace entrepuestos
} // namespace ordenestest
