/*
 * Runs the program's start-up against test databases in a temporary folder, with the connection
 * dialog answered from a queue. A test fills the queue, passes a parameter string to the start-up,
 * then checks the exit code, the dialog's record and the rows left behind. The databases and the
 * dialog callback exist only between set-up and tear-down, so the helpers that query must run in
 * that span.
 */
#include "AppFixture.h"
#include "support/ProgramaEnCarpeta.h"
#include "app/ConfigRegional.h"
#include "app/MenuExes.h"
#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/Sesion.h"
#include "schema/Procedures.h"
#include <QSettings>

namespace apptest {

void AppFixture::SetUp() {
    ScriptedDialogsFixture::SetUp();
    // Secrets go to the private file of the test's data folder, never to the desktop keyring.
    qputenv("AGENDA_SECRETOS", "archivo");
    dbs = testsupport::iniciaProgramaEnCarpeta(datos);
    app::setDialogoAcceso([this](data::DatosDialogoAcceso& d) {
        ++vecesDialogo;
        mostrado.append(d);
        // With no answer left the dialog counts as cancelled, so a test that queues nothing still
        // gets its showing counted and recorded.
        if (respuestas.empty()) {
            d.Aceptar = false;
            return;
        }
        const RespuestaAcceso r = respuestas.front();
        respuestas.pop_front();
        d.Aceptar = r.aceptar;
        // User and password are copied even when empty, unlike the database and server below.
        d.TxtUserId = r.usuario;
        d.TxtUserPassword = r.clave;
        if (!r.base.isEmpty()) d.TxtDbName = r.base;
        if (!r.servidor.isEmpty()) d.TxtServidor = r.servidor;
    });
}

void AppFixture::TearDown() {
    data::resetBasesDeDatos();
    data::resetSesion();
    data::resetConfiguracion();
    // The callback holds this fixture's pointer, so it must be gone before the fixture is
    // destroyed.
    app::setDialogoAcceso(nullptr);
    app::setIniciadorProcesos(nullptr);
    dbs.reset();
    ScriptedDialogsFixture::TearDown();
}

QString AppFixture::parametros(const QString& usuario, const QString& clave) {
    return QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=") + usuario + QStringLiteral(";@Password=") + clave +
           QStringLiteral(";");
}

int AppFixture::inicia(const QString& linea) {
    app::setLineaComando(linea);
    QString cadena;
    try {
        app::InicioAplicacion(cadena, 3);
    } catch (const app::FinPrograma& f) {
        // An exit with code 0 looks the same to the caller as a start-up that returned normally.
        return f.codigo();
    }
    return 0;
}

qint64 AppFixture::cuenta(const QString& tabla, const QString& where) const {
    return dbs->count(dbs->company(), tabla, where);
}

qint64 AppFixture::cuentaEstadisticas(const QString& tabla, const QString& where) const {
    return dbs->count(dbs->statistics(), tabla, where);
}

QVariant AppFixture::valor(const QString& sql) const { return dbs->scalar(dbs->company(), sql); }

void AppFixture::ejecuta(const QString& sql) const { dbs->exec(dbs->company(), sql); }

QStringList AppFixture::mensajes() const {
    QStringList r;
    for (const auto& q : dlg->questions())
        if (q.kind == QLatin1String("MsgBox")) r << q.prompt;
    return r;
}

} // namespace apptest
