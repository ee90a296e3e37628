#pragma once
// The whole program plugged together as main() does, on the test company in a private data folder,
// with the scripted operator dialogs and a connection dialog that is never accepted (a test that
// wants the real one installs it again). The screen is a laptop's 1280 x 800.
#include "main/Instalacion.h"
#include "support/BaseEmpresa.h"
#include "support/ProgramaEnCarpeta.h"

#include "app/frmMain.h"
#include "data/Sesion.h"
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

    // The main window started as main() starts it, over the whole screen, on `pagina` when given.
    static std::unique_ptr<app::frmMain> abreVentanaPrincipal(int pagina = -1) {
        auto w = std::make_unique<app::frmMain>();
        agenda_main::EnlazaVentanaPrincipal(*w);
        w->Form_Load();
        w->setGeometry(disponible());
        w->show();
        if (pagina >= 0) w->Pestanas()->setCurrentIndex(pagina);
        QApplication::processEvents();
        return w;
    }
    // What the change-of-user dialog leaves once it accepted the user.
    static void cambiaUsuario(app::frmMain& w, const QString& usuario) {
        data::sesion().gUsuarioSistema = usuario;
        w.AsignaUsuario(usuario);
        QApplication::processEvents();
    }

    QTemporaryDir datos;
    std::unique_ptr<schema::TestDatabases> dbs;
};

} // namespace programatest
