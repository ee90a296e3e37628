/*
 * Gives each test its own session, data folder and company database, and takes them down
 * afterwards. SetUp resets the shared state and builds the databases from `opciones`, so a derived
 * fixture must change those before calling it. abre() then opens gBaseDatos, which ejecuta()
 * relies on.
 */
#include "BaseFixture.h"
#include "support/BaseEmpresa.h"
#include "base/Paths.h"
#include "EnlaceSimulado.h"
#include <gtest/gtest.h>

namespace datatest {

void BaseFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    datosAnterior = base::dataDir();
    base::setDataDirForTests(datos.path());
    data::resetSesion();
    data::resetBasesDeDatos();
    data::DB_Dll::setTerminaPrograma([] { throw ProgramaTerminado(); });
    enlace::instala();
    enlace::reaperturaFalla(false);
    dbs = std::make_unique<schema::TestDatabases>(opciones);
}

void BaseFixture::TearDown() {
    enlace::reaperturaFalla(false);
    // gBaseDatos is reset while the databases it was opened on still exist; dbs goes only
    // afterwards.
    data::resetBasesDeDatos();
    data::resetSesion();
    data::DB_Dll::setDialogoAcceso(nullptr);
    data::DB_Dll::setTerminaPrograma(nullptr);
    dbs.reset();
    base::setDataDirForTests(datosAnterior);
    ScriptedDialogsFixture::TearDown();
}

void BaseFixture::abre(const QString& usuario) {
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, usuario));
    ASSERT_EQ(db().gCnn->State(), ado::adStateOpen);
}

void BaseFixture::ejecuta(const QString& sql) {
    // The runner takes its text by reference, so it gets a copy and the failure message shows the
    // caller's.
    QString s = sql;
    long n = 0;
    const bool ok = db().EjecutaConsultaSQL(s, n);
    ASSERT_TRUE(ok) << sql.toStdString() << " -> "
                    << (db().gCnn->Errors().Count() ? db().gCnn->Errors().Item(0).Description.toStdString() : "");
}

void BaseFixture::cortaEnlace() { enlace::cortar(); }

qint64 BaseFixture::cuentaNueva(const QString& tabla, const QString& where) {
    // Its own connection, not gCnn, so it still counts after cortaEnlace().
    auto cn = std::make_shared<ado::Connection>();
    cn->Open(dbs->companyConnectionString());
    auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM ") + tabla + QStringLiteral(" WHERE ") + where);
    const qint64 n = rs->Fields()("N").Value().toLongLong();
    cn->Close();
    return n;
}

} // namespace datatest
