// The mail of a demo invoice by its trigger code: the event of the demo company that fires on "FC"
// prints the invoice to a PDF, mails it through the local SMTP server and logs it.
#include "SmtpPeer.h"
#include "support/AbreEmbebida.h"

#include "base/Paths.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "data/Sesion.h"
#include "messaging/CorreoComprobante.h"
#include "messaging/Envio.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "platform/inhouse/report/ImpresionReportes.h"
#include "support/TestSupport.h"
#include "tools/demodb/DemoGenerator.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CorreoDemo : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(dir.path());
        data::resetSesion();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        demodb::Options o;
        o.outDir = dir.path();
        o.name = QStringLiteral("DEMO");
        o.tasks = 50;
        o.seed = 7;
        o.today = QDate(2026, 3, 5);
        demodb::Generate(o);
        data::sesion().gUsuarioSistema = QStringLiteral("ADMIN");
        data::sesion().gSeccionEstacion = QStringLiteral("PC-DEMO|DEMO");
        ASSERT_TRUE(testsupport::abreEmbebida(QStringLiteral("DEMO"), QStringLiteral("ADMIN"), true));
        data::CargaConfiguracion();
        inhouse::EstacionTrabajo::setNombresParaPruebas(QStringLiteral("PC-DEMO"), QStringLiteral("demo"));
        auto& rep = inhouse::impresionReportes();
        rep.reset();
        rep.setConexion(data::gBaseDatos().Conexion());
        rep.setPathSistema(QStringLiteral(AGENDA_SOURCE_DIR "/"));
        mensajeria::Envio::setAvisoTemporal([](const QString&, const QString&, int) {});
        mensajeria::Envio::setNombrePrograma(QStringLiteral("agenda"));
        mensajeria::gEnvioAutomatico() = 0;
    }
    void TearDown() override {
        inhouse::impresionReportes().reset();
        mensajeria::Envio::setAvisoTemporal(nullptr);
        mensajeria::Envio::setNombrePrograma(QString());
        inhouse::EstacionTrabajo::setNombresParaPruebas(QString(), QString());
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }
    QVariant primero(const QString& sql, const QVariantList& v = {}) {
        auto rs = data::gBaseDatos().AbreRecordset(sql, v);
        return rs->Eof() ? QVariant() : rs->Fields().Item(0).Value();
    }
    void sql(const QString& s, const QVariantList& v = {}) {
        ASSERT_TRUE(data::gBaseDatos().EjecutaConsultaSQL(s, v)) << qPrintable(s);
    }
    // The admin's mail account on the local server, and the latest demo invoice with its customer,
    // who gets an address.
    void correoYFactura(smtppeer::Servidor& srv, QString& id, QString& cuenta) {
        sql("UPDATE TA_USUARIOS SET EMAIL_SERVER = 'Otro', EMAIL_USUARIO = 'usuario@prueba.com.ar', EMAIL_PASSWORD = "
            "'clave-correcta', EMAIL_SERVEROTRO = '127.0.0.1' WHERE NOMBRE = 'ADMIN'");
        ModGlobal::GrabaDfg(QStringLiteral("email_puerto"), QString::number(srv.puerto()));
        ModGlobal::GrabaDfg(QStringLiteral("email_archivoCA"), srv.archivoCA());
        ModGlobal::GrabaDfg(QStringLiteral("eMail_formatoadjunto"), QStringLiteral("PDF"));
        id = primero("SELECT TOP 1 SUCURSAL+NUMERO+LETRA FROM V_MV_CPTE WHERE TC = 'FC' ORDER BY FECHA DESC").toString();
        cuenta = primero("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'FC' AND SUCURSAL+NUMERO+LETRA = ?", {id})
                     .toString()
                     .trimmed();
        sql("UPDATE MA_CONTACTOS SET MAILPGCB = 0 WHERE CUENTAREL = ?", {cuenta});
        sql("UPDATE MA_CUENTASADIC SET MAIL = 'compras@cliente.com.ar' WHERE CODIGO = ?", {cuenta});
    }
    QTemporaryDir dir;
};

