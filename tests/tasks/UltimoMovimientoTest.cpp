// Which state a line holds after a sequence of changes, read where the operator reads it: the panel
// (loading the line), the task list (its state column) and the transition rule (its refusal names
// the current state). The latest change is the one recorded last, whatever date the operator typed
// for it and whichever business unit recorded it; one operation stores one time (the finishing
// movement's date is the line's end). Lines finished with their order hold the finished state as
// their own, and the notices of a later save name it. Finishing from the list stores the line's
// end, its worked hours and its movement together or nothing, with another workstation taking the
// company file's lock between two of its writes or before them. Tables compared before and after.
#include "TareasFixture.h"
#include "support/Instantanea.h"
#include "support/OtroPuesto.h"

#include "data/Configuracion.h"
#include "data/Emisor.h"
#include "platform/ado/BusyWait.h"
#include "tasks/Grabacion.h"
#include "tasks/ListaTareas.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QPushButton>
#include <algorithm>
#include <sqlite3.h>
#include <tuple>

using namespace tareastest;
using tasks::TipoFila;
using testsupport::Instantanea;

namespace {

// Order 1 of the test company: line ID 1 (sequence 1, task 6, PENDIENTE since 02/03) and line ID 2
// (sequence 2, task 1, EN CURSO since 06/03 09:05); both movements by business unit 1, numbers 1
// and 2.
const QString kOrden = QStringLiteral("000100000001X");

class UltimoMovimiento : public PanelSinEnlaces {
protected:
    // The state the panel shows for the line once loaded.
    QString enPanel(const QString& id) {
        tasks::PanelTareas panel;
        panel.TecnicoUsuario = QStringLiteral("   6");
        EXPECT_TRUE(tasks::CargaFilaLista(panel, id, TipoFila::Tarea));
        return panel.texto(QStringLiteral("CodigoEstado")).trimmed();
    }
    // The state column of the line in the task list (pending and finished lines).
    QString enLista(const QString& id) {
        for (const int vista : {tasks::VT_Pendientes, tasks::VT_Finalizadas}) {
            tasks::FiltroTareas f;
            f.Opcion = vista;
            const auto filas = tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0))).filas;
            const auto it = std::find_if(filas.begin(), filas.end(),
                                         [&](const tasks::FilaTarea& t) { return t.tipo == TipoFila::Tarea && t.id == id; });
            if (it != filas.end()) return it->Celda(tasks::CT_Estado);
        }
        return QStringLiteral("(no está en la lista)");
    }
    // The state the transition rule starts from for the line: a change to PENDIENTE is refused from
    // any other state, and the refusal names it.
    QString enRegla(const QString& tarea, float secuencia) {
        const QString r =
            ABM_Varios::ValidarCambioEstado(QStringLiteral("OT"), kOrden, tarea, QStringLiteral("2"), secuencia);
        const QString clave = QStringLiteral("El estado actual es: ");
        const qsizetype p = r.indexOf(clave);
        if (p < 0) return QStringLiteral("(admitido)");
        return r.mid(p + clave.size()).section(QStringLiteral("\r\n"), 0, 0).simplified();
    }
    QVariant finDeLinea(int id) {
        return valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = ?"), {id});
    }
    // The time of the line's latest movement to FINALIZADA.
    QVariant horaFinalizada(const QString& tarea) {
        return valor(QStringLiteral("SELECT MAX(FECHAHORA) FROM V_MV_STATUS WHERE IDCOMPROBANTE = ? AND IDTAREA = ? AND "
                                    "IDESTADO = '   5'"),
                     {kOrden, tarea});
    }
    // Another workstation's change of the line, with the date its operator typed ("" now).
    void otroCambio(const QString& estado, const QString& fecha) {
        double nro = 0;
        QString obs, f = fecha;
        ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, kOrden, QStringLiteral("   1"), estado, QString(), obs,
                                                       QStringLiteral("OT"), 2, f))
            << mensajes().join(QLatin1Char('\n')).toStdString();
    }
    static void unidad(const char* u) { data::configuracion().gUNegocio = QString::fromLatin1(u); }
};

// ---- the latest change, by path × typed date × business units ----

enum class Camino { Panel, Lista, Dialogo };

