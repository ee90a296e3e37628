// The state of one task line as the operator changes it from the task list and the entry panel,
// with another workstation acting on the same order: each line keeps its own state, a final state
// finishes the saved line alone, a cancellation records no work, a change made elsewhere between
// the panel's check and its movement is not overwritten, a state the operator left as loaded does
// not undo another workstation's, and no line lands on an order annulled just before the save. The
// task, worked-hours and movement tables are compared before and after.
#include "TareasFixture.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"

#include "data/Emisor.h"
#include "tasks/Grabacion.h"
#include "tasks/ListaTareas.h"
#include "workorders/ABM_Varios.h"

#include <algorithm>
#include <optional>

using namespace tareastest;
using tasks::TipoFila;
using testsupport::Instantanea;

namespace {

// Order 1 of the test company: line ID 1 (sequence 1, task 6, PENDIENTE) and line ID 2 (sequence
// 2, task 1, EN CURSO, its movement saved from the panel with its own sequence).
const QString kOrden = QStringLiteral("000100000001X");

class EstadosLinea : public PanelSinEnlaces {
protected:
    Instantanea foto() { return PanelSinEnlaces::foto(false); }
    // The panel holds the stored line with the state typed over it; the save is checked and run.
    void guardaConEstado(const QString& id, const QString& estado) {
        ASSERT_TRUE(tasks::AsignarDatos(*p, id, TipoFila::Tarea));
        // Typed over what the box shows (which may be that same state, shown by fallback).
        p->setTexto(QStringLiteral("CodigoEstado"), QString());
        p->setTexto(QStringLiteral("CodigoEstado"), estado);
        dlg->clear();
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        bool fallo = true;
        ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    }
    // Another workstation adds a second line of task 1 to the order.
    qint64 otraLineaDeLaTarea1() {
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, "
                              "DESCRIPCION, HORAS, IDTECNICO, USUARIO, PRIORIDAD) VALUES ('OT', ?, 0, 3, '   1', "
                              "'MANTENIMIENTO PREVENTIVO', 45, '   3', 'JPEREZ', 2)"),
               {kOrden});
        return valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toLongLong();
    }
    bool abierta(qint64 id) {
        return valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = ?"), {id}).isNull();
    }
    int finalizada() {
        return valor(QStringLiteral("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden}).toInt();
    }
};

// "&Finalizar Tarea (Completada)" on line 2 records the movement for line 2: the list, the panel
// and the current state then show it finished, not the EN CURSO its earlier panel save recorded.
TEST_F(EstadosLinea, ALineFinishedFromTheListShowsFinishedEverywhere) {
    tasks::FilaElegida fila;
    fila.clave = QStringLiteral("  OT000100000001X 2");
    fila.id = QStringLiteral("2");
    fila.tarea = QStringLiteral("   1");
    ASSERT_TRUE(tasks::FinalizarTareaFila(fila, QStringLiteral("10/03/26 09:00")));
    EXPECT_EQ(valor(QStringLiteral("SELECT SECUENCIA FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? AND IDESTADO = ?"),
                    {kOrden, ModGlobal::EstadoFinalizado()})
                  .toInt(),
              2);
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "5");

    tasks::FiltroTareas f;
    f.Opcion = tasks::VT_Finalizadas;
    const auto filas = tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0))).filas;
    const auto t2 = std::find_if(filas.begin(), filas.end(),
                                 [](const tasks::FilaTarea& t) { return t.tipo == TipoFila::Tarea && t.id == "2"; });
    ASSERT_NE(t2, filas.end());
    EXPECT_EQ(t2->Celda(tasks::CT_Estado), "5 FINALIZADA");

    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    EXPECT_EQ(p->texto(QStringLiteral("CodigoEstado")).trimmed(), "5");
}

// Another workstation adds a second line of task 1 while line 1 is already done; the panel
// finishes line 2. Only line 2 gets its end and its worked hours; the new line stays open and so
// does the order.
TEST_F(EstadosLinea, FinishingALineInThePanelFinishesThatLineAlone) {
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FECHAREALFIN = '2026-03-05 11:00:00' WHERE ID = 1"));
    const qint64 nueva = otraLineaDeLaTarea1();
    const auto antes = foto();
    ASSERT_NO_FATAL_FAILURE(guardaConEstado(QStringLiteral("2"), QStringLiteral("5")));
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_FALSE(abierta(2));
    EXPECT_TRUE(abierta(nueva));
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 1) << d.texto().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT MINUTOS || '|' || IDTAREA FROM V_MV_DIARIOS WHERE IDDIARIO = 2")).toString(),
              "90|   1");
    EXPECT_EQ(finalizada(), 0);
    // The line's movement, and no movement closing the order. The new line holds no state of its
    // own: line 2's FINALIZADA is not its.
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "5");
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 3).trimmed(), "");

    // The last open line finished closes the order.
    ASSERT_NO_FATAL_FAILURE(guardaConEstado(QString::number(nueva), QStringLiteral("5")));
    EXPECT_FALSE(abierta(nueva));
    EXPECT_EQ(finalizada(), 1);
}

