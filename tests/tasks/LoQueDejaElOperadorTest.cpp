// What the operator leaves is what is stored. Sequences on order 1 of the test company (line ID 1:
// task 6, PENDIENTE; line ID 2: task 1, EN CURSO, 90 minutes) as an operator runs them, the task,
// worked-hours, movement and order tables compared before and after:
//   - a line added by "Insertar" shows no state (not the FINALIZADA of another line of its task); a
//     save that only changed its description records no movement and finishes nothing;
//   - "Finalizar Seleccionadas" finishes the ticked line, which then loads in the panel with the
//     state stored; its worked hours end at the finishing and start the line's minutes before; the
//     operator reads how many lines were finished;
//   - a customer stored from "Datos Cliente" becomes the customer of the task typed on the
//     placeholder order, and its address and phone reach the order that the save numbers.
#include "TareasFixture.h"
#include "support/Instantanea.h"

#include "data/Emisor.h"
#include "tasks/Grabacion.h"
#include "tasks/ListaTareas.h"
#include "workorders/ABM_Varios.h"
#include "workorders/frmTareaAdd.h"

using namespace tareastest;
using tasks::TipoFila;
using testsupport::Instantanea;

namespace {

const QString kOrden = QStringLiteral("000100000001X");

class LoQueDejaElOperador : public PanelSinEnlaces {
protected:
    // "Insertar Tareas" on order 1: one more line of task 1 for 10/03/2026, as the window stores it
    // (the order's next sequence, no movement of its own).
    qint64 insertaLineaTarea1() {
        frmTareaAdd f;
        f.PonTexto(QStringLiteral("SUCURSAL"), kOrden.left(4));
        f.PonTexto(QStringLiteral("NUMERO"), kOrden.mid(4, 8));
        f.PonTexto(QStringLiteral("LETRA"), kOrden.right(1));
        f.PonTexto(QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0"));
        f.TxtFields_KeyDown(2, 13, 0);
        f.PonTexto(QStringLiteral("FECHA"), QStringLiteral("10/03/2026"));
        f.PonTexto(QStringLiteral("IDTecnico"), QStringLiteral("1"));
        f.TxtFields_KeyDown(f.Indice(QStringLiteral("IDTecnico")), 13, 0);
        f.PonTexto(QStringLiteral("IdTarea"), QStringLiteral("1"));
        f.TxtFields_KeyDown(f.Indice(QStringLiteral("IdTarea")), 13, 0);
        f.PonTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("00:45"));
        f.GrabaTarea();
        return valor(QStringLiteral("SELECT MAX(ID) FROM V_MV_CPTETAREAS")).toLongLong();
    }
    bool abierta(qint64 id) {
        return valor(QStringLiteral("SELECT FECHAREALFIN FROM V_MV_CPTETAREAS WHERE ID = ?"), {id}).isNull();
    }
    // The list of planned tasks with the row of that line ticked.
    void marca(tasks::ModeloListaTareas& m, const QString& id) {
        tasks::FiltroTareas f;
        f.Opcion = tasks::VT_Pendientes;
        m.Carga(tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0))).filas, false);
        const int fila = tasks::FilaDeTarea(&m, id, TipoFila::Tarea);
        ASSERT_GE(fila, 0);
        m.setMarcada(fila, true);
    }
    // Whether the pending list of that period holds the planned line.
    bool listada(qint64 id, const QString& desde, const QString& hasta) {
        tasks::FiltroTareas f;
        f.Opcion = tasks::VT_Pendientes;
        f.FechaDesde = desde;
        f.FechaHasta = hasta;
        for (const auto& fila : tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0))).filas)
            if (fila.tipo == TipoFila::Tarea && fila.id == QString::number(id)) return true;
        return false;
    }
    // Line `id` loaded in the panel, its description changed and saved with F2.
    void grabaDescripcion(const QString& id, const QString& descripcion) {
        ASSERT_TRUE(tasks::CargaFilaLista(*p, id, TipoFila::Tarea));
        p->setTexto(QStringLiteral("Descripcion"), descripcion);
        dlg->clear();
        ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
        bool fallo = true;
        ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    }
    QString comentarios() {
        return valor(QStringLiteral("SELECT COMENTARIOS FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden}).toString();
    }
};

// Line 2 is finished from the list; "Insertar" adds another line of task 1. Loaded in the panel,
// that line shows no state: it holds none of its own, and line 2's FINALIZADA is not its. The
// operator corrects its description and presses F2: the description is stored, and nothing else:
// no movement, no end date, no worked hours, and the order stays open.
TEST_F(LoQueDejaElOperador, ADescriptionEditFinishesNothing) {
    tasks::FilaElegida fila;
    fila.clave = QStringLiteral("  OT000100000001X 2");
    fila.id = QStringLiteral("2");
    fila.tarea = QStringLiteral("   1");
    ASSERT_TRUE(tasks::FinalizarTareaFila(fila, QStringLiteral("10/03/26 09:00")));
    const qint64 nueva = insertaLineaTarea1();
    ASSERT_TRUE(abierta(nueva));
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QString::number(nueva), TipoFila::Tarea));
    ASSERT_EQ(p->texto(QStringLiteral("CodigoEstado")).trimmed(), "");

    const auto antes = foto();
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("MANTENIMIENTO DEL SPLIT DEL COMEDOR"));
    dlg->clear();
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    bool fallo = true;
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(fallo);

    const auto d = antes.cambiosHasta(foto());
    // The order's amounts are recomputed by every save; its closing is not.
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 0) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 0) << d.texto().toStdString();
    EXPECT_TRUE(abierta(nueva));
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTETAREAS WHERE ID = ?"), {nueva}).toString(),
              "MANTENIMIENTO DEL SPLIT DEL COMEDOR");
    EXPECT_EQ(valor(QStringLiteral("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden}).toInt(), 0);
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('\n')).toStdString();

    // "Horas" on that line with the state box left as loaded: the hours are stored, the line stays
    // open. Typed by the operator, FINALIZADA finishes it.
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QString::number(nueva), TipoFila::Tarea));
    tasks::LlamarTareasDiarias(*p, true);
    p->setTexto(QStringLiteral("TiempoEstimado"), QStringLiteral("0:20"));
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto antesHoras = foto();
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto h = antesHoras.cambiosHasta(foto());
    EXPECT_EQ(h.insertadas(QStringLiteral("V_MV_DIARIOS")), 1) << h.texto().toStdString();
    EXPECT_EQ(h.insertadas(QStringLiteral("V_MV_STATUS")), 0) << h.texto().toStdString();
    EXPECT_TRUE(abierta(nueva));

    ASSERT_TRUE(tasks::CargaFilaLista(*p, QString::number(nueva), TipoFila::Tarea));
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("3"));
    p->setTexto(QStringLiteral("CodigoEstado"), QStringLiteral("5"));
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada);
    EXPECT_FALSE(abierta(nueva));
    EXPECT_EQ(valor(QStringLiteral("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"), {kOrden}).toInt(), 0);
}

