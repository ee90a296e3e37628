// The latest state movement on SQL Server through FreeTDS, against the TDS test peer holding the
// movements table as the suite's company database has it, without the column that says when each
// movement was recorded. The start-up's check adds it as a column that admits nulls (the movements
// recorded before keep it empty); then unit 1 records a change dated tomorrow and unit 2, whose movement numbers start at
// 1, records one after it dated today: the line's state, as SQL Server reads it, is unit 2's, and
// the statements the peer received carry the shared order and the recorded time as a date.
// And "Cambio de Estado" over an order or a line another workstation deleted after the dialog
// opened: nothing is recorded, and the operator is told what is gone.
#include "base/Clock.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "support/TdsEmpresa.h"
#include "support/TestSupport.h"
#include "workorders/ABM_Varios.h"
#include "workorders/FrmStatusChange.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace estadoservidor {

// Text compared as SQL Server compares it: trailing blanks aside ("OT" and "OT  " are one type).
const char* kTablas =
    "CREATE TABLE V_MV_STATUS (NROMOV INT NOT NULL, UNEGOCIO NVARCHAR(4) NOT NULL, TC NVARCHAR(4) COLLATE RTRIM, "
    "IDCOMPROBANTE NVARCHAR(13), IDTAREA NVARCHAR(4), IDESTADO NVARCHAR(4), FECHAHORA DATETIME, USUARIO NVARCHAR(50), "
    "CUENTA NVARCHAR(15), OBSERVACIONES NVARCHAR(255), SECUENCIA INT, IdTecnico NVARCHAR(4), "
    "PRIMARY KEY (UNEGOCIO, NROMOV));"
    "CREATE TABLE V_TA_STATUS (CODIGOESTADO NVARCHAR(4), DESCRIPCION NVARCHAR(40), COLOR INT, TIPO NVARCHAR(1), "
    "POSIBLESESTADOPREVIO NVARCHAR(40));"
    "CREATE TABLE V_TA_TECNICOS (IDTECNICO NVARCHAR(4), NOMBRE NVARCHAR(40), USUARIOASOCIADO NVARCHAR(30));"
    "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDTAREA NVARCHAR(4), SECUENCIA INT);"
    "INSERT INTO V_TA_STATUS VALUES ('   3', 'EN CURSO', 0, 'E', ''), ('   4', 'ESPERANDO REPUESTOS', 0, 'E', ''), "
    "('   5', 'FINALIZADA', 0, 'F', '');"
    "INSERT INTO V_MV_CPTETAREAS VALUES (1, 'OT', '000100000001X', '   1', 2);"
    "INSERT INTO V_MV_STATUS VALUES (1, '   1', 'OT', '000100000001X', '   1', '   3', '2026-03-06 09:05:00', 'ADMIN', "
    "'', 'EN CURSO', 2, '');";

const QString kOrden = QStringLiteral("000100000001X");

class EstadoServidor : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        if (const QString no = testsupport::empresaEnPeerDesdeCero(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        ASSERT_TRUE(data::gBaseDatos().gOpenFlag);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
        base::Clock::setServerNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    }
    void TearDown() override {
        base::Clock::reset();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        ScriptedDialogsFixture::TearDown();
    }
    void cambio(const char* unidad, const QString& estado, const QString& fecha) {
        data::configuracion().gUNegocio = QString::fromLatin1(unidad);
        double nro = 0;
        QString obs, f = fecha;
        ASSERT_TRUE(ABM_Varios::GrabarMovimientoEstado(nro, kOrden, QStringLiteral("   1"), estado, QString(), obs,
                                                       QStringLiteral("OT"), 2, f));
    }
    QStringList enviadas(const QString& marca) const {
        QStringList r;
        for (const QString& l : peer.log().split(QLatin1Char('\n')))
            if (l.contains(marca, Qt::CaseInsensitive)) r << l;
        return r;
    }

    testsupport::TdsPeer peer{testsupport::opcionesEmpresa(QString::fromLatin1(kTablas))};
};