// Another workstation adds a second line of task 1; the operator calls "Horas" on line 2, types
// half an hour and FINALIZADA and saves. The hours are stored and line 2 alone is finished, with
// its own movement; the second line, never worked, stays open without worked hours. Those hours loaded again and saved with FINALIZADA name no line: with two lines
// of the task none is finished, and the operator is told.
TEST_F(EstadosLinea, WorkedHoursWithAFinalStateFinishTheirLineAlone) {
    const qint64 nueva = otraLineaDeLaTarea1();
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    tasks::LlamarTareasDiarias(*p, true);
    p->setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("0:30"));
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("5"));
    dlg->clear();
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto antes = foto();
    bool fallo = true;
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_FALSE(abierta(2));
    EXPECT_TRUE(abierta(nueva));
    // The half hour typed and the line's own worked hours; nothing for the line nobody worked.
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 2) << d.texto().toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_DIARIOS"), QStringLiteral("MINUTOS = 45")), 0);
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "5");
    EXPECT_EQ(finalizada(), 0);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();

    const QString horas =
        valor(QStringLiteral("SELECT ID FROM V_MV_DIARIOS WHERE IDTAREA = '   1' AND MINUTOS = 30")).toString();
    ASSERT_FALSE(horas.isEmpty());
    ASSERT_TRUE(tasks::AsignarDatos(*p, horas, TipoFila::Diario));
    p->ModoEdicion = true;
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("5"));
    const auto antes2 = foto();
    dlg->clear();
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    d = antes2.cambiosHasta(foto());
    EXPECT_FALSE(d.tablas().contains(QStringLiteral("V_MV_CPTETAREAS"))) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 0) << d.texto().toStdString();
    EXPECT_TRUE(abierta(nueva));
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.at(0).startsWith(QStringLiteral("Atención|Las horas se grabaron con su estado, pero no se finalizó")))
        << m.at(0).toStdString();
}

// CANCELADA (type "T") chosen in the panel closes the line without worked hours, as the state
// window does; the other line and the order stay open.
TEST_F(EstadosLinea, CancellingALineInThePanelRecordsNoWork) {
    const auto antes = foto();
    ASSERT_NO_FATAL_FAILURE(guardaConEstado(QStringLiteral("1"), QStringLiteral("6")));
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.tablas(), (QStringList{QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_STATUS")}))
        << d.texto().toStdString();
    EXPECT_FALSE(abierta(1));
    EXPECT_TRUE(abierta(2));
    EXPECT_EQ(finalizada(), 0);
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1);
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("6"), 1).trimmed(), "6");
}

// The panel holds line 2 EN CURSO and the operator chooses ESPERANDO REPUESTOS; after the panel's
// check passed, another workstation finishes the line. The save keeps the task's data, records no
// movement over the finished state and says why.
TEST_F(EstadosLinea, AChangeMadeElsewhereAfterThePanelsCheckIsNotOverwritten) {
    ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("4"));
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto antes = foto();
    dlg->clear();
    {
        testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
            sqlite(QStringLiteral("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, "
                                  "FECHAHORA, USUARIO, SECUENCIA) VALUES (1, '   2', 'OT', ?, '   1', '   5', "
                                  "'2026-03-10 09:00:00', 'OTRO', 2)"),
                   {kOrden});
        });
        bool fallo = true;
        ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada);
        ASSERT_TRUE(otro.actuo());
    }
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
    EXPECT_EQ(cuenta(QStringLiteral("V_MV_STATUS"), QStringLiteral("IDESTADO = '   4'")), 0);
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 0);
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "5");
    const QStringList m = mensajes();
    ASSERT_EQ(m.size(), 1) << m.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m.at(0).startsWith(QStringLiteral("Atención|La tarea se grabó, pero su estado no se cambió")))
        << m.at(0).toStdString();
    EXPECT_TRUE(m.at(0).contains(QStringLiteral("El estado actual es:    5 FINALIZADA")));
}

