#pragma once
// The whole program started over in a private data folder: every piece of process-wide state the
// start-up reads put back, and the test databases written as files into that folder under the
// company name the start parameters name. Header-only, for the test programs that link the
// application itself.
#include "app/ConfigRegional.h"
#include "app/Inicio.h"
#include "app/MenuExes.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/ActualizaEmbebida.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "schema/Fixtures.h"
#include "schema/Installer.h"
#include "schema/Procedures.h"

#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// Answers the test databases ("EMPRESA.db" and the statistics database beside it) in `datos`,
// which becomes the data folder and the home of the user settings.
inline std::unique_ptr<schema::TestDatabases> iniciaProgramaEnCarpeta(const QTemporaryDir& datos) {
    base::setDataDirForTests(datos.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, datos.filePath(QStringLiteral("config")));
    schema::RegisterProcedures();
    // Embedded files of an earlier version are brought up to date when opened, as the program does.
    data::setActualizaEmbebida(&schema::ActualizaAntesDeAbrir);
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    app::gFormatoFecha().clear();
    app::setLineaComando(QString());
    app::setIniciadorProcesos(nullptr);
    schema::TestDatabases::Options o;
    o.storage = schema::TestDatabases::Storage::DataFolder;
    o.companyName = QStringLiteral("EMPRESA");
    return std::make_unique<schema::TestDatabases>(o);
}

} // namespace testsupport
