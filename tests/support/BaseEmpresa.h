#pragma once
// The company database most suites work on: the embedded engine's, with gBaseDatos opened on it the
// way the start-up opens it. Header-only, so that only the test programs that use it need the data
// layer and the schema's test databases linked in.
#include "base/Paths.h"
#include "support/AbreEmbebida.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Opens gBaseDatos on the company database of `dbs` as `usuario` (the engine takes the database's
// name as login and password). A failed opening is a fatal failure: call it under
// ASSERT_NO_FATAL_FAILURE so that the set-up stops there.
inline void abreBaseEmpresa(schema::TestDatabases& dbs, const QString& usuario) {
    ASSERT_TRUE(testsupport::abreEmbebida(dbs.companyDatabase(), usuario, true));
}

// A private data folder and the company database, with statements in the SQLite dialect run
// straight on the engine (beside the program's own connection).
// Set-up and tear-down put back the session, the connections and the settings around each test;
// a fixture that overrides them calls the set-up first and the tear-down last.
class BaseEmpresaFixture : public ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(datos.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
    }
    void TearDown() override {
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        dbs.reset();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }

    data::DB_Dll& db() { return data::gBaseDatos(); }
    void sqlite(const QString& sql, const QVariantList& params = {}) { dbs->exec(dbs->company(), sql, params); }
    QVariant valor(const QString& sql, const QVariantList& params = {}) { return dbs->scalar(dbs->company(), sql, params); }
    qint64 cuenta(const QString& tabla, const QString& where = QString()) {
        return dbs->count(dbs->company(), tabla, where);
    }

    std::unique_ptr<schema::TestDatabases> dbs;
    QTemporaryDir datos;
};

} // namespace testsupport
