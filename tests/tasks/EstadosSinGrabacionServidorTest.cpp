// States on a SQL Server company database whose movement table has no FechaHora_Grabacion, with a
// login that may not add it (the TDS test peer refuses ALTER TABLE as the server refuses it to a
// login without the right): the start-up tells the operator once, with the administrator's
// statement; the task list and the panel show the state stored; the state-change dialog records a
// change and finishes the order, and no statement names the missing column.
#include "base/Clock.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/GrabacionMovimientos.h"
#include "data/Sesion.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "tasks/ListaTareas.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace estadossingrabacion {

// The suite's tables as far as the list, the panel, the dialog and the finishing read them; the
// movements as the suite has them, without the column. Text compared as SQL Server compares it:
// trailing blanks aside.
const char* kTablas =
    "CREATE TABLE V_MV_STATUS (NROMOV INT NOT NULL, UNEGOCIO NVARCHAR(4) NOT NULL, TC NVARCHAR(4) COLLATE RTRIM, "
    "IDCOMPROBANTE NVARCHAR(13), IDTAREA NVARCHAR(4) COLLATE RTRIM, IDESTADO NVARCHAR(4), FECHAHORA DATETIME, "
    "USUARIO NVARCHAR(50), CUENTA NVARCHAR(15), OBSERVACIONES NVARCHAR(255), SECUENCIA INT, IdTecnico NVARCHAR(4), "
    "PRIMARY KEY (UNEGOCIO, NROMOV));"
    "CREATE TABLE V_TA_STATUS (CODIGOESTADO NVARCHAR(4) COLLATE RTRIM, DESCRIPCION NVARCHAR(40), COLOR INT, "
    "TIPO NVARCHAR(1), POSIBLESESTADOPREVIO NVARCHAR(40));"
    "CREATE TABLE V_TA_TECNICOS (IDTECNICO NVARCHAR(4), NOMBRE NVARCHAR(40), USUARIOASOCIADO NVARCHAR(30));"
    "CREATE TABLE V_TA_TAREAS (IDTAREA NVARCHAR(4) COLLATE RTRIM, DESCRIPCION NVARCHAR(60), PIDEFHPRESENTACION INT, "
    "PIDEFHEMISION INT, PIDENROEXP INT, PIDEFHENTREGA INT);"
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, CUENTA NVARCHAR(10), NOMBRE NVARCHAR(40), COMENTARIOS NVARCHAR(40), MATRICULA NVARCHAR(20), "
    "ANULADA INT, FINALIZADA INT, FECHA DATETIME, FECHAESTINICIO DATETIME, FECHAFINALIZACION DATETIME, "
    "CODIGOMANT NVARCHAR(4), IDTECNICO NVARCHAR(4), KM INT, HS INT);"
    "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, IDTAREA NVARCHAR(4) COLLATE RTRIM, SECUENCIA INT, PRIORIDAD INT, IDTECNICO NVARCHAR(4), "
    "IDTECNICO2 NVARCHAR(4), FECHAESTINICIO DATETIME, FECHAREALFIN DATETIME, DESCRIPCION NVARCHAR(60), "
    "DESCRIPCIONADICIONAL NVARCHAR(60), HORAS INT, USUARIO NVARCHAR(30), FHPRESENTACION DATETIME, FHEMISION DATETIME, "
    "NROEXP NVARCHAR(20), FHENTREGA DATETIME, IDESTADO NVARCHAR(4));"
    "CREATE TABLE V_MV_DIARIOS (ID INTEGER PRIMARY KEY, IDDIARIO INT, TC NVARCHAR(4) COLLATE RTRIM, "
    "IDCOMPROBANTE NVARCHAR(13), IDCOMPLEMENTO INT, FECHA DATETIME, CUENTA NVARCHAR(10), MATRICULA NVARCHAR(20), "
    "IDTECNICO NVARCHAR(4), IDTECNICO2 NVARCHAR(4), IDTAREA NVARCHAR(4), DESCRIPCION NVARCHAR(60), "
    "OBSERVACIONES NVARCHAR(60), FECHAINICIO DATETIME, FECHAFIN DATETIME, MINUTOS INT, USUARIO NVARCHAR(30), "
    "PRIORIDAD INT);"
    "CREATE TABLE TA_CONFIGURACION (GRUPO NVARCHAR(20), CLAVE NVARCHAR(50) COLLATE NOCASE, VALOR NVARCHAR(200), "
    "POLITICANEGOCIO INT, VALORAUX NVARCHAR(200));"
    "CREATE TABLE MV_APLICACION (ID INTEGER PRIMARY KEY, TC NVARCHAR(4), IDCOMPROBANTE NVARCHAR(13), "
    "TCO_ORIGEN NVARCHAR(4), IDCOMPROBANTE_ORIGEN NVARCHAR(13));"
    "CREATE TABLE V_MA_MANTENIMIENTOS (CODIGO NVARCHAR(4), DESCRIPCION NVARCHAR(40));"
    "INSERT INTO V_TA_STATUS VALUES ('   3', 'EN CURSO', 0, 'E', ''), ('   4', 'ESPERANDO REPUESTOS', 0, 'E', '3|'), "
    "('   5', 'FINALIZADA', 0, 'F', '3|4|');"
    "INSERT INTO V_TA_TECNICOS VALUES ('   1', 'JUAN PEREZ', 'JPEREZ');"
    "INSERT INTO V_TA_TAREAS VALUES ('   1', 'MANTENIMIENTO', 0, 0, 0, 0), ('   2', 'CARGA DE GAS', 0, 0, 0, 0);"
    "INSERT INTO V_MV_CPTE (ID, TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, MATRICULA, ANULADA, FINALIZADA, FECHA, "
    "IDTECNICO) VALUES (1, 'OT', '000100000001X', 0, '1120100001', 'CONSORCIO', 'AB-123-CD', 0, 0, "
    "'2026-03-01 00:00:00', '   1');"
    "INSERT INTO V_MV_CPTETAREAS (ID, TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDTAREA, SECUENCIA, PRIORIDAD, IDTECNICO, "
    "FECHAESTINICIO, DESCRIPCION, HORAS, USUARIO) VALUES (1, 'OT', '000100000001X', 0, '   1', 2, 1, '   1', "
    "'2026-03-06 09:00:00', 'MANTENIMIENTO', 60, 'JPEREZ'), (2, 'OT', '000100000001X', 0, '   2', 3, 1, '   1', "
    "'2026-03-06 11:00:00', 'CARGA DE GAS', 30, 'JPEREZ');"
    // Line 1 went to state 3 on the 6th; a change typed with the 5th's date by another unit was
    // recorded after it: as the suite orders them, the 6th's is the current one.
    "INSERT INTO V_MV_STATUS VALUES (1, '   1', 'OT', '000100000001X', '   1', '   3', '2026-03-06 09:05:00', 'ADMIN', "
    "'', 'EN CURSO', 2, ''), (1, '   2', 'OT', '000100000001X', '   1', '   4', '2026-03-05 08:00:00', 'OTRO', '', "
    "'ESPERANDO REPUESTOS', 2, '');";