TEST_F(EstadoServidor, ElUltimoRegistradoAunqueSeaDeOtraUnidadYConFechaAnterior) {
    data::DB_Dll& b = data::gBaseDatos();
    // The column the start-up's check adds (VerCampoDB; the peer's catalog answers no rows to the
    // driver's look-ups, so its last step is run here as it sends it).
    b.AddField(QStringLiteral("V_MV_STATUS"), QStringLiteral("FechaHora_Grabacion"), QStringLiteral("DATETIME"), true);
    ASSERT_TRUE(b.ErroresConexion().isEmpty()) << peer.log().right(3000).toStdString();
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "3");

    ASSERT_NO_FATAL_FAILURE(cambio("   1", QStringLiteral("4"), QStringLiteral("11/03/26 08:00")));
    ASSERT_NO_FATAL_FAILURE(cambio("   2", QStringLiteral("5"), QString()));
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("1"), 2).trimmed(), "5")
        << peer.log().right(4000).toStdString();
    EXPECT_TRUE(ABM_Varios::ValidarCambioEstado(QStringLiteral("OT"), kOrden, QStringLiteral("1"), QStringLiteral("5"), 2)
                    .isEmpty());

    const QStringList lecturas = enviadas(QStringLiteral("ORDER BY FechaHora_Grabacion DESC"));
    EXPECT_FALSE(lecturas.isEmpty()) << peer.log().right(4000).toStdString();
    EXPECT_FALSE(enviadas(QStringLiteral("INSERT INTO V_MV_STATUS")).isEmpty());
    // Unit 2's movement is its first; unit 1's, dated tomorrow, was recorded before it.
    auto rs = b.Conexion()->Execute(QStringLiteral("SELECT UNEGOCIO, NROMOV, FechaHora_Grabacion FROM V_MV_STATUS ORDER BY "
                                                   "FechaHora_Grabacion DESC, FECHAHORA DESC, NROMOV DESC"));
    ASSERT_TRUE(rs && !rs->Eof());
    EXPECT_EQ(rs->Fields()[0].Value().toString().trimmed(), "2");
    EXPECT_EQ(rs->Fields()[1].Value().toInt(), 1);
    EXPECT_TRUE(rs->Fields()[2].Value().toDateTime().isValid());
    // The movement recorded before the column existed comes last.
    rs = b.Conexion()->Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_STATUS WHERE FechaHora_Grabacion IS NULL"));
    EXPECT_EQ(rs->Fields()[0].Value().toInt(), 1);
}

