#include "BaseFixture.h"
#include "base/Paths.h"
#include "platform/ado/Backend.h"
#include <gtest/gtest.h>

namespace datatest {

void BaseFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    base::setDataDirForTests(datos.path());
    data::resetSesion();
    data::resetBasesDeDatos();
    data::DB_Dll::setTerminaPrograma([] { throw ProgramaTerminado(); });
    dbs = std::make_unique<schema::TestDatabases>(opciones);
}

void BaseFixture::TearDown() {
    data::resetBasesDeDatos();
    data::resetSesion();
    data::DB_Dll::setDialogoAcceso(nullptr);
    data::DB_Dll::setTerminaPrograma(nullptr);
    dbs.reset();
    ScriptedDialogsFixture::TearDown();
}

void BaseFixture::abre(const QString& usuario) {
    data::sesion().gUsuarioSistema = usuario;
    auto& b = db();
    b.gServidor = QStringLiteral("sqlite");
    b.gDBName = dbs->companyDatabase();
    b.gUsuario = b.gDBName;
    b.gUserPassWord = b.gDBName;
    b.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
    ASSERT_TRUE(b.gOpenFlag);
    ASSERT_EQ(b.gCnn->State(), ado::adStateOpen);
}

void BaseFixture::ejecuta(const QString& sql) {
    QString s = sql;
    long n = 0;
    const bool ok = db().EjecutaConsultaSQL(s, n);
    ASSERT_TRUE(ok) << sql.toStdString() << " -> "
                    << (db().gCnn->Errors().Count() ? db().gCnn->Errors().Item(0).Description.toStdString() : "");
}

void BaseFixture::cortaEnlace() {
    ASSERT_NE(db().gCnn->backend(), nullptr);
    db().gCnn->backend()->close();
}

} // namespace datatest
