// The statements of three ticked accounts mailed through the program's sending window to the local
// SMTP server, in automatic mode: three messages, each to its account's address with its own
// statement attached as a PDF; an account whose statement cannot be built is skipped and told.
#include "../messaging/SmtpPeer.h"
#include "support/Impresion.h"
#include "EstadoCuentaFixture.h"

#include "accounts/EnvioCtaCte.h"
#include "data/ModConfiguracion.h"
#include "main/EnvioEstadoCuenta.h"
#include "messaging/Envio.h"
#include "platform/inhouse/report/ImpresionReportes.h"

#include <QApplication>
#include <QJsonArray>
#include <QTimer>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace accountstest;

namespace {

class EnvioSmtpCtaCteTest : public EstadoCuentaFixture {
protected:
    void SetUp() override {
        EstadoCuentaFixture::SetUp();
        testsupport::preparaImpresion();
        mensajeria::Envio::setAvisoTemporal([](const QString&, const QString&, int) {});
        mensajeria::Envio::setNombrePrograma(QStringLiteral("agenda"));
        mensajeria::gEnvioAutomatico() = 1; // the operator's last send was automatic
        agenda_main::InstalaEnvioEstadosCuenta();
    }
    void TearDown() override {
        accounts::setEnviaCorreoCtaCte(nullptr);
        accounts::setOrigenModoEnvioMail(nullptr);
        mensajeria::gEnvioAutomatico() = 0;
        mensajeria::Envio::setAvisoTemporal(nullptr);
        mensajeria::Envio::setNombrePrograma(QString());
        inhouse::impresionReportes().reset();
        EstadoCuentaFixture::TearDown();
    }

    void configuraServidor(const smtppeer::Servidor& srv) {
        sqlite(QStringLiteral("UPDATE TA_USUARIOS SET EMAIL_SERVER = 'Otro', EMAIL_USUARIO = 'usuario@prueba.com.ar', "
                              "EMAIL_PASSWORD = 'clave-correcta', EMAIL_SERVEROTRO = '127.0.0.1' WHERE NOMBRE = 'ADMIN'"));
        ModGlobal::GrabaDfg(QStringLiteral("email_puerto"), QString::number(srv.puerto()));
        ModGlobal::GrabaDfg(QStringLiteral("email_archivoCA"), srv.archivoCA());
        ModGlobal::GrabaDfg(QStringLiteral("email_de"), QStringLiteral("cobranzas@prueba.com.ar"));
        ModGlobal::GrabaDfg(QStringLiteral("EMAIL_ASUNTO"), QStringLiteral("Su estado de cuenta"));
    }
};

TEST_F(EnvioSmtpCtaCteTest, ThreeStatementsReachTheServer) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    configuraServidor(srv);
    sqlite(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON AUX_MAYORES WHEN NEW.Cuenta = '1120100003' BEGIN "
                          "SELECT RAISE(ABORT, 'cuenta bloqueada'); END"));

    const QList<accounts::CuentaEnvio> cuentas = {
        {QStringLiteral("1120100001"), QStringLiteral("Consorcio Av. Rivadavia 5400"),
         QStringLiteral("admin@consorcio.com.ar")},
        {QStringLiteral("1120100003"), QStringLiteral("Laboratorios Delta S.A."), QStringLiteral("pagos@delta.com.ar")},
        {QStringLiteral("1120100002"), QStringLiteral("Supermercado La Esquina S.A."),
         QStringLiteral("compras@esquina.com.ar")},
        {QStringLiteral("2110100001"), QStringLiteral("Distribuidora Frigorífica del Plata S.A."),
         QStringLiteral("ventas@frigo.com.ar")}};
    dlg->queueAnswer(base::vb::Yes);
    const accounts::ResultadoEnvioCtaCte r = accounts::EnviaCtaCte(cuentas, QString());

    EXPECT_EQ(r.Enviados, 3);
    ASSERT_EQ(r.Omitidas.size(), 1);
    EXPECT_TRUE(r.Omitidas[0].startsWith(QStringLiteral("1120100003: ")));
    ASSERT_EQ(srv.mensajes().size(), 3);
    const QStringList para = {QStringLiteral("admin@consorcio.com.ar"), QStringLiteral("compras@esquina.com.ar"),
                              QStringLiteral("ventas@frigo.com.ar")};
    const QStringList adjuntos = {QStringLiteral("11201000011.PDF"), QStringLiteral("11201000021.PDF"),
                                  QStringLiteral("21101000011.PDF")};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject m = srv.mensaje(i + 1);
        EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({para[i]})) << i;
        EXPECT_EQ(m["subject"].toString(), QStringLiteral("Su estado de cuenta"));
        const QJsonArray adj = m["adjuntos"].toArray();
        ASSERT_EQ(adj.size(), 1) << i;
        EXPECT_EQ(adj[0].toObject()["nombre"].toString(), adjuntos[i]);
        EXPECT_EQ(adj[0].toObject()["tipo"].toString(), QStringLiteral("application/pdf"));
        EXPECT_GT(adj[0].toObject()["largo"].toInt(), 1000);
    }
    // The window's mark stays automatic; the question was asked once.
    EXPECT_EQ(mensajeria::gEnvioAutomatico(), 1);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QStringLiteral("Se enviarán 4 estados de cuenta")));
    EXPECT_TRUE(dlg->questions()[1].prompt.contains(QStringLiteral("1120100003")));
}