// The one order the script inserts: TC 'OT', complement 0, open, with task '   1' at sequence 2
// and task '   2' at sequence 3. The final SELECT repeats this key as a literal, so changing it
// means changing the script and that statement too.
const QString kOrden = QStringLiteral("000100000001X");

// Gives the test a company database served by its own peer, with ALTER TABLE refused. Session,
// configuration and open databases live outside the fixture, so they are reset before the test and
// again after it; the peer and its log belong to the fixture and last as long as it does.
class EstadosSinGrabacion : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        data::resetSesion();
        data::resetConfiguracion();
        data::resetBasesDeDatos();
        auto o = testsupport::opcionesEmpresa(QString::fromLatin1(kTablas));
        // Set before the peer is built, because the options go in through its constructor.
        o.denyAlter = true;
        peer = std::make_unique<testsupport::TdsPeer>(o);
        // An empty string means the peer started; otherwise it holds the reason, and the test is
        // skipped instead of failed. GoogleTest still runs TearDown after a skip, so TearDown has
        // to work with no database opened.
        if (const QString no = testsupport::startForFreeTds(*peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        data::sesion().gUsuarioSistema = QStringLiteral("JPEREZ");
        testsupport::abreEmpresaEnPeer(data::gBaseDatos(), peer->port());
        // A fatal failure here keeps the test body from running, so the body uses the connection
        // without checking it again.
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        // Unit '   1' is the one the script's movement of the 6th belongs to; the movement of the
        // 5th is from unit '   2'. V_MV_STATUS is keyed by unit and number, which is why both can
        // be number 1.
        data::configuracion().gUNegocio = QStringLiteral("   1");
    }
    // The databases are reset while the peer is still alive: it is a member, destroyed after
    // TearDown, so the connection goes before its server does.
    void TearDown() override {
        base::Clock::reset();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        ScriptedDialogsFixture::TearDown();
    }
    // Filters the peer's log, one entry per line, to the statements that contain the mark in upper
    // or lower case. The log is not emptied between the blocks of the test, so a count covers
    // everything sent since the peer started.
    QStringList sentencias(const QString& marca) const {
        QStringList r;
        for (const QString& l : peer->log().split(QLatin1Char('\n')))
            if (l.contains(QLatin1String("STATEMENT")) && l.contains(marca, Qt::CaseInsensitive)) r << l;
        return r;
    }
    // Prompts the scripted dialogs recorded since the last dlg->clear(). The blocks clear after
    // their checks, so the next one can compare the whole list and notice an extra message.
    QStringList mensajes() const {
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.prompt;
        return r;
    }
    // Reads the state column as the list would show it on 10 March 2026 at 9:00 for the order's
    // first line. It loads the rows, hands them to a model, completes the states and searches by
    // key. With no matching row it returns a text of its own, so a lost line is not mistaken for a
    // line without a state.
    QString estadoDeLaLista() {
        tasks::FiltroTareas f;
        tasks::ResultadoTareas r = tasks::CargaTareas(f, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        tasks::ModeloListaTareas modelo;
        modelo.Carga(std::move(r.filas), false);
        // Has to come after Carga and before the read of CT_Estado, since the text compared is the
        // completed one.
        modelo.CompletaEstados();
        for (int i = 0; i < modelo.rowCount(); ++i) {
            const QString clave = modelo.data(modelo.index(i, 0), Qt::UserRole).toString();
            // The first line has ID 1 and task code '   1', the second has 2 in both, so an ending
            // of blank and 1 picks the first line. The blank also keeps a key ending in 11 from
            // matching.
            if (clave.trimmed().endsWith(QLatin1String(" 1")))
                return modelo.data(modelo.index(i, tasks::CT_Estado)).toString().trimmed();
        }
        return QStringLiteral("(sin fila)");
    }
    // The state-change dialog on the order (or one of its lines), as the operator saves it.
    void cambia(const QString& tarea, float secuencia, const QString& estado) {
        FrmStatusChange d;
        d.pOT = kOrden;
        d.pTarea = tarea;
        d.pSecuencia = secuencia;
        d.show();
        // The code is typed without its padding, as "4", while V_TA_STATUS holds '   4'; the
        // checks trim what they read back for the same reason.
        d.txtIdStatus->setText(estado);
        d.txtDetalle->setPlainText(QStringLiteral("Cambio"));
        // The button's handler is called directly, so the save has run and its messages are in dlg
        // when this returns.
        d.cmdGuardar_Click();
    }

    std::unique_ptr<testsupport::TdsPeer> peer;
};

// The blocks run on one database and depend on their order: the first line goes from state 3 to 4
// and then to 5 with the whole order. The counts at the end cover the statements of all the
// blocks, so a new block that names the column would break them.
TEST_F(EstadosSinGrabacion, LeeCambiaYFinalizaComoLaSuiteYLoDiceUnaVez) {
    {
        SCOPED_TRACE("start");
        EXPECT_FALSE(data::PreparaGrabacionMovimientos());
        // Fatal, because the next check takes the first element of the same list.
        ASSERT_EQ(sentencias(QStringLiteral("ALTER TABLE")).size(), 1) << peer->log().right(3000).toStdString();
        EXPECT_TRUE(sentencias(QStringLiteral("ALTER TABLE")).first().contains(QLatin1String("REFUSED")));
        ASSERT_EQ(mensajes().size(), 1);
        // Compared with the function that builds the statement, so the text the operator passes on
        // is the same one the program tried. The next two checks look for the column's default and
        // for the server's own reason.
        EXPECT_TRUE(mensajes()[0].contains(data::SentenciaGrabacionMovimientos())) << mensajes()[0].toStdString();
        EXPECT_TRUE(mensajes()[0].contains(QLatin1String("DEFAULT (GETDATE())"))) << mensajes()[0].toStdString();
        EXPECT_TRUE(mensajes()[0].contains(QLatin1String("do not have permissions"))) << mensajes()[0].toStdString();
        dlg->clear();
    }
    {
        SCOPED_TRACE("list and panel");
        // Movement dates decide: 2026-03-06 09:05 sorts ahead of 2026-03-05 08:00, which gives 3.
        // Taking the row inserted last would give 4.
        EXPECT_EQ(estadoDeLaLista(), QStringLiteral("3 EN CURSO")) << peer->log().right(3000).toStdString();
        EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("   1"), 2).trimmed(), "3");
    }
    {
        SCOPED_TRACE("state dialog");
        // State 4 lists '3|' as its possible previous states and state 5 lists '3|4|', so the
        // steps 3, 4, 5 follow the table.
        cambia(QStringLiteral("   1"), 2, QStringLiteral("4"));
        EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Estado grabado con éxito!!!")})
            << peer->log().right(3000).toStdString();
        // For 4 to be current, the new movement has to sort ahead of the one of 2026-03-06 09:05.
        EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("   1"), 2).trimmed(), "4");
        EXPECT_EQ(estadoDeLaLista(), QStringLiteral("4 ESPERANDO REPUESTOS"));
        dlg->clear();
    }
    {
        SCOPED_TRACE("finishing");
        // An empty task makes this a change of the order itself, not of one line. State 5 is the
        // one the script gives type 'F'.
        cambia(QString(), 1, QStringLiteral("5"));
        EXPECT_EQ(mensajes(), QStringList{QStringLiteral("Estado grabado con éxito!!!")})
            << peer->log().right(3000).toStdString();
        // Reads the flag straight from the table; the script inserted the order with FINALIZADA 0,
        // so a 1 comes from the dialog's save.
        auto rs = data::gBaseDatos().Conexion()->Execute(
            QStringLiteral("SELECT FINALIZADA FROM V_MV_CPTE WHERE IDCOMPROBANTE = '000100000001X'"));
        ASSERT_TRUE(rs && !rs->Eof());
        EXPECT_EQ(rs->Fields()[0].Value().toInt(), 1);
        // Both lines must have followed the order. Task '   2' had no movement in the script, so
        // its 5 can only come from the finishing.
        for (const char* t : {"   1", "   2"})
            EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QString::fromLatin1(t), 0).trimmed(), "5") << t;
        EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QString(), 0).trimmed(), "5");
    }
    // Nothing but the refused addition named the column; the readers ordered as the suite does.
    EXPECT_EQ(sentencias(QStringLiteral("FechaHora_Grabacion")).size(), 1);
    // Looks for the clause itself: the date first, then the higher number when two movements have
    // the same time.
    EXPECT_FALSE(sentencias(QStringLiteral("ORDER BY FECHAHORA DESC, NROMOV DESC")).isEmpty());
}

} // namespace estadossingrabacion
