#pragma once
// The whole program plugged together as main() does, on the test company in a private data folder,
// with the scripted operator dialogs and a connection dialog that is never accepted (a test that
// wants the real one installs it again). The screen is a laptop's 1280 x 800.
#include "main/Instalacion.h"
#include "support/BaseEmpresa.h"
#include "support/ProgramaEnCarpeta.h"

#include "ui/AjusteVentanas.h"

#include <QApplication>
#include <QScreen>
#include <gtest/gtest.h>

namespace programatest {

class ProgramaFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        dbs = testsupport::iniciaProgramaEnCarpeta(datos);
        agenda_main::InstalaPrograma();
        ui::InstalaAjusteVentanas();
        app::setDialogoAcceso([](data::DatosDialogoAcceso& d) { d.Aceptar = false; });
        app::setLineaComando(QStringLiteral("@Server=sqlite;@DbName=EMPRESA;@Usuario=ADMIN;@Password=ADMIN;"));
    }
    void TearDown() override {
        app::setDialogoAcceso(nullptr);
        data::resetBasesDeDatos();
        data::resetSesion();
        data::resetConfiguracion();
        dbs.reset();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }

    static QRect disponible() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
};

} // namespace programatest