struct Fechas {
    const char* nombre;
    const char* tecleada; // the date the operator types
};
const Fechas kFechas[] = {
    {"MismoMinuto", "10/03/26 09:00"},
    {"SoloFecha", "10/03/2026"},
    {"Ayer", "09/03/26 17:30"},
    {"Manana", "11/03/26 08:00"},
};

class UltimoCambio : public UltimoMovimiento, public ::testing::WithParamInterface<std::tuple<Camino, int, bool>> {};

// At 09:00:40 the line is moved to ESPERANDO REPUESTOS by unit 1: by the panel (recorded now), or,
// before the panel or the state dialog finish it, with the date typed. Then a user of unit 1 (or of
// unit 2, whose movement numbers start again at 1) finishes it: the panel's F2 with FINALIZADA, the
// list's "Finalizar Tarea" with the date typed, or the state dialog's FINALIZADA. The line shows
// FINALIZADA in the panel, the list and the rule, and its finishing movement is dated with its end.
TEST_P(UltimoCambio, LaLineaMuestraElUltimoEstadoRegistrado) {
    const auto [camino, fecha, dosUnidades] = GetParam();
    const QString tecleada = QString::fromLatin1(kFechas[fecha].tecleada);
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0, 40)));
    unidad("   1");
    ASSERT_NO_FATAL_FAILURE(otroCambio(QStringLiteral("4"), camino == Camino::Lista ? QString() : tecleada));
    ASSERT_EQ(enPanel(QStringLiteral("2")), "4");

    if (dosUnidades) unidad("   2");
    // A second later, on the server's clock: two units recording in the same instant have no
    // order between them (each numbers its own movements).
    base::Clock::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0, 41)));
    const auto antes = foto();
    switch (camino) {
    case Camino::Panel: {
        ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
        p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("5"));
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        bool fallo = true;
        ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
        break;
    }
    case Camino::Lista: {
        tasks::FilaElegida fila;
        fila.clave = QStringLiteral("  OT000100000001X 2");
        fila.id = QStringLiteral("2");
        fila.tarea = QStringLiteral("   1");
        ASSERT_TRUE(tasks::FinalizarTareaFila(fila, tecleada)) << mensajes().join(QLatin1Char('\n')).toStdString();
        break;
    }
    case Camino::Dialogo: {
        FrmStatusChange d;
        d.pOT = kOrden;
        d.pTarea = QStringLiteral("   1");
        d.pSecuencia = 2;
        d.Form_Load();
        d.txtIdStatus->setText(QStringLiteral("5"));
        d.cmdGuardar_Click();
        break;
    }
    }
    const auto cambios = antes.cambiosHasta(foto());
    EXPECT_GE(cambios.insertadas(QStringLiteral("V_MV_STATUS")), 1) << cambios.texto().toStdString();
    // The state dialog's FINALIZADA finishes the whole order: line 1's hours too.
    EXPECT_EQ(cambios.insertadas(QStringLiteral("V_MV_DIARIOS")), camino == Camino::Dialogo ? 2 : 1)
        << cambios.texto().toStdString();

    EXPECT_EQ(enPanel(QStringLiteral("2")), "5");
    EXPECT_EQ(enLista(QStringLiteral("2")), "5 FINALIZADA");
    EXPECT_EQ(enRegla(QStringLiteral("1"), 2), "5 FINALIZADA");
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "5");
    // One operation, one time: the finishing movement and the line's end.
    ASSERT_FALSE(finDeLinea(2).isNull());
    EXPECT_EQ(horaFinalizada(QStringLiteral("   1")).toDateTime(), finDeLinea(2).toDateTime())
        << cambios.texto().toStdString();
}

std::string nombreCaso(const ::testing::TestParamInfo<std::tuple<Camino, int, bool>>& i) {
    static const char* caminos[] = {"Panel", "Lista", "Dialogo"};
    return std::string(caminos[int(std::get<0>(i.param))]) + kFechas[std::get<1>(i.param)].nombre +
           (std::get<2>(i.param) ? "DosUnidades" : "UnaUnidad");
}

INSTANTIATE_TEST_SUITE_P(FechasYUnidades, UltimoCambio,
                         ::testing::Combine(::testing::Values(Camino::Panel, Camino::Lista, Camino::Dialogo),
                                            ::testing::Range(0, 4), ::testing::Bool()),
                         nombreCaso);

