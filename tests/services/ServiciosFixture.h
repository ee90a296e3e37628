#pragma once
// A company and a statistics database on the embedded engine (in memory, the suite's schema and a
// handful of rows), gBaseDatos and gBaseEstadisticas opened on them as start-up does, a private data
// folder and fresh business settings.
#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"
#include <QTemporaryDir>
#include <memory>

namespace servicios {

class ServiciosFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens gBaseDatos (and the statistics connection) with `usuario` as the application user.
    void abre(const QString& usuario = QStringLiteral("ADMIN"));
    data::DB_Dll& db() { return data::gBaseDatos(); }
    // Straight to the engine (SQLite dialect), for set-up and checks.
    void sql(const QString& s, const QVariantList& p = {}) const { dbs->exec(dbs->company(), s, p); }
    QVariant valor(const QString& s, const QVariantList& p = {}) const { return dbs->scalar(dbs->company(), s, p); }
    qint64 cuenta(const QString& tabla, const QString& where = QString()) const {
        return dbs->count(dbs->company(), tabla, where);
    }
    // A configuration key straight from the table ("" when missing).
    void ponClave(const QString& clave, const QString& valor) const;
    void quitaClave(const QString& clave) const;
    // The message boxes shown so far.
    int mensajes() const;

    std::unique_ptr<schema::TestDatabases> dbs;
    QTemporaryDir datos;
};

} // namespace servicios
