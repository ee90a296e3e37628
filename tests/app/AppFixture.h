#pragma once
// Test databases in the private data folder ("EMPRESA.db" and "QZ_ESTADISTICAS.db" beside it), the
// scripted operator dialogs and a scripted connection dialog, with every piece of process-wide
// state put back between tests.
#include "app/Inicio.h"
#include "data/DB_Dll.h"
#include "schema/Fixtures.h"
#include "support/TestSupport.h"
#include <QTemporaryDir>
#include <deque>
#include <memory>

namespace apptest {

struct RespuestaAcceso {
    bool aceptar = true;
    QString usuario;
    QString clave;
    QString base; // empty: keep what the dialog shows
    QString servidor; // empty: keep what the dialog shows
};

class AppFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The start parameter string for the test company with this user and password.
    static QString parametros(const QString& usuario, const QString& clave);
    // Runs the start-up with the string; answers the exit code when it ended the program, else 0.
    int inicia(const QString& linea);

    qint64 cuenta(const QString& tabla, const QString& where = QString()) const;
    qint64 cuentaEstadisticas(const QString& tabla, const QString& where = QString()) const;
    QVariant valor(const QString& sql) const;
    void ejecuta(const QString& sql) const;
    // The texts of the message boxes shown so far.
    QStringList mensajes() const;

    std::deque<RespuestaAcceso> respuestas; // answers of the connection dialog, in order
    int vecesDialogo = 0; // how many times it was shown
    QList<data::DatosDialogoAcceso> mostrado; // what it showed each time
    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
};

} // namespace apptest
