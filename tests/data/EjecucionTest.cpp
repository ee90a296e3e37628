// The statement runner and recordsets on the embedded engine: the error collection, reconnection
// after a lost link, and the row-security rewrite as it reaches the server.
#include "BaseFixture.h"
#include "EnlaceSimulado.h"
#include "platform/ado/Procedures.h"
#include "base/Paths.h"
#include <QFile>
#include <gtest/gtest.h>

using datatest::BaseFixture;
using datatest::ProgramaTerminado;

namespace {

class Ejecucion : public BaseFixture {
protected:
    long filas = 0;
    bool corre(QString& sql) { return db().EjecutaConsultaSQL(sql, filas); }
    const ado::Errors& errores() { return db().gCnn->Errors(); }
};

const QString kConfidencial = QStringLiteral("1110900001");

// The company database in a file, so that its link can drop.
class EnlacePerdido : public Ejecucion {
protected:
    void SetUp() override {
        opciones.storage = schema::TestDatabases::Storage::DataFolder;
        Ejecucion::SetUp();
    }
};

} // namespace

TEST_F(Ejecucion, ClaveDuplicadaNoMuestraNadaYDejaElErrorNativo) {
    abre();
    QString sql = QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('MGOMEZ', 'KV000LM')");
    EXPECT_FALSE(corre(sql));
    EXPECT_TRUE(dlg->questions().isEmpty());
    ASSERT_GT(errores().Count(), 0);
    EXPECT_EQ(errores().Item(0).NativeError, ado::native::DuplicateKey);
    // The collection is the caller's until the next statement starts.
    QString otra = QStringLiteral("UPDATE TA_USUARIOS SET ONLINE = 1 WHERE NOMBRE = 'NADIE'");
    EXPECT_TRUE(corre(otra));
    EXPECT_EQ(errores().Count(), 0);
    EXPECT_EQ(filas, 0);
}

TEST_F(Ejecucion, TruncamientoEsUnFalloQueNoSeBorra) {
    abre();
    QString sql = QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES ('12345678901234567890', 'X')");
    EXPECT_FALSE(corre(sql));
    ASSERT_GT(errores().Count(), 0);
    EXPECT_EQ(cuenta(QStringLiteral("MA_CUENTAS"), QStringLiteral("DESCRIPCION = 'X'")), 0);
}