// The panel loaded line 2 EN CURSO; another workstation sets it to ESPERANDO REPUESTOS, either
// while the operator types or just as the save records the state. The operator only changed the
// description and left the state box as loaded: the description is saved, the line keeps the other
// workstation's state, and this save records no movement (the operator changed no state).
TEST_F(EstadosLinea, AStateLeftAsLoadedKeepsTheStateSetElsewhere) {
    const auto esperando = [this] {
        sqlite(QStringLiteral("INSERT INTO V_MV_STATUS (NROMOV, UNEGOCIO, TC, IDCOMPROBANTE, IDTAREA, IDESTADO, "
                              "FECHAHORA, USUARIO, SECUENCIA) VALUES (1, '   2', 'OT', ?, '   1', '   4', "
                              "'2026-03-10 08:59:00', 'OTRO', 2)"),
               {kOrden});
    };
    struct Caso {
        const char* nombre;
        bool alCargar; // B acts right after the load; otherwise as the movement's transaction begins
    } const casos[] = {{"while the operator types", true}, {"as the state is recorded", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        sqlite(QStringLiteral("DELETE FROM V_MV_STATUS WHERE USUARIO = 'OTRO'"));
        ASSERT_TRUE(tasks::AsignarDatos(*p, QStringLiteral("2"), TipoFila::Tarea));
        ASSERT_EQ(p->texto(QStringLiteral("CodigoEstado")).trimmed(), "3");
        const auto antes = foto();
        if (c.alCargar) esperando();
        p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("MANTENIMIENTO PREVENTIVO (%1)").arg(QString::fromLatin1(c.nombre)));
        dlg->clear();
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        {
            // The task's own transaction is the first; the movement's the second.
            testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] { if (!c.alCargar) esperando(); }, 2);
            bool fallo = true;
            ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(fallo);
            EXPECT_TRUE(otro.actuo());
        }
        const auto d = antes.cambiosHasta(foto());
        EXPECT_EQ(d.tablas(), (QStringList{"V_MV_CPTETAREAS", "V_MV_STATUS"})) << d.texto().toStdString();
        EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
        ASSERT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
        EXPECT_TRUE(d.porTabla[QStringLiteral("V_MV_STATUS")].insertadas[0].contains(QStringLiteral("USUARIO=OTRO")))
            << d.texto().toStdString();
        EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "4");
        EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTETAREAS WHERE ID = 2")).toString(),
                  QStringLiteral("MANTENIMIENTO PREVENTIVO (%1)").arg(QString::fromLatin1(c.nombre)));
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    }
}

// A new line typed on an open order; after the panel's check another workstation annuls, deletes
// or finishes the order just as the save begins. Annulled or deleted: nothing is stored, the
// operator is told and keeps the typing. Finished: the line is stored, as the panel's check allows.
TEST_F(EstadosLinea, TheSaveJudgesTheOrderInsideItsTransaction) {
    struct Caso {
        const char* nombre;
        const char* otro; // what the other workstation does to the order
        const char* mensaje; // empty: the line is stored
    } const casos[] = {
        {"annulled", "UPDATE V_MV_CPTE SET ANULADA = 1 WHERE TC = 'OT' AND IDCOMPROBANTE = ?",
         "La Orden de Trabajo informada fue anulada previamente!!!"},
        {"deleted", "DELETE FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?", "otro puesto la eliminó"},
        {"finished", "UPDATE V_MV_CPTE SET FINALIZADA = 1 WHERE TC = 'OT' AND IDCOMPROBANTE = ?", ""},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString numero = QStringLiteral("%1").arg(20 + n++, 8, 10, QLatin1Char('0'));
        const QString ot = QStringLiteral("0001") + numero + QStringLiteral("X");
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SUCURSAL, NUMERO, LETRA, FECHA, "
                              "CUENTA, NOMBRE, ALICIVA, IMPORTEINSUMOS, IMPORTEOTROSCONCEPTOS, UNEGOCIO, USUARIO) VALUES "
                              "('OT', ?, 0, '0001', ?, 'X', '2026-03-03 09:00:00', '1120100002', "
                              "'SUPERMERCADO LA ESQUINA S.A.', 21, 0, 0, '   1', 'ADMIN')"),
               {ot, numero});
        tasks::NuevaEntrada(*p);
        p->setTexto(QStringLiteral("NUMERO"), numero);
        p->setTexto(QStringLiteral("SUCURSAL"), QStringLiteral("0001"));
        tasks::Campo_Valida(*p, QStringLiteral("LETRA"));
        p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
        tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
        p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("Revisar la cámara"));
        dlg->clear();
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        const QStringList tablas = {QStringLiteral("V_MV_CPTE"), QStringLiteral("V_MV_CPTETAREAS"), QStringLiteral("V_MV_DIARIOS"),
                                    QStringLiteral("V_MV_STATUS")};
        std::optional<Instantanea> trasOtro;
        bool fallo = false;
        tasks::ResultadoGrabacion r;
        {
            testsupport::OtroPuesto otro(QStringLiteral("BEGIN"), [&] {
                sqlite(QString::fromLatin1(c.otro), {ot});
                trasOtro = Instantanea::toma(dbs->company(), tablas);
            });
            r = tasks::GrabaTarea(*p, true, fallo);
            ASSERT_TRUE(otro.actuo());
        }
        const auto d = trasOtro->cambiosHasta(Instantanea::toma(dbs->company(), tablas));
        if (*c.mensaje) {
            EXPECT_FALSE(r.grabada);
            EXPECT_TRUE(fallo);
            EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
            ASSERT_EQ(mensajes().size(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(mensajes().at(0).contains(QString::fromUtf8(c.mensaje))) << mensajes().at(0).toStdString();
            EXPECT_EQ(p->texto(QStringLiteral("Descripcion")), "Revisar la cámara");
        } else {
            EXPECT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
        }
        EXPECT_FALSE(data::gBaseDatos().EnTransaccion());
    }
}

} // namespace
