// The tax agency's clients against the local HTTPS stand-in of its services.
#include "FakeAfip.h"
#include "base/Clock.h"
#include "platform/net/AfipPadron.h"
#include "platform/net/AfipWsaa.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the two clients in the order the program needs them: a signed login yields a ticket, and
// the ticket then allows queries about a taxpayer. Each test that talks to the service starts its
// own local server, whose request log shows how many logins really arrived. Tickets are kept by
// the login client in memory and in a folder, state that outlives a test, so the fixture gives
// every test an empty folder and clears the tickets afterwards. The remaining tests cover
// refusals, time limits, certificate checks and signing.
class AfipTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the generated certificates nothing below can work, so the test stops here with
        // the openssl error.
        ASSERT_TRUE(fakeafip::certificados().ok()) << fakeafip::certificados().error.toStdString();
        net::ClienteWsaa::setCarpetaTickets(tickets.path());
        // One test moves the clock 13 hours ahead; this keeps that from reaching the tests that
        // follow.
        base::Clock::reset();
    }
    void TearDown() override { net::ClienteWsaa::LimpiaTickets(); }

    // The server's certificate is self-signed, so it serves as its own CA file. The limits are
    // short to make a stuck server fail the test quickly; tests change the returned copy to
    // provoke errors.
    net::ConfigWsaa wsaa(const fakeafip::Servidor& s) const {
        net::ConfigWsaa c;
        c.url = s.urlLogin();
        c.certificado = fakeafip::certificados().clienteCrt;
        c.clavePrivada = fakeafip::certificados().clienteKey;
        c.servicio = QStringLiteral("ws_sr_padron_a5");
        c.https.archivoCA = s.archivoCA();
        c.https.segundosConexion = 5;
        c.https.segundosTotal = 10;
        return c;
    }
    net::ConfigPadron padron(const fakeafip::Servidor& s) const {
        net::ConfigPadron c;
        c.url = s.urlPadron();
        // Same CA file and limits as the login, as both addresses belong to one server.
        c.https = wsaa(s).https;
        return c;
    }
    // A new directory for each test, which is why the file counts can expect exactly one or none.
    QTemporaryDir tickets;
};