TEST_F(CorreoDemo, FacturaPorCodigoActivadorLlevaSuPdfYQuedaRegistrada) {
#if !__has_include("vouchers/printing/ImprimirComprobante.h")
    GTEST_SKIP() << "the voucher print dispatcher is not part of this build";
#endif
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    sql("UPDATE TA_USUARIOS SET EMAIL_SERVER = 'Otro', EMAIL_USUARIO = 'usuario@prueba.com.ar', EMAIL_PASSWORD = "
        "'clave-correcta', EMAIL_SERVEROTRO = '127.0.0.1' WHERE NOMBRE = 'ADMIN'");
    ModGlobal::GrabaDfg(QStringLiteral("email_puerto"), QString::number(srv.puerto()));
    ModGlobal::GrabaDfg(QStringLiteral("email_archivoCA"), srv.archivoCA());
    ModGlobal::GrabaDfg(QStringLiteral("eMail_formatoadjunto"), QStringLiteral("PDF"));

    // A demo invoice and its customer, who gets an address.
    const QString id =
        primero("SELECT TOP 1 SUCURSAL+NUMERO+LETRA FROM V_MV_CPTE WHERE TC = 'FC' ORDER BY FECHA DESC").toString();
    ASSERT_EQ(id.size(), 13);
    QString cuenta =
        primero("SELECT CUENTA FROM V_MV_CPTE WHERE TC = 'FC' AND SUCURSAL+NUMERO+LETRA = ?", {id}).toString().trimmed();
    ASSERT_FALSE(cuenta.isEmpty());
    sql("UPDATE MA_CONTACTOS SET MAILPGCB = 0 WHERE CUENTAREL = ?", {cuenta});
    sql("UPDATE MA_CUENTASADIC SET MAIL = 'compras@cliente.com.ar' WHERE CODIGO = ?", {cuenta});
    // The demo's event that fires on invoices, without confirmation.
    ASSERT_TRUE(primero("SELECT CODIGOACTIVADOR FROM V_MA_EMAIL WHERE EVENTO = 'FACTURACION'").toString().contains("FC"));
    const qint64 filas = primero("SELECT COUNT(*) FROM V_MA_EMAILMOV").toLongLong();

    mensajeria::Envio envio;
    envio.Form_Load();
    bool mostrada = false;
    envio.mostrarModal = [&] { mostrada = true; };
    QString tc = QStringLiteral("FC");
    bool porPantalla = false, forzar = false;
    mensajeria::VerificaeMail(envio, cuenta, tc, id, porPantalla, forzar, QString());

    EXPECT_FALSE(mostrada);
    for (const auto& q : dlg->questions()) ADD_FAILURE() << qPrintable(q.title) << ": " << qPrintable(q.prompt);
    ASSERT_EQ(srv.mensajes().size(), 1);
    const QJsonObject m = srv.mensaje(1);
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({"compras@cliente.com.ar"}));
    EXPECT_TRUE(m["subject"].toString().startsWith(QStringLiteral("Su factura(FC ") + id + ") "))
        << qPrintable(m["subject"].toString());
    const QJsonArray adj = m["adjuntos"].toArray();
    ASSERT_EQ(adj.size(), 1);
    EXPECT_EQ(adj[0].toObject()["nombre"].toString(), cuenta + QStringLiteral("_FC1.PDF"));
    EXPECT_EQ(adj[0].toObject()["tipo"].toString(), QStringLiteral("application/pdf"));
    EXPECT_GT(adj[0].toObject()["largo"].toInt(), 1000);

    // The PDF was made in a run folder of the private temporary folder, which goes once the mail is sent.
    const QFileInfo pdf(envio.Adjunto);
    EXPECT_TRUE(pdf.absolutePath().startsWith(QFileInfo(base::tempDir()).absoluteFilePath())) << qPrintable(envio.Adjunto);
    EXPECT_TRUE(pdf.absolutePath().contains(QStringLiteral("/E-MAILS/ENVIOS/")));
    EXPECT_FALSE(QFileInfo::exists(pdf.absolutePath()));

    ASSERT_EQ(primero("SELECT COUNT(*) FROM V_MA_EMAILMOV").toLongLong(), filas + 1);
    auto rs = data::gBaseDatos().AbreRecordset(QStringLiteral("SELECT * FROM V_MA_EMAILMOV ORDER BY ID DESC"));
    EXPECT_EQ((*rs)("TC").toString().trimmed(), QStringLiteral("FC"));
    EXPECT_EQ((*rs)("IdComprobante").toString(), id);
    EXPECT_EQ((*rs)("Cuenta").toString(), cuenta);
    EXPECT_EQ((*rs)("Status").toString(), QStringLiteral("OK"));
    EXPECT_EQ((*rs)("Adjunto").toString(), envio.Adjunto);
    EXPECT_TRUE(envio.descargar);
}