// A line without movements of its own on SQL Server: with another line of its task code, the latest
// movement of the whole order (a blank code or none, each sought apart); alone in its code, the latest
// of the code. The order's lines of a code are counted two at most.
TEST_F(EstadoServidor, UnaLineaSinMovimientosPropiosTomaElDeSuCodigoOElDeLaOrden) {
    data::DB_Dll& b = data::gBaseDatos();
    b.AddField(QStringLiteral("V_MV_STATUS"), QStringLiteral("FechaHora_Grabacion"), QStringLiteral("DATETIME"), true);
    for (const char* sql :
         {"INSERT INTO V_MV_CPTETAREAS VALUES (2, 'OT', '000100000001X', '   2', 3), (3, 'OT', '000100000001X', '   2', 4), "
          "(4, 'OT', '000100000001X', '   2', 6), (5, '  OT', '000100000001X', '   7', 5)",
          "INSERT INTO V_MV_STATUS VALUES (2, '   1', 'OT', '000100000001X', NULL, '   4', '2026-03-07 09:00:00', 'ADMIN', '', "
          "'', 1, '', '2026-03-07 09:00:00'), (3, '   1', 'OT', '000100000001X', '', '   3', '2026-03-08 09:00:00', 'ADMIN', "
          "'', '', 1, '', '2026-03-08 09:00:00'), (4, '   1', 'OT', '000100000001X', '   7', '   5', '2026-03-05 09:00:00', "
          "'ADMIN', '', '', 0, '', '2026-03-05 09:00:00'), (5, '   1', 'OT', '000100000001X', '   2', '   5', "
          "'2026-03-09 09:00:00', 'ADMIN', '', '', 0, '', '2026-03-09 09:00:00')"}) {
        b.Conexion()->Execute(QString::fromLatin1(sql));
        ASSERT_TRUE(b.ErroresConexion().isEmpty()) << peer.log().right(3000).toStdString();
    }
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("2"), 3).trimmed(), "3");
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("7"), 5).trimmed(), "5");
    // The whole order's latest is the one with no code once it is recorded last.
    b.Conexion()->Execute(QStringLiteral("UPDATE V_MV_STATUS SET FechaHora_Grabacion = '2026-03-09 10:00:00' WHERE NROMOV = 2"));
    EXPECT_EQ(ABM_Varios::EstadoActual(QStringLiteral("OT"), kOrden, QStringLiteral("2"), 4).trimmed(), "4");
    EXPECT_FALSE(enviadas(QStringLiteral("UNION ALL")).isEmpty()) << peer.log().right(4000).toStdString();
    EXPECT_FALSE(enviadas(QStringLiteral("SELECT TOP 2")).isEmpty()) << peer.log().right(4000).toStdString();
}

} // namespace estadoservidor

// ---- "Cambio de Estado" over what another workstation deleted ----