// ---- lines finished with their order ----

// Line 2 is EN CURSO by its own movement; "Finalizar Orden" closes the order. Both lines then hold
// FINALIZADA as their own state in the panel, the list and the rule, with one movement each beside
// the order's, all dated with the order's end. A later description edit of line 2 notifies its
// technician of FINALIZADA, the state it holds.
TEST_F(UltimoMovimiento, LasLineasFinalizadasConSuOrdenMuestranFinalizada) {
    const auto antes = foto();
    QString tc = QStringLiteral("OT"), ot = kOrden, comp = QStringLiteral("0"), mensaje, tarea, id, fin;
    ASSERT_TRUE(ABM_Varios::OtFinalizaTareas(tc, ot, comp, mensaje, tarea, id, fin, false)) << mensaje.toStdString();
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 3) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 2) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 2) << d.texto().toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(DISTINCT FECHAHORA) FROM V_MV_STATUS WHERE NROMOV > 2")).toInt(), 1);
    EXPECT_EQ(horaFinalizada(QStringLiteral("   1")).toDateTime(), finDeLinea(2).toDateTime());

    for (const auto& [idLinea, codigo, secuencia] : {std::tuple{"1", "6", 1.0f}, std::tuple{"2", "1", 2.0f}}) {
        SCOPED_TRACE(idLinea);
        EXPECT_EQ(enPanel(QString::fromLatin1(idLinea)), "5");
        EXPECT_EQ(enLista(QString::fromLatin1(idLinea)), "5 FINALIZADA");
        EXPECT_EQ(enRegla(QString::fromLatin1(codigo), secuencia), "5 FINALIZADA");
    }

    // The operator edits line 2's description: the order is finished (told), the text is stored,
    // and technician 2 is told of the state the line holds.
    const qint64 avisosAntes = dbs->count(dbs->statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"));
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("MANTENIMIENTO DEL SPLIT DEL COMEDOR"));
    tasks::ValidarTarea(*p);
    bool fallo = true;
    tasks::GrabaTarea(*p, true, fallo);
    ASSERT_EQ(dbs->count(dbs->statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA")), avisosAntes + 1)
        << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        dbs->scalar(dbs->statistics(),
                    QStringLiteral("SELECT TecnicoDestino || '|' || Estado FROM MA_NOTIFICACIONES_AGENDA ORDER BY ID DESC "
                                   "LIMIT 1"))
            .toString()
            .trimmed(),
        "2|FINALIZADA");
}

// A line of task 1 added by another workstation has no state of its own; line 2, of the same task,
// was finished from the list. Loaded, the new line shows no state (not line 2's FINALIZADA); a save
// of its description records no movement and its technician's notice names no state it never held.
TEST_F(UltimoMovimiento, UnaLineaSinEstadoPropioNoMuestraNiAvisaElDeOtra) {
    tasks::FilaElegida fila;
    fila.clave = QStringLiteral("  OT000100000001X 2");
    fila.id = QStringLiteral("2");
    fila.tarea = QStringLiteral("   1");
    ASSERT_TRUE(tasks::FinalizarTareaFila(fila, QStringLiteral("10/03/26 09:00")));
    sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, DESCRIPCION, "
                          "HORAS, IDTECNICO, USUARIO, PRIORIDAD, FECHAESTINICIO) VALUES ('OT', ?, 0, 3, '   1', "
                          "'MANTENIMIENTO PREVENTIVO', 45, '   3', 'JPEREZ', 2, '2026-03-06 10:00:00')"),
           {kOrden});
    const QString nueva = valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toString();
    EXPECT_EQ(enPanel(nueva), "");
    EXPECT_EQ(enLista(nueva), "");
    EXPECT_EQ(enRegla(QStringLiteral("1"), 3), "(admitido)");

    const auto antes = foto();
    const qint64 avisosAntes = dbs->count(dbs->statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA"));
    ASSERT_TRUE(tasks::CargaFilaLista(*p, nueva, TipoFila::Tarea));
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("MANTENIMIENTO DEL SPLIT DEL COMEDOR"));
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    bool fallo = true;
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada);
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 0) << d.texto().toStdString();
    ASSERT_EQ(dbs->count(dbs->statistics(), QStringLiteral("MA_NOTIFICACIONES_AGENDA")), avisosAntes + 1);
    EXPECT_EQ(
        dbs->scalar(dbs->statistics(),
                    QStringLiteral("SELECT TecnicoDestino || '|' || Estado FROM MA_NOTIFICACIONES_AGENDA ORDER BY ID DESC "
                                   "LIMIT 1"))
            .toString()
            .trimmed(),
        "3|Pendiente");
}

