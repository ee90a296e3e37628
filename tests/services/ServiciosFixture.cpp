/*
 * Puts the process-wide session, connections and settings back to a known start around each test,
 * on databases made for that test. SetUp makes the databases but does not call abre: a test does
 * that, and abre opens the company connection first and the statistics one second. The table
 * helpers go straight to the engine through dbs, so they work before abre too.
 */
#include "ServiciosFixture.h"
#include "support/BaseEmpresa.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/ModAuditoria.h"
#include "data/Sesion.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace servicios {

void ServiciosFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    base::setDataDirForTests(datos.path());
    data::resetSesion();
    data::resetBasesDeDatos();
    data::resetConfiguracion();
    ModGlobal::gProcesoLote().clear();
    // Throws rather than ending the process, which would take the remaining tests with it.
    data::DB_Dll::setTerminaPrograma([] { throw std::runtime_error("programa terminado"); });
    dbs = std::make_unique<schema::TestDatabases>();
}

void ServiciosFixture::TearDown() {
    // The program's connections are reset before dbs lets go of the databases they were opened on.
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    data::DB_Dll::setTerminaPrograma(nullptr);
    dbs.reset();
    base::setDataDirForTests(QString());
    ScriptedDialogsFixture::TearDown();
}

void ServiciosFixture::abre(const QString& usuario) {
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, usuario));
    auto& e = data::gBaseEstadisticas();
    e.OpenServerADODB(false, ado::adUseClient, dbs->statisticsConnectionString(), true, false);
    ASSERT_TRUE(e.gOpenFlag);
}

void ServiciosFixture::ponClave(const QString& clave, const QString& v) const {
    sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ?"), {clave});
    sql(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio) VALUES ('DATOS', ?, ?, 0)"),
        {clave.toUpper(), v});
}

void ServiciosFixture::quitaClave(const QString& clave) const {
    sql(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = ?"), {clave});
}

int ServiciosFixture::mensajes() const {
    int n = 0;
    for (const auto& q : dlg->questions())
        if (q.kind == QLatin1String("MsgBox")) ++n;
    return n;
}

} // namespace servicios
