#pragma once
// A company database on the embedded engine (in memory, with the suite's schema and a handful of
// rows) and gBaseDatos opened on it the way start-up does, as a given application user.
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace datatest {

// What the "end the program" hook throws in tests.
struct ProgramaTerminado : std::runtime_error {
    ProgramaTerminado() : std::runtime_error("programa terminado") {}
};

class BaseFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens gBaseDatos as start-up does, with `usuario` as the application user.
    void abre(const QString& usuario = QStringLiteral("ADMIN"));
    data::DB_Dll& db() { return data::gBaseDatos(); }
    // Runs a statement that must succeed (through the program's runner).
    void ejecuta(const QString& sql);
    // A count straight from the engine (no rewrite).
    qint64 cuenta(const QString& tabla, const QString& where = QString()) const {
        return dbs->count(dbs->company(), tabla, where);
    }
    // Drops the link of every connection opened so far (the database must be a file: use
    // Storage::DataFolder), as a dropped network would.
    void cortaEnlace();
    // A count through a new connection of the data layer (one with a working link).
    qint64 cuentaNueva(const QString& tabla, const QString& where);

    schema::TestDatabases::Options opciones;
    std::unique_ptr<schema::TestDatabases> dbs;
    QTemporaryDir datos;
    QString datosAnterior; // the test program's own data folder, put back after each test
};

} // namespace datatest