// "Finalizar Seleccionadas" with line 2 ticked: line 2 alone is finished, the operator reads how
// many lines were, the line loads in the panel as FINALIZADA, and its worked-hours row spans its 90
// minutes up to the finishing.
TEST_F(LoQueDejaElOperador, FinishingTheTickedLinesStoresWhatThePanelThenShows) {
    tasks::ModeloListaTareas m;
    ASSERT_NO_FATAL_FAILURE(marca(m, QStringLiteral("2")));
    const auto antes = foto();
    const tasks::FinalizacionMarcadas r = tasks::FinalizarMarcadas(&m);
    EXPECT_EQ(r.marcadas, 1);
    EXPECT_EQ(tasks::TextoFinalizadas(r),
              "Tareas finalizadas: 1 de 1.\r\nFinalizadas: O.T. 0001-00000001-X tarea 1 (ID 2).");
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.cambiadas(QStringLiteral("V_MV_CPTETAREAS")), 1) << d.texto().toStdString();
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_STATUS")), 1) << d.texto().toStdString();
    ASSERT_EQ(d.insertadas(QStringLiteral("V_MV_DIARIOS")), 1) << d.texto().toStdString();
    EXPECT_FALSE(d.tablas().contains(QStringLiteral("V_MV_CPTE"))) << d.texto().toStdString();
    EXPECT_FALSE(abierta(2));
    EXPECT_TRUE(abierta(1));

    const QDateTime inicio = valor(QStringLiteral("SELECT FECHAINICIO FROM V_MV_DIARIOS WHERE IDTAREA = '   1'")).toDateTime();
    const QDateTime fin = valor(QStringLiteral("SELECT FECHAFIN FROM V_MV_DIARIOS WHERE IDTAREA = '   1'")).toDateTime();
    EXPECT_EQ(valor(QStringLiteral("SELECT MINUTOS FROM V_MV_DIARIOS WHERE IDTAREA = '   1'")).toInt(), 90);
    EXPECT_EQ(inicio.secsTo(fin), 90 * 60) << inicio.toString().toStdString() << " " << fin.toString().toStdString();

    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    EXPECT_EQ(p->texto(QStringLiteral("CodigoEstado")).trimmed(), "5");
    EXPECT_EQ(p->lblEstado, "FINALIZADA");

    // Ticked again after another workstation finished it: found finished, nothing stored, and named.
    const auto antesOtra = foto();
    const tasks::FinalizacionMarcadas otra = tasks::FinalizarMarcadas(&m);
    EXPECT_TRUE(antesOtra.cambiosHasta(foto()).ninguno());
    EXPECT_EQ(tasks::TextoFinalizadas(otra), "Tareas finalizadas: 0 de 1; ya estaban finalizadas: 1.\r\nYa estaban "
                                             "finalizadas: O.T. 0001-00000001-X tarea 1 (ID 2).");
    // Nothing ticked: nothing finished, and said so.
    tasks::ModeloListaTareas vacia;
    EXPECT_EQ(tasks::TextoFinalizadas(tasks::FinalizarMarcadas(&vacia)),
              "No hay tareas marcadas con un tilde: no se finalizó ninguna.");
}