// Review mode: the sending window shows the statement, the operator presses send, the window
// closes; the run then says how many statements went out.
TEST_F(EnvioSmtpCtaCteTest, AfterTheReviewedSendTheOperatorIsToldWhatWentOut) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    configuraServidor(srv);
    QStringList avisos;
    mensajeria::Envio::setAvisoTemporal([&](const QString& m, const QString&, int) { avisos << m; });
    const QList<accounts::CuentaEnvio> cuentas = {{QStringLiteral("1120100001"), QStringLiteral("Consorcio Av. Rivadavia 5400"),
                                                   QStringLiteral("admin@consorcio.com.ar")}};
    dlg->queueAnswer(base::vb::No); // not automatic: each mail is looked at first
    bool ventanaVista = false;
    // The sending window is looked for until it shows (the statement is built first).
    QTimer operador;
    operador.setInterval(10);
    QObject::connect(&operador, &QTimer::timeout, [&] {
        auto* v = qobject_cast<mensajeria::FrmEnviar*>(QApplication::activeModalWidget());
        if (!v || ventanaVista) return;
        ventanaVista = true;
        v->cmdSend_Click();
        // A window that stayed open after the send is closed here, so the run ends either way.
        if (v->isVisible()) v->close();
    });
    operador.start();
    const accounts::ResultadoEnvioCtaCte r = accounts::EnviaCtaCte(cuentas, QString());
    operador.stop();
    EXPECT_TRUE(ventanaVista);
    EXPECT_EQ(r.Enviados, 1);
    ASSERT_EQ(srv.mensajes().size(), 1);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_EQ(dlg->questions().last().prompt, QStringLiteral("Estados de cuenta enviados: 1"))
        << dlg->questions().last().prompt.toStdString() << " / " << avisos.join(QLatin1Char('|')).toStdString();
}

// A line the operator wrote to one customer in the mail form stays the user's remembered message;
// the mailing's own mails carry only their own text (the balances' message and the signature),
// whatever that memory holds.
TEST_F(EnvioSmtpCtaCteTest, EachMailCarriesOnlyItsOwnText) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    configuraServidor(srv);
    ModGlobal::GrabaDfg(QStringLiteral("Nombre"), QStringLiteral("Quorvel S.A."));
    const QString ajeno = QStringLiteral("Sr. X: le recordamos su deuda de $ 1.500");
    // What the mail form keeps after a send to that customer.
    ModGlobal::GrabaDfg(QStringLiteral("UM_ADMINagenda"), QString(), ajeno, false, QStringLiteral("DATOS"), true);
    const QList<accounts::CuentaEnvio> cuentas = {
        {QStringLiteral("1120100001"), QStringLiteral("Consorcio Av. Rivadavia 5400"),
         QStringLiteral("admin@consorcio.com.ar")},
        {QStringLiteral("1120100002"), QStringLiteral("Supermercado La Esquina S.A."),
         QStringLiteral("compras@esquina.com.ar")}};
    dlg->queueAnswer(base::vb::Yes);
    EXPECT_EQ(accounts::EnviaCtaCte(cuentas, QString()).Enviados, 2);
    ASSERT_EQ(srv.mensajes().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject m = srv.mensaje(i + 1);
        EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({cuentas[i].Mail})) << i;
        // The balances' configured message and the company's signature, never the remembered line.
        EXPECT_EQ(m["text"].toString().trimmed(),
                  ModGlobal::Cfg(QStringLiteral("email_Mensaje")).trimmed() + QStringLiteral("\r\n\r\nQuorvel S.A."))
            << i;
        EXPECT_FALSE(m["text"].toString().contains(QStringLiteral("deuda"))) << i;
        EXPECT_FALSE(m["html"].toString().contains(QStringLiteral("deuda"))) << i;
    }
}

} // namespace