TEST_F(AfipTest, TicketIsSignedQueriedAndKeptForTheNextQueries) {
    fakeafip::Servidor s;
    ASSERT_TRUE(s.listo()) << s.error().toStdString();
    QString error;
    auto ticket = net::ClienteWsaa::ObtieneTicket(wsaa(s), error);
    ASSERT_TRUE(ticket) << error.toStdString();
    EXPECT_TRUE(ticket->Vigente(base::Clock::workstationNow()));

    net::PersonaPadron p;
    // The first number is the one in the client certificate's subject, the second the taxpayer
    // looked up.
    ASSERT_TRUE(net::ClientePadronA5::Consultar(padron(s), *ticket, "20123456786", "30712345671", p, error))
        << error.toStdString();
    EXPECT_EQ(p.Denominacion, QStringLiteral("D'ANGELO HERMANOS S.R.L."));
    EXPECT_EQ(p.Direccion, QStringLiteral("AV RIVADAVIA 5400 Piso:2 Dpto:B"));
    // For the capital the name comes in provincia and the locality stays empty; the person from
    // Córdoba in the next test has one.
    EXPECT_TRUE(p.Localidad.isEmpty());
    EXPECT_EQ(p.provincia, QStringLiteral("CIUDAD AUTONOMA BUENOS AIRES"));
    EXPECT_EQ(p.cod_postal, QStringLiteral("1406"));
    EXPECT_EQ(p.imp_iva, QStringLiteral("AC"));
    EXPECT_EQ(p.Monotributo, QStringLiteral("N"));

    // The agency refuses a second ticket while one is valid: the kept one is used, also after the
    // memory is lost (a restarted program reads it from its owner-only file).
    auto otra = net::ClienteWsaa::ObtieneTicket(wsaa(s), error);
    ASSERT_TRUE(otra);
    EXPECT_EQ(otra->token, ticket->token);
    // Setting the folder again, even to the same path, stands for the restart: the next ticket has
    // to come from the file.
    net::ClienteWsaa::setCarpetaTickets(tickets.path());
    auto leida = net::ClienteWsaa::ObtieneTicket(wsaa(s), error);
    ASSERT_TRUE(leida) << error.toStdString();
    EXPECT_EQ(leida->sign, ticket->sign);
    // Three tickets were obtained with one login: the first from the server, the second from
    // memory, the third from disk.
    EXPECT_EQ(s.logins(), 1);
    const QFileInfoList archivos = QDir(tickets.path()).entryInfoList(QDir::Files);
    ASSERT_EQ(archivos.size(), 1);
    // Masks the permissions down to reading by group and others; neither bit may be set, because
    // the file holds a usable ticket.
    EXPECT_EQ(archivos[0].permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // Once it expires a new one is asked for.
    base::Clock::setWorkstationNow(base::Clock::workstationNow().addSecs(13 * 3600));
    // The result is not looked at; the login count below is what shows that the kept ticket was
    // passed over.
    net::ClienteWsaa::ObtieneTicket(wsaa(s), error);
    EXPECT_EQ(s.logins(), 2);
}

TEST_F(AfipTest, SimplifiedRegimePersonAndUnknownCuit) {
    fakeafip::Servidor s;
    ASSERT_TRUE(s.listo()) << s.error().toStdString();
    QString error;
    auto ticket = net::ClienteWsaa::ObtieneTicket(wsaa(s), error);
    ASSERT_TRUE(ticket) << error.toStdString();

    net::PersonaPadron p;
    ASSERT_TRUE(net::ClientePadronA5::Consultar(padron(s), *ticket, "20123456786", "20123456786", p, error));
    EXPECT_EQ(p.Denominacion, QStringLiteral("GOMEZ MARIA LAURA"));
    EXPECT_EQ(p.Localidad, QStringLiteral("CORDOBA"));
    EXPECT_EQ(p.idProvincia, QStringLiteral("3"));
    EXPECT_EQ(p.imp_iva, QStringLiteral("NI"));
    EXPECT_EQ(p.Monotributo, QStringLiteral("S"));

    // Reuses p, still filled by the successful query, so the empty name below proves that a failed
    // query leaves no data of the previous person.
    EXPECT_FALSE(net::ClientePadronA5::Consultar(padron(s), *ticket, "20123456786", "20999999998", p, error));
    EXPECT_TRUE(error.contains(QStringLiteral("No existe persona con ese Id"))) << error.toStdString();
    EXPECT_TRUE(p.Denominacion.isEmpty());
}

TEST_F(AfipTest, RefusedTicketsSayWhy) {
    struct Caso {
        const char* modo;
        const char* texto;
    };
    // Each mode makes the server refuse in a different way, and its reason must reach the error
    // text.
    for (const Caso& c : {Caso{"refuse", "Computador no autorizado"}, Caso{"already", "ya entregó un ticket vigente"}}) {
        fakeafip::Servidor s(QString::fromLatin1(c.modo));
        ASSERT_TRUE(s.listo()) << s.error().toStdString();
        QString error;
        EXPECT_FALSE(net::ClienteWsaa::ObtieneTicket(wsaa(s), error)) << c.modo;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.texto))) << error.toStdString();
        // A refusal leaves no file, so a later attempt cannot pick up a ticket that was never
        // granted.
        EXPECT_TRUE(QDir(tickets.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(AfipTest, SlowServerRunsIntoTheTimeOut) {
    // The server waits 4 seconds and the client may take 1 in total. Returning before 3.5 seconds
    // shows that the client gave up by itself instead of waiting for the answer.
    fakeafip::Servidor s(QStringLiteral("ok"), 4);
    ASSERT_TRUE(s.listo()) << s.error().toStdString();
    auto c = wsaa(s);
    c.https.segundosTotal = 1;
    QString error;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(net::ClienteWsaa::ObtieneTicket(c, error));
    EXPECT_LT(t.elapsed(), 3500);
    EXPECT_TRUE(error.contains(QStringLiteral("no respondió a tiempo"))) << error.toStdString();
}

TEST_F(AfipTest, ServerCertificateAndAddressAreChecked) {
    fakeafip::Servidor s;
    ASSERT_TRUE(s.listo()) << s.error().toStdString();
    QString error;
    auto c = wsaa(s);
    c.https.archivoCA = fakeafip::certificados().otroCrt; // a CA that did not issue the server's certificate
    EXPECT_FALSE(net::ClienteWsaa::ObtieneTicket(c, error));
    EXPECT_TRUE(error.contains(QStringLiteral("verificar el certificado del servidor"))) << error.toStdString();

    c = wsaa(s);
    c.url.replace(QStringLiteral("https://"), QStringLiteral("http://"));
    EXPECT_FALSE(net::ClienteWsaa::ObtieneTicket(c, error));
    EXPECT_TRUE(error.contains(QStringLiteral("https://"))) << error.toStdString();
    // Neither attempt got as far as a login request. A log that does not exist also counts as 0.
    EXPECT_EQ(s.logins(), 0);
}

// Needs no server: the request is built and signed locally, and an empty result means that signing
// failed.
TEST_F(AfipTest, KeyThatDoesNotMatchTheCertificateIsRefusedBeforeSending) {
    QString error;
    const QByteArray pedido = net::ClienteWsaa::ArmaPedidoTicket("ws_sr_padron_a5", QDateTime::currentDateTime(), 1);
    EXPECT_TRUE(
        net::ClienteWsaa::FirmaCms(pedido, fakeafip::certificados().clienteCrt, fakeafip::certificados().otroKey, error)
            .isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("no corresponde al certificado"))) << error.toStdString();
    // A certificate file that cannot be found also ends in an empty result.
    EXPECT_TRUE(net::ClienteWsaa::FirmaCms(pedido, "/no/existe.crt", fakeafip::certificados().clienteKey, error).isEmpty());
    // The matching pair signs the same request, so the empty results above come from the wrong key
    // and the absent file, not from the request.
    EXPECT_FALSE(
        net::ClienteWsaa::FirmaCms(pedido, fakeafip::certificados().clienteCrt, fakeafip::certificados().clienteKey, error)
            .isEmpty());
}

} // namespace