// "Datos Cliente" stores a new customer while a task is typed on the placeholder order: the panel
// takes the account (its name and e-mail follow), and the order the save numbers carries the
// address and phone typed for it. On an order with a number the panel keeps the order's customer.
TEST_F(LoQueDejaElOperador, ANewCustomerFromThePanelReachesTheOrder) {
    sqlite(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DV, DESCRIPCION, TITULO, TIPOVISTA) VALUES "
                          "('1120100099', 0, 'Lucía D''Onofrio', 0, 'CL')"));
    sqlite(QStringLiteral("INSERT INTO MA_CUENTASADIC (CODIGO, CALLE, CPOSTAL, LOCALIDAD, FAX, MAIL) VALUES "
                          "('1120100099', 'Av. San Martín 1450', '1416', 'Paternal', '11 5555-0101', 'lucia@example.com')"));
    ASSERT_TRUE(tasks::PreparaOrdenTarea(*p));
    EXPECT_FALSE(tasks::HayOrdenNumerada(*p)); // the placeholder order is no order yet
    ASSERT_TRUE(tasks::TomaClienteNuevo(*p, QStringLiteral("1120100099")));
    EXPECT_EQ(p->texto(QStringLiteral("CUENTA")), "1120100099");
    EXPECT_EQ(p->texto(QStringLiteral("RAZON_SOCIAL")), "Lucía D'Onofrio");
    EXPECT_EQ(p->texto(QStringLiteral("Solicitante")), "lucia@example.com");
    EXPECT_EQ(tasks::TextoClienteGrabado(QStringLiteral("1120100099"), p->lblCliente, true, true, false),
              "Cliente 1120100099 (Lucía D'Onofrio) grabado: es el cliente de la tarea.");
    EXPECT_EQ(tasks::TextoClienteGrabado(QStringLiteral("1120100099"), p->lblCliente, false, false, true),
              "Cliente 1120100099 (Lucía D'Onofrio) ya existía con ese documento: no se grabó otro; la orden de "
              "trabajo conserva su cliente.");

    p->setTexto(QStringLiteral("IdTarea"), QStringLiteral("3"));
    tasks::Campo_Valida(*p, QStringLiteral("IdTarea"));
    dlg->clear();
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto antes = foto();
    bool fallo = true;
    const auto r = tasks::GrabaTarea(*p, true, fallo);
    ASSERT_TRUE(r.grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    const auto d = antes.cambiosHasta(foto());
    EXPECT_EQ(d.insertadas(QStringLiteral("V_MV_CPTE")), 1) << d.texto().toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT CUENTA || '|' || NOMBRE || '|' || DOMICILIO || '|' || LOCALIDAD || '|' || "
                                   "CODIGOPOSTAL || '|' || TELEFONO FROM V_MV_CPTE WHERE TC = 'OT' AND IDCOMPROBANTE = ?"),
                    {r.orden})
                  .toString(),
              "1120100099|Lucía D'Onofrio|Av. San Martín 1450|Paternal|1416|11 5555-0101");

    // An order with a number keeps its customer.
    nuevaTareaDeLaOrden1(*p);
    EXPECT_TRUE(tasks::HayOrdenNumerada(*p));
    EXPECT_FALSE(tasks::TomaClienteNuevo(*p, QStringLiteral("1120100099")));
    EXPECT_EQ(p->texto(QStringLiteral("CUENTA")), "1120100001");
}