// A type and number that match no voucher: the operator is told, nothing is printed, attached,
// sent or logged, in either mode.
TEST_F(CorreoDemo, UnComprobanteQueNoExisteNoSeEnvia) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    sql("UPDATE TA_USUARIOS SET EMAIL_SERVER = 'Otro', EMAIL_USUARIO = 'usuario@prueba.com.ar', EMAIL_PASSWORD = "
        "'clave-correcta', EMAIL_SERVEROTRO = '127.0.0.1' WHERE NOMBRE = 'ADMIN'");
    ModGlobal::GrabaDfg(QStringLiteral("email_puerto"), QString::number(srv.puerto()));
    ModGlobal::GrabaDfg(QStringLiteral("email_archivoCA"), srv.archivoCA());
    const qint64 filas = primero("SELECT COUNT(*) FROM V_MA_EMAILMOV").toLongLong();
    for (const bool forzar : {false, true}) {
        dlg->clear();
        mensajeria::gEnvioAutomatico() = forzar ? 1 : 0;
        mensajeria::Envio envio;
        envio.Form_Load();
        envio.Para = QStringLiteral("compras@cliente.com.ar");
        bool mostrada = false;
        envio.mostrarModal = [&] { mostrada = true; };
        QString cuenta = QStringLiteral("1120100001"), tc = QString::fromLatin1(forzar ? "OT" : "FC");
        bool porPantalla = false, f = forzar;
        mensajeria::VerificaeMail(envio, cuenta, tc, QStringLiteral("999999999999X"), porPantalla, f, QString());
        EXPECT_FALSE(mostrada);
        EXPECT_TRUE(envio.Adjunto.isEmpty()) << qPrintable(envio.Adjunto);
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].prompt,
                  QStringLiteral("No se encontró el comprobante ") + tc + QStringLiteral(" 999999999999X. No se envió el correo."));
    }
    EXPECT_TRUE(srv.mensajes().isEmpty());
    EXPECT_EQ(primero("SELECT COUNT(*) FROM V_MA_EMAILMOV").toLongLong(), filas);
}

} // namespace

namespace {

// The message last typed by the operator (another customer's debt reminder) fills an empty message
// only where the operator reviews the mail before it goes: the automatic invoice mail, sent without
// confirmation, goes with its own text or none.
TEST_F(CorreoDemo, ElCorreoAutomaticoNoLlevaElUltimoMensajeEscrito) {
#if !__has_include("vouchers/printing/ImprimirComprobante.h")
    GTEST_SKIP() << "the voucher print dispatcher is not part of this build";
#endif
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    QString id, cuenta;
    correoYFactura(srv, id, cuenta);
    ASSERT_EQ(id.size(), 13);
    const QString tecleado = QStringLiteral("Sr. Cliente A: le recordamos su deuda vencida.");
    ModGlobal::GrabaDfg(QStringLiteral("UM_ADMINagenda"), QString(), tecleado, false, QStringLiteral("DATOS"), true);
    sql("UPDATE V_MA_EMAIL SET MENSAJE = '' WHERE EVENTO = 'FACTURACION'");
    ModGlobal::GrabaDfg(QStringLiteral("email_de"), QStringLiteral("ventas@prueba.com.ar"));

    enum Modo { SinConfirmacion, Forzado, Revisado };
    for (const Modo modo : {Revisado, SinConfirmacion, Forzado}) {
        SCOPED_TRACE(int(modo));
        sql("UPDATE V_MA_EMAIL SET SINCONFIRMACION = ? WHERE EVENTO = 'FACTURACION'", {modo == Revisado ? 0 : 1});
        mensajeria::gEnvioAutomatico() = modo == Forzado ? 1 : 0;
        const qsizetype enviados = srv.mensajes().size();
        mensajeria::Envio envio;
        envio.Form_Load(); // the window's load, as the sending window does before the voucher's mail
        QString mostrado;
        envio.mostrarModal = [&] { mostrado = envio.Mensaje; };
        QString tc = QStringLiteral("FC"), c = cuenta;
        bool porPantalla = false, forzar = modo == Forzado;
        mensajeria::VerificaeMail(envio, c, tc, id, porPantalla, forzar, QString());
        if (modo == Revisado) {
            // The operator sees the last message in the window and decides.
            EXPECT_TRUE(mostrado.contains(tecleado)) << qPrintable(mostrado);
            continue;
        }
        ASSERT_EQ(srv.mensajes().size(), enviados + 1);
        const QJsonObject m = srv.mensaje(int(enviados + 1));
        EXPECT_FALSE(m["text"].toString().contains(QStringLiteral("deuda"))) << qPrintable(m["text"].toString());
        EXPECT_FALSE(m["html"].toString().contains(QStringLiteral("deuda")));
    }
    mensajeria::gEnvioAutomatico() = 0;
}

} // namespace