TEST_F(EnlacePerdido, SeReabreYSeRepite) {
    abre();
    cortaEnlace();
    QString sql = QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('NUEVO', 'KV000LM')");
    EXPECT_TRUE(corre(sql));
    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gCnn->State(), ado::adStateOpen);
    EXPECT_EQ(cuentaNueva(QStringLiteral("TA_USUARIOS"), QStringLiteral("NOMBRE = 'NUEVO'")), 1);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EnlacePerdido, ComoMuchoDosRepeticionesPorLlamada) {
    abre();
    // Every link drops as soon as the statement runs: the first run and two re-runs fail, then it
    // leaves with the error for the caller.
    int corridas = 0;
    ado::registerProcedure(QStringLiteral("PRUEBA_CORTA"), [&](ado::ProcedureContext&, const QVariantList&) {
        ++corridas;
        datatest::enlace::cortar();
        return ado::StatementResult{};
    });
    QString sql = QStringLiteral("EXEC PRUEBA_CORTA\rUPDATE TA_USUARIOS SET ONLINE = 1");
    EXPECT_FALSE(corre(sql));
    ado::unregisterProcedure(QStringLiteral("PRUEBA_CORTA"));
    EXPECT_EQ(corridas, 3);
    ASSERT_GT(errores().Count(), 0);
    EXPECT_EQ(errores().Item(0).NativeError, ado::native::LinkLost);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EnlacePerdido, TextoConTransNuncaSeRepite) {
    abre();
    cortaEnlace();
    QString sql =
        QStringLiteral("BEGIN TRANSACTION \r\rINSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('NUEVO', 'KV000LM')\r"
                       "COMMIT TRANSACTION");
    EXPECT_FALSE(corre(sql));
    ASSERT_GT(errores().Count(), 0);
    EXPECT_EQ(errores().Item(0).NativeError, ado::native::LinkLost);
    // Any case of "trans" counts.
    const int aperturas = datatest::enlace::aperturas();
    QString minusculas = QStringLiteral("UPDATE TA_USUARIOS SET Email_Nombre = 'trans' WHERE 1 = 0");
    EXPECT_FALSE(corre(minusculas));
    EXPECT_EQ(errores().Item(0).NativeError, ado::native::LinkLost);
    EXPECT_EQ(datatest::enlace::aperturas(), aperturas); // never re-opened
    EXPECT_EQ(cuentaNueva(QStringLiteral("TA_USUARIOS"), QStringLiteral("NOMBRE = 'NUEVO'")), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EnlacePerdido, SiNoSePuedeReabrirSePreguntaAlOperador) {
    abre();
    cortaEnlace();
    datatest::enlace::reaperturaFalla(true);
    dlg->queueAnswer(base::vb::Yes);
    dlg->queueAnswer(base::vb::No);
    QString sql = QStringLiteral("UPDATE TA_USUARIOS SET ONLINE = 1");
    EXPECT_THROW(corre(sql), ProgramaTerminado);
    // Asked after the fourth failed attempt, and again after the next one; Yes tries again, No ends.
    ASSERT_EQ(dlg->questions().size(), 2);
    const auto& q = dlg->questions()[0];
    EXPECT_EQ(q.title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(q.flags, base::vb::YesNo + base::vb::Critical);
    EXPECT_EQ(q.prompt, QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos ") + dbs->companyDatabase() +
                            QStringLiteral("\r\n Servidor sqlite\r\n\r\nElija SI para reintentar conectarse\r\n"
                                           "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
    EXPECT_FALSE(db().gOpenFlag);
}

TEST_F(Ejecucion, NoAdministradorLeeLasCuentasPorLaVista) {
    abre(QStringLiteral("MGOMEZ"));
    ASSERT_FALSE(db().gEsAdmin);
    std::shared_ptr<ado::Recordset> rs;
    QString sql = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS with(nolock) WHERE CODIGO = '") + kConfidencial + "'";
    ASSERT_TRUE(db().AbrirRecordset(sql, rs));
    EXPECT_TRUE(sql.contains(QLatin1String("FROM SS_MA_CUENTAS with(nolock)")));
    EXPECT_TRUE(rs->Eof());
    db().CierraRecordset(rs);

    // The marker keeps the table, and never reaches the server.
    QString marcada = QStringLiteral("SELECT CODIGO FROM @ADMIN_MA_CUENTAS WHERE CODIGO = '") + kConfidencial + "'";
    ASSERT_TRUE(db().AbrirRecordset(marcada, rs));
    EXPECT_EQ(marcada, QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE CODIGO = '") + kConfidencial + "'");
    EXPECT_FALSE(rs->Eof());
    db().CierraRecordset(rs);
    db().CierraRecordset(rs); // closing a closed recordset does nothing
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// Every way of writing the table's name reaches the server as the view: the confidential account
// stays out of reach, while an administrator reads it through the same texts.
TEST_F(Ejecucion, NingunaFormaDelNombreLlegaALaTablaProtegida) {
    const char* const formas[] = {"MA_CUENTAS",          "\"MA_CUENTAS\"",      "main.\"MA_CUENTAS\"",
                                  "[MA_CUENTAS]",        "main.MA_CUENTAS",     "\"main\".\"ma_cuentas\"",
                                  "[main].[MA_CUENTAS]", "main . [ma_cuentas]", "-- nota\rMA_CUENTAS"};
    for (const bool admin : {true, false}) {
        abre(admin ? QStringLiteral("ADMIN") : QStringLiteral("MGOMEZ"));
        ASSERT_EQ(db().gEsAdmin, admin);
        for (const char* forma : formas) {
            std::shared_ptr<ado::Recordset> rs;
            QString sql = QStringLiteral("SELECT DESCRIPCION FROM %1 WHERE Confidencial = 1 AND CODIGO = '%2'")
                              .arg(QString::fromUtf8(forma), kConfidencial);
            ASSERT_TRUE(db().AbrirRecordset(sql, rs)) << forma;
            EXPECT_EQ(rs->Eof(), !admin) << forma << " -> " << sql.toStdString();
            db().CierraRecordset(rs);
            // The same through a sub-query of a condition.
            sql = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE 1=0 OR CODIGO IN (SELECT CODIGO FROM %1 WHERE "
                                 "Confidencial = 1)")
                      .arg(QString::fromUtf8(forma));
            ASSERT_TRUE(db().AbrirRecordset(sql, rs)) << forma;
            EXPECT_EQ(rs->Eof(), !admin) << forma << " -> " << sql.toStdString();
            db().CierraRecordset(rs);
        }
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(Ejecucion, AdministradorLeeLaTabla) {
    abre(QStringLiteral("ADMIN"));
    std::shared_ptr<ado::Recordset> rs;
    QString sql = QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE CODIGO = '") + kConfidencial + "'";
    ASSERT_TRUE(db().AbrirRecordset(sql, rs));
    EXPECT_FALSE(rs->Eof());
}

TEST_F(Ejecucion, EscriturasVanALaTablaYLaMarcaSeQuita) {
    abre(QStringLiteral("MGOMEZ"));
    QString sql =
        QStringLiteral("UPDATE @Admin_MA_CUENTAS SET DESCRIPCION = 'CAJA D''ANGELO' WHERE CODIGO = '") + kConfidencial + "'";
    EXPECT_TRUE(corre(sql));
    EXPECT_EQ(filas, 1);
    EXPECT_FALSE(sql.contains(QLatin1String("@"), Qt::CaseInsensitive));
    QString sinMarca = QStringLiteral("UPDATE MA_CUENTAS SET BLOQUEO = 1 WHERE CODIGO = '") + kConfidencial + "'";
    EXPECT_TRUE(corre(sinMarca));
    EXPECT_EQ(filas, 1);
    EXPECT_EQ(sinMarca, QStringLiteral("UPDATE MA_CUENTAS SET BLOQUEO = 1 WHERE CODIGO = '") + kConfidencial + "'");
    EXPECT_EQ(cuenta(QStringLiteral("MA_CUENTAS"), QStringLiteral("DESCRIPCION = 'CAJA D''ANGELO' AND BLOQUEO = 1")), 1);
}

TEST_F(Ejecucion, ScriptQueBorraYCreaSeRestringe) {
    abre(QStringLiteral("MGOMEZ"));
    QString script = QStringLiteral("DROP VIEW IF EXISTS V_PRUEBA\rCREATE VIEW V_PRUEBA AS SELECT * FROM MA_CUENTAS ");
    corre(script);
    EXPECT_TRUE(script.contains(QLatin1String("FROM SS_MA_CUENTAS ")));
    QString conDelete = QStringLiteral("DROP TABLE IF EXISTS X\rCREATE TABLE X (A INT)\rDELETE FROM X WHERE A IN "
                                       "(SELECT DV FROM MA_CUENTAS )");
    corre(conDelete);
    EXPECT_TRUE(conDelete.contains(QLatin1String("FROM MA_CUENTAS )")));
}

TEST_F(Ejecucion, ConRecordsetRecibeLasFilas) {
    abre();
    std::shared_ptr<ado::Recordset> rs;
    QString sql = QStringLiteral("SELECT COUNT(*) AS N FROM TA_USUARIOS");
    ASSERT_TRUE(db().EjecutaConsultaSQL(sql, filas, &rs));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->Fields()("N").Value().toLongLong(), cuenta(QStringLiteral("TA_USUARIOS")));
}

TEST_F(Ejecucion, AbrirRecordsetEnOtraConexionYErrorConDialogo) {
    abre();
    data::DB_Dll segunda;
    segunda.gServidor = QStringLiteral("sqlite");
    segunda.gDBName = dbs->companyDatabase();
    segunda.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
    ASSERT_TRUE(segunda.gOpenFlag);
    std::shared_ptr<ado::Recordset> rs;
    ASSERT_TRUE(segunda.AbrirRecordset(QStringLiteral("SELECT * FROM TA_USUARIOS"), rs));
    EXPECT_EQ(rs->ActiveConnection(), segunda.gCnn);
    ASSERT_TRUE(segunda.AbrirRecordset(QStringLiteral("SELECT * FROM TA_USUARIOS"), rs, db().gCnn));
    EXPECT_EQ(rs->ActiveConnection(), db().gCnn);

    // A missing table: the error dialog with the routine name, one log line, recordset closed.
    dlg->queueAnswer(base::vb::Abort);
    EXPECT_FALSE(db().AbrirRecordset(QStringLiteral("SELECT * FROM NO_EXISTE"), rs));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].title.contains(QLatin1String("AbrirRecordset - ")));
    QFile log(base::findFileNoCase(base::dataDir(), QStringLiteral("QZERR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QLatin1String("Rutina: AbrirRecordset - Mensaje Ha ocurrido")));
}

TEST_F(EnlacePerdido, LecturasYBusquedasTrasUnCorte) {
    abre();
    // The look-ups re-open and run again without asking.
    cortaEnlace();
    EXPECT_TRUE(db().ExisteEnTabla(QStringLiteral("TA_USUARIOS"), QStringLiteral("ADMIN"), QStringLiteral("NOMBRE")));
    EXPECT_TRUE(dlg->questions().isEmpty());
    // A recordset: the connection is re-opened, then the operator decides; Retry opens it.
    cortaEnlace();
    dlg->queueAnswer(base::vb::Retry);
    std::shared_ptr<ado::Recordset> rs;
    EXPECT_TRUE(db().AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM TA_USUARIOS"), rs));
    EXPECT_FALSE(rs->Eof());
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].title.contains(QLatin1String("AbrirRecordset")));
}

TEST_F(Ejecucion, GemeloSinReconexionAvisaSoloLoInesperado) {
    abre();
    // Statement errors of the provider pass silently, the entries stay for the caller.
    QString duplicada = QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES ('MGOMEZ', 'KV000LM')");
    EXPECT_FALSE(db().EjecutaConsultaRSQL(duplicada, filas));
    EXPECT_GT(errores().Count(), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());
    // A closed connection is not re-opened; the operator sees the error.
    db().gCnn->Close();
    QString sql = QStringLiteral("UPDATE TA_USUARIOS SET ONLINE = 1");
    EXPECT_FALSE(db().EjecutaConsultaRSQL(sql, filas));
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al operador!!!"));
    EXPECT_EQ(dlg->questions()[0].flags, base::vb::Critical);
    EXPECT_EQ(db().gCnn->State(), ado::adStateClosed);
    EXPECT_GT(errores().Count(), 0);
}

TEST_F(Ejecucion, ValoresEnlazadosPasanPorLaSeguridadDeFilas) {
    abre(QStringLiteral("MGOMEZ"));
    // A value with apostrophes, and one that would be SQL if it were pasted into the text.
    QString insert = QStringLiteral("INSERT INTO @Admin_MA_CUENTAS (CODIGO, DESCRIPCION) VALUES (?, ?)");
    ASSERT_TRUE(
        db().EjecutaConsultaSQL(insert, {QStringLiteral("9990000001"), QStringLiteral("D'Angelo' OR '1'='1")}, filas));
    EXPECT_EQ(filas, 1);
    EXPECT_EQ(insert, QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES (?, ?)"));

    std::shared_ptr<ado::Recordset> rs;
    QString sql = QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS with(nolock) WHERE CODIGO = ?");
    ASSERT_TRUE(db().AbrirRecordset(sql, {QStringLiteral("9990000001")}, rs));
    EXPECT_TRUE(sql.contains(QLatin1String("FROM SS_MA_CUENTAS with(nolock)")));
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields()("DESCRIPCION").Value().toString(), QStringLiteral("D'Angelo' OR '1'='1"));
    // The confidential account stays hidden from this user, bound value or not.
    ASSERT_TRUE(db().AbrirRecordset(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE CODIGO = ?"), {kConfidencial}, rs));
    EXPECT_TRUE(rs->Eof());
    // A failed statement leaves its error for the caller, as without values.
    EXPECT_FALSE(db().EjecutaConsultaSQL(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO, DESCRIPCION) VALUES (?, ?)"),
                                         {QStringLiteral("9990000001"), QStringLiteral("otra")}));
    ASSERT_GT(errores().Count(), 0);
    EXPECT_EQ(errores().Item(0).NativeError, ado::native::DuplicateKey);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EnlacePerdido, ValoresEnlazadosSeRepitenTrasReabrir) {
    abre();
    cortaEnlace();
    QString sql = QStringLiteral("INSERT INTO TA_USUARIOS (NOMBRE, SISTEMA) VALUES (?, 'KV000LM')");
    EXPECT_TRUE(db().EjecutaConsultaSQL(sql, {QStringLiteral("O'Brien")}, filas));
    EXPECT_EQ(cuentaNueva(QStringLiteral("TA_USUARIOS"), QStringLiteral("NOMBRE = 'O''Brien'")), 1);
    cortaEnlace();
    std::shared_ptr<ado::Recordset> rs;
    dlg->queueAnswer(base::vb::Retry);
    ASSERT_TRUE(db().AbrirRecordset(QStringLiteral("SELECT NOMBRE FROM TA_USUARIOS WHERE NOMBRE = ?"),
                                    {QStringLiteral("o'brien ")}, rs));
    EXPECT_FALSE(rs->Eof());
}

// The opener for callers that take the error themselves: the same rewrite and recovery, but the
// error is raised and nobody is asked.
TEST_F(EnlacePerdido, AbreRecordsetReabreYRepiteOLevantaElErrorSinPreguntar) {
    abre(QStringLiteral("MGOMEZ"));
    cortaEnlace();
    const auto rs = db().AbreRecordset(QStringLiteral("SELECT CODIGO FROM MA_CUENTAS WHERE CODIGO = ?"), {kConfidencial});
    EXPECT_TRUE(rs->Eof()); // read through the row-security view after the link was re-opened
    EXPECT_TRUE(dlg->questions().isEmpty());
    try {
        db().AbreRecordset(QStringLiteral("SELECT * FROM NO_EXISTE WHERE CODIGO = ?"), {1});
        ADD_FAILURE() << "no error raised";
    } catch (const base::VbError& e) {
        EXPECT_NE(e.Number(), 0);
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
}