// ---- finishing from the list under another workstation's lock ----

// A wait for the lock that gives up at once, as the operator's Cancelar or the time-out would.
class RindeAlInstante : public ado::BusyWatcher {
public:
    RindeAlInstante() { ado::setBusyWatcher(this); }
    ~RindeAlInstante() override { ado::setBusyWatcher(nullptr); }
    bool waiting(qint64, qint64) override {
        ++esperas;
        return false;
    }
    int esperas = 0;
};

class FinalizarBajoBloqueo : public UltimoMovimiento {
protected:
    void TearDown() override {
        if (!sqlite3_get_autocommit(dbs->company())) sqlite(QStringLiteral("ROLLBACK"));
        UltimoMovimiento::TearDown();
    }
    // The other workstation tries to take the company file's write lock; answers whether it did.
    bool tomaBloqueo() {
        sqlite3_busy_timeout(dbs->company(), 0);
        return sqlite3_exec(dbs->company(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The list with the lines given ticked.
    void marca(tasks::ModeloListaTareas& m, const QStringList& ids) {
        tasks::FiltroTareas f;
        f.Opcion = tasks::VT_Pendientes;
        m.Carga(tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0))).filas, false);
        for (const QString& id : ids) {
            const int fila = tasks::FilaDeTarea(&m, id, TipoFila::Tarea);
            ASSERT_GE(fila, 0) << id.toStdString();
            m.setMarcada(fila, true);
        }
    }
    static tasks::FilaElegida linea2() {
        tasks::FilaElegida fila;
        fila.clave = QStringLiteral("  OT000100000001X 2");
        fila.id = QStringLiteral("2");
        fila.tarea = QStringLiteral("   1");
        return fila;
    }
    RindeAlInstante espera;
};

// The other workstation tries to take the lock after the line's end and worked hours are written
// and before its movement: it cannot, the finishing holds the lock until all three are stored.
TEST_F(FinalizarBajoBloqueo, LaFilaNoDejaHuecoEntreElFinYSuMovimiento) {
    bool tomo = true;
    const auto antes = foto();
    {
        // The user's technician is read for the finishing and again for the movement.
        testsupport::OtroPuesto otro(
            QStringLiteral("v_ta_tecnicos"), [&] { tomo = tomaBloqueo(); }, 2);
        EXPECT_TRUE(tasks::FinalizarTareaFila(linea2(), QStringLiteral("10/03/26 09:00")));
        ASSERT_TRUE(otro.actuo());
    }
    EXPECT_FALSE(tomo) << "the other workstation took the lock between two writes of the finishing";
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
    EXPECT_EQ(enPanel(QStringLiteral("2")), "5");
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
}

// The same with the ticked lines 1 and 2: the other workstation tries between line 1's end and its
// movement. Both lines are finished with their hours and movements, and the operator reads so.
TEST_F(FinalizarBajoBloqueo, LasMarcadasNoDejanHuecoEntreEscrituras) {
    tasks::ModeloListaTareas m;
    ASSERT_NO_FATAL_FAILURE(marca(m, {QStringLiteral("1"), QStringLiteral("2")}));
    bool tomo = true;
    const auto antes = foto();
    tasks::FinalizacionMarcadas r;
    {
        testsupport::OtroPuesto otro(
            QStringLiteral("v_ta_tecnicos"), [&] { tomo = tomaBloqueo(); }, 2);
        r = tasks::FinalizarMarcadas(&m);
        ASSERT_TRUE(otro.actuo());
    }
    EXPECT_FALSE(tomo) << "the other workstation took the lock between two writes of the finishing";
    EXPECT_EQ(r.finalizadas.size(), 2);
    EXPECT_TRUE(tasks::TextoFinalizadas(r).startsWith("Tareas finalizadas: 2 de 2.\r\nFinalizadas: "))
        << tasks::TextoFinalizadas(r).toStdString();
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 2) << d.texto().toStdString();
    // Each line's movement, and the order's, closed with its last open line.
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 3) << d.texto().toStdString();
    EXPECT_EQ(enPanel(QStringLiteral("1")), "5");
    EXPECT_EQ(enPanel(QStringLiteral("2")), "5");
}

