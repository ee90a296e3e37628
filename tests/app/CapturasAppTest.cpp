// Pictures of the start-up windows for a person to look at: written only when AGENDA_CAPTURAS
// names a folder (otherwise skipped). Run under a virtual X display so the whole screen, with the
// progress sign over the dialog, can be taken:
//   AGENDA_CAPTURAS=/tmp/capturas QT_QPA_PLATFORM=xcb xvfb-run -a tests/app/app_tests --gtest_filter='Capturas*'
#include "AppFixture.h"
#include "app/Frm_LoginV.h"
#include "app/frmAcceso.h"
#include "ui/Dll_Display.h"
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

using namespace apptest;

TEST_F(AppFixture, CapturasConnectionDialogWhileConnecting) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (dir.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(dir);
    // A server that accepts the link and never answers.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    app::frmAcceso d;
    d.TxtUserId->setText(QStringLiteral("ADMIN"));
    d.TxtUserPassword->setText(QStringLiteral("ADMIN"));
    d.TxtDbName->setText(QStringLiteral("DEMO"));
    d.TxtServidor->setText(QStringLiteral("127.0.0.1"));
    d.TxtPuerto->setText(QString::number(mudo.serverPort()));
    d.show();
    QTimer::singleShot(2500, [&] {
        if (QScreen* s = QGuiApplication::primaryScreen())
            s->grabWindow(0).save(QDir(dir).filePath(QStringLiteral("acceso-conectando.png")));
        if (auto* v = ui::gCartel().Ventana()) v->CmdDisplayCancelar()->click();
    });
    d.bcAceptar_Click();
    // Cancelled: the dialog stays for the operator to correct the server.
    EXPECT_FALSE(d.Aceptar);
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(mensajes().isEmpty()) << mensajes().join(QLatin1Char('|')).toStdString();
}

TEST_F(AppFixture, CapturasChangeOfUserDialog) {
    const QString dir = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (dir.isEmpty()) GTEST_SKIP() << "AGENDA_CAPTURAS not set";
    QDir().mkpath(dir);
    ASSERT_EQ(inicia(parametros(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"))), 0);
    app::Frm_LoginV d;
    d.Form_Load();
    d.show();
    d.grab().save(QDir(dir).filePath(QStringLiteral("cambio-usuario.png")));
}