// A line added with "Insertar" is stored with the date the window validated and the order's next
// sequence: the pending list of that day shows it, and "Todo" too; another day's does not.
TEST_F(LoQueDejaElOperador, ALineAddedToAnOrderShowsInTheListOfItsDate) {
    const qint64 nueva = insertaLineaTarea1();
    EXPECT_EQ(valor(QStringLiteral("SELECT SECUENCIA || '|' || FECHAESTINICIO FROM V_MV_CPTETAREAS WHERE ID = ?"), {nueva})
                  .toString(),
              "3|2026-03-10 00:00:00");
    EXPECT_TRUE(listada(nueva, QStringLiteral("10/03/2026"), QStringLiteral("10/03/2026")));
    EXPECT_TRUE(listada(nueva, QStringLiteral("01/01/1980"), QStringLiteral("31/12/2220")));
    EXPECT_FALSE(listada(nueva, QStringLiteral("11/03/2026"), QStringLiteral("11/03/2026")));
}

// The order's own text is the operator's: a save of one of its lines recomputes the amounts and
// keeps the text; an order without one takes the description of the line just saved, unless
// another workstation wrote a text between the load and the save.
TEST_F(LoQueDejaElOperador, ATaskSaveKeepsTheOrdersOwnText) {
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET COMENTARIOS = 'No enciende; posible falla de placa.', ALICIVA = 21, "
                          "IMPORTEINSUMOS = 0, IMPORTEOTROSCONCEPTOS = 0 WHERE IDCOMPROBANTE = ?"),
           {kOrden});
    sqlite(QStringLiteral("UPDATE V_MV_CPTETAREAS SET VALORHORA_S_IVA = 5000 * ID WHERE IDCOMPROBANTE = ?"), {kOrden});
    ASSERT_NO_FATAL_FAILURE(grabaDescripcion(QStringLiteral("2"), QStringLiteral("MANTENIMIENTO - revisar drenaje")));
    EXPECT_EQ(comentarios(), "No enciende; posible falla de placa.");
    EXPECT_EQ(valor(QStringLiteral("SELECT IMPORTESERVICIOS || '|' || IMPORTE_S_IVA || '|' || IMPORTEIVA || '|' || "
                                   "IMPORTE FROM V_MV_CPTE WHERE IDCOMPROBANTE = ?"),
                    {kOrden})
                  .toString(),
              "15000|15000|3150|18150");

    // No text: the line just saved gives it, whichever line the order's rows list last.
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET COMENTARIOS = NULL WHERE IDCOMPROBANTE = ?"), {kOrden});
    ASSERT_NO_FATAL_FAILURE(grabaDescripcion(QStringLiteral("1"), QStringLiteral("DIAGNOSTICO DEL EQUIPO")));
    EXPECT_EQ(comentarios(), "DIAGNOSTICO DEL EQUIPO");

    // Another workstation writes the order's text after this one loaded a line.
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET COMENTARIOS = '' WHERE IDCOMPROBANTE = ?"), {kOrden});
    ASSERT_TRUE(tasks::CargaFilaLista(*p, QStringLiteral("2"), TipoFila::Tarea));
    p->setTexto(QStringLiteral("Descripcion"), QStringLiteral("OTRA DESCRIPCION"));
    sqlite(QStringLiteral("UPDATE V_MV_CPTE SET COMENTARIOS = 'Pide turno por la tarde' WHERE IDCOMPROBANTE = ?"), {kOrden});
    ASSERT_TRUE(tasks::ValidarTarea(*p)) << mensajes().join(QLatin1Char('\n')).toStdString();
    bool fallo = true;
    ASSERT_TRUE(tasks::GrabaTarea(*p, true, fallo).grabada) << mensajes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(comentarios(), "Pide turno por la tarde");
}

} // namespace