namespace estadoborrado {

const char* kTablasBorrado =
    "CREATE TABLE V_MV_STATUS (NROMOV INT NOT NULL, UNEGOCIO NVARCHAR(4) NOT NULL, TC NVARCHAR(4) COLLATE RTRIM, "
    "IDCOMPROBANTE NVARCHAR(13), IDTAREA NVARCHAR(4), IDESTADO NVARCHAR(4), FECHAHORA DATETIME, USUARIO NVARCHAR(50), "
    "CUENTA NVARCHAR(15), OBSERVACIONES NVARCHAR(255), SECUENCIA INT, IdTecnico NVARCHAR(4), "
    "FechaHora_Grabacion DATETIME, PRIMARY KEY (UNEGOCIO, NROMOV));"
    "CREATE TABLE V_TA_STATUS (CODIGOESTADO NVARCHAR(4), DESCRIPCION NVARCHAR(40), COLOR INT, TIPO NVARCHAR(1), "
    "POSIBLESESTADOPREVIO NVARCHAR(40));"
    "CREATE TABLE V_TA_TECNICOS (IDTECNICO NVARCHAR(4), NOMBRE NVARCHAR(40), USUARIOASOCIADO NVARCHAR(30));"
    "CREATE TABLE V_TA_TAREAS (IDTAREA NVARCHAR(4), DESCRIPCION NVARCHAR(60));"
    "CREATE TABLE V_MV_CPTE (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDCOMPLEMENTO INT, CUENTA NVARCHAR(15));"
    "CREATE TABLE V_MV_CPTETAREAS (ID INTEGER PRIMARY KEY, TC NVARCHAR(4) COLLATE RTRIM, IDCOMPROBANTE NVARCHAR(13), "
    "IDTAREA NVARCHAR(4), SECUENCIA INT);"
    "INSERT INTO V_TA_STATUS VALUES ('   3', 'EN CURSO', 0, 'E', ''), ('   4', 'ESPERANDO REPUESTOS', 0, 'E', ''), "
    "('   5', 'FINALIZADA', 0, 'F', '');"
    "INSERT INTO V_TA_TAREAS VALUES ('   1', 'MANTENIMIENTO');"
    "INSERT INTO V_MV_CPTE VALUES (1, 'OT', '000100000001X', 0, '1120100001');"
    "INSERT INTO V_MV_CPTETAREAS VALUES (1, 'OT', '000100000001X', '   1', 2);"
    "INSERT INTO V_MV_STATUS VALUES (1, '   1', 'OT', '000100000001X', '   1', '   3', '2026-03-06 09:05:00', 'ADMIN', "
    "'', 'EN CURSO', 2, '', '2026-03-06 09:05:00');";

const QString kOrden = QStringLiteral("000100000001X");

class EstadoBorradoServidor : public testsupport::EmpresaEnPeerFixture {
protected:
    EstadoBorradoServidor() : EmpresaEnPeerFixture(QString::fromLatin1(kTablasBorrado)) {}
    void SetUp() override {
        abre(QStringLiteral("ADMIN"), QDateTime(QDate(2026, 3, 10), QTime(9, 0)), false);
        if (IsSkipped() || HasFatalFailure()) return;
        data::configuracion().gUNegocio = QStringLiteral("   1");
    }
    qint64 movimientos() {
        auto rs = data::gBaseDatos().Conexion()->Execute(QStringLiteral("SELECT COUNT(*) FROM V_MV_STATUS"));
        return rs && !rs->Eof() ? rs->Fields()[0].Value().toLongLong() : -1;
    }
    // "Guardar" of a dialog opened as the task list opens it on line 1 (or, without a line, as the
    // order page opens it); the messages it shows.
    QStringList guarda(FrmStatusChange& f, const char* estado) {
        dlg->clear();
        f.txtIdStatus->setText(QString::fromLatin1(estado));
        f.cmdGuardar_Click();
        QStringList r;
        for (const auto& q : dlg->questions()) r << q.title + QLatin1Char('|') + q.prompt;
        return r;
    }
};

TEST_F(EstadoBorradoServidor, NoMovementForALineOrAnOrderDeletedAfterTheDialogOpened) {
    FrmStatusChange linea;
    linea.pOT = kOrden;
    linea.pTarea = QStringLiteral("   1");
    linea.pIdLinea = QStringLiteral("1");
    linea.pSecuencia = 2;
    linea.show();
    FrmStatusChange orden;
    orden.pOT = kOrden;
    orden.show();
    // Both there: the change is stored.
    EXPECT_EQ(guarda(linea, "4"), QStringList{QStringLiteral("Aviso al Usuario|Estado grabado con éxito!!!")})
        << peer.log().right(3000).toStdString();
    ASSERT_EQ(movimientos(), 2);

    ASSERT_NO_FATAL_FAILURE(otroPuesto(QStringLiteral("DELETE FROM V_MV_CPTETAREAS WHERE ID = 1")));
    EXPECT_EQ(guarda(linea, "3"), QStringList{QStringLiteral("Atención|La tarea ya no existe en la Orden de Trabajo: otro "
                                                             "puesto la eliminó. No se grabó el estado.")})
        << peer.log().right(3000).toStdString();
    EXPECT_EQ(movimientos(), 2);
    // The line was read again inside the movement's transaction, under an update lock.
    EXPECT_TRUE(
        peer.log().contains(QLatin1String("FROM V_MV_CPTETAREAS WITH (UPDLOCK, HOLDLOCK) WHERE ID"), Qt::CaseInsensitive))
        << peer.log().right(3000).toStdString();

    ASSERT_NO_FATAL_FAILURE(otroPuesto(QStringLiteral("DELETE FROM V_MV_CPTE WHERE IDCOMPROBANTE = '000100000001X'")));
    for (const char* estado : {"4", "5"}) {
        SCOPED_TRACE(estado);
        EXPECT_EQ(guarda(orden, estado), QStringList{QStringLiteral("Atención|La Orden de Trabajo ya no existe: otro puesto "
                                                                    "la eliminó. No se grabó el estado.")})
            << peer.log().right(3000).toStdString();
        EXPECT_EQ(movimientos(), 2);
    }
}

} // namespace estadoborrado