// The other workstation holds the lock before the finishing starts, and past the wait: nothing of
// it is stored (no end, no hours, no movement) and the operator reads one message that says so.
TEST_F(FinalizarBajoBloqueo, OcupadaDesdeAntesNoGrabaNadaYLoDiceUnaVez) {
    ASSERT_TRUE(tomaBloqueo());
    const auto antes = foto();
    EXPECT_FALSE(tasks::FinalizarTareaFila(linea2(), QStringLiteral("10/03/26 09:00")));
    tasks::ModeloListaTareas m;
    sqlite(QStringLiteral("ROLLBACK"));
    ASSERT_NO_FATAL_FAILURE(marca(m, {QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(tomaBloqueo());
    const tasks::FinalizacionMarcadas r = tasks::FinalizarMarcadas(&m);
    sqlite(QStringLiteral("ROLLBACK"));
    EXPECT_GE(espera.esperas, 2);
    const auto d = antes.cambiosHasta(foto());
    EXPECT_TRUE(d.ninguno()) << d.texto().toStdString();
    ASSERT_EQ(mensajes().size(), 1) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(mensajes().at(0).endsWith(
        QStringLiteral("|No se finalizó la tarea y no se guardó nada: la base de datos está ocupada por otro puesto.")))
        << mensajes().at(0).toStdString();
    // The first line met the lock and ended the action: the second was not tried.
    EXPECT_TRUE(r.finalizadas.isEmpty());
    EXPECT_EQ(r.sinIntentar.size(), 2);
    EXPECT_TRUE(tasks::TextoFinalizadas(r).startsWith(
        "Tareas finalizadas: 0 de 2; sin intentar: 2.\r\nSin intentar, porque la base de datos está ocupada por otro "
        "puesto: O.T. 0001-00000001-X tarea "))
        << tasks::TextoFinalizadas(r).toStdString();
    EXPECT_EQ(enPanel(QStringLiteral("2")), "3");
}

// Four ticked lines, each finished whole in its own transaction. The second one's task demands a
// delivery date it lacks: it is passed over, named with the reason, and the lines after it are
// still finished. Then another workstation takes the company file's lock just before a line's
// transaction: that line and the ones after it are not tried (no second wait), the lines before
// stay finished, and the one message names them all.
TEST_F(FinalizarBajoBloqueo, CadaMarcadaSeFinalizaSolaYElBloqueoCortaLaAccion) {
    for (int sec : {3, 4, 5, 6})
        sqlite(QStringLiteral("INSERT INTO V_MV_CPTETAREAS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, IDTAREA, "
                              "DESCRIPCION, HORAS, IDTECNICO, USUARIO, PRIORIDAD, FECHAESTINICIO) VALUES ('OT', ?, 0, ?, ?, "
                              "'REVISION', 30, '   3', 'JPEREZ', 2, '2026-03-06 10:00:00')"),
               {kOrden, sec, sec == 4 ? QStringLiteral("   2") : QStringLiteral("   1")});
    sqlite("UPDATE V_TA_TAREAS SET pidefhentrega = 1 WHERE IDTAREA = '   2'");
    auto id = [&](int sec) {
        return valor(QStringLiteral("SELECT ID FROM V_MV_CPTETAREAS WHERE IDCOMPROBANTE = ? AND SECUENCIA = ?"),
                     {kOrden, sec})
            .toString();
    };
    auto nombre = [&](int sec) {
        return QStringLiteral("O.T. 0001-00000001-X tarea %1 (ID %2)").arg(sec == 4 ? 2 : 1).arg(id(sec));
    };
    auto terminada = [&](int sec) {
        const QString i = id(sec);
        return !finDeLinea(i.toInt()).isNull() && enPanel(i) == "5" &&
               valor(QStringLiteral("SELECT COUNT(*) FROM V_MV_DIARIOS WHERE IDCOMPROBANTE = ? AND FECHAFIN = ?"),
                     {kOrden, finDeLinea(i.toInt())})
                       .toInt() >= 1;
    };

    // One refused line among four: three finished, one by one.
    {
        tasks::ModeloListaTareas m;
        ASSERT_NO_FATAL_FAILURE(marca(m, {id(3), id(4), id(5), id(6)}));
        const auto antes = foto();
        const tasks::FinalizacionMarcadas r = tasks::FinalizarMarcadas(&m);
        const auto d = antes.cambiosHasta(foto());
        EXPECT_EQ(r.marcadas, 4);
        EXPECT_EQ(r.finalizadas, QStringList({nombre(3), nombre(5), nombre(6)}));
        ASSERT_EQ(r.omitidas.size(), 1);
        EXPECT_TRUE(r.omitidas[0].startsWith(nombre(4) + ": Debe completar la fecha de entrega de la tarea"))
            << r.omitidas[0].toStdString();
        EXPECT_TRUE(r.sinIntentar.isEmpty());
        EXPECT_TRUE(tasks::TextoFinalizadas(r).startsWith(
            "Tareas finalizadas: 3 de 4; omitidas: 1.\r\nFinalizadas: " + nombre(3) + ", " + nombre(5) + ", " + nombre(6) +
            ".\r\nOmitidas, no se guardó nada de ellas:\r\n- " + nombre(4)))
            << tasks::TextoFinalizadas(r).toStdString();
        EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 3) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 3) << d.texto().toStdString();
        EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 3) << d.texto().toStdString();
        for (int sec : {3, 5, 6}) EXPECT_TRUE(terminada(sec)) << sec;
        EXPECT_TRUE(finDeLinea(id(4).toInt()).isNull());
        EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();
    }

    // The data completed, the refused line and the order's two first lines ticked; the other
    // workstation takes the lock before the second line's transaction.
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET FhEntrega = '2026-03-09' WHERE ID = ?"), {id(4)});
    tasks::ModeloListaTareas m;
    ASSERT_NO_FATAL_FAILURE(marca(m, {id(4), QStringLiteral("1"), QStringLiteral("2")}));
    QStringList orden; // the ticked lines in list order
    for (int f = 0; f < m.rowCount(); ++f)
        if (m.index(f, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            orden << m.index(f, tasks::IndColTareas(&m, QStringLiteral("ID"))).data().toString().trimmed();
    ASSERT_EQ(orden.size(), 3);
    const auto antes = foto();
    tasks::FinalizacionMarcadas r;
    {
        testsupport::OtroPuesto otro(
            QStringLiteral("BEGIN"), [&] { ASSERT_TRUE(tomaBloqueo()); }, 2);
        r = tasks::FinalizarMarcadas(&m);
        EXPECT_TRUE(otro.actuo());
    }
    sqlite(QStringLiteral("ROLLBACK"));
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(espera.esperas, 1) << "a line after the time-out waited again";
    ASSERT_EQ(r.finalizadas.size(), 1);
    EXPECT_TRUE(r.finalizadas[0].endsWith("(ID " + orden[0] + ")")) << r.finalizadas[0].toStdString();
    ASSERT_EQ(r.sinIntentar.size(), 2);
    EXPECT_TRUE(r.sinIntentar[0].endsWith("(ID " + orden[1] + ")"));
    EXPECT_TRUE(r.sinIntentar[1].endsWith("(ID " + orden[2] + ")"));
    EXPECT_TRUE(tasks::TextoFinalizadas(r).startsWith(
        "Tareas finalizadas: 1 de 3; sin intentar: 2.\r\nFinalizadas: " + r.finalizadas[0] +
        ".\r\nSin intentar, porque la base de datos está ocupada por "
        "otro puesto: " +
        r.sinIntentar.join(", ") + "."))
        << tasks::TextoFinalizadas(r).toStdString();
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
    EXPECT_FALSE(finDeLinea(orden[0].toInt()).isNull());
    EXPECT_TRUE(finDeLinea(orden[1].toInt()).isNull());
    EXPECT_TRUE(finDeLinea(orden[2].toInt()).isNull());
}

} // namespace
