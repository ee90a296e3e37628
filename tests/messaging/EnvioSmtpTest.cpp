// The e-mail of the sending window against a local SMTP server with TLS: what arrives, and what
// the operator and the message log see when the server or the network refuses.
#include "MensajeriaFixture.h"
#include "SmtpPeer.h"

#include "data/ModConfiguracion.h"
#include "messaging/Envio.h"
#include "messaging/FrmEnviar.h"
#include "platform/net/Smtp.h"
#include "support/Instantanea.h"
#include "vouchers/RolPrograma.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mensajeriatest;
using mensajeria::Envio;

namespace {

QString sinCr(QString s) { return s.remove(QLatin1Char('\r')); }

QString sha256(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

class EnvioSmtp : public MensajeriaFixture {
protected:
    // A window as an opener leaves it: loaded, boxes filled.
    void prepara(Envio& e, const QString& para, const QString& asunto, const QString& mensaje, const QString& adjunto = {}) {
        e.Form_Load();
        e.Para = para;
        e.Asunto = asunto;
        e.Mensaje = mensaje;
        e.Adjunto = adjunto;
    }
    QTemporaryDir archivos;
};

// The text typed in the window's message box (lines end with a line feed alone) reaches the mail
// reader line by line in the HTML part too, not run together on one line.
TEST_F(EnvioSmtp, TheTypedLinesStayLinesInTheHtmlPart) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    cuentaLocal(srv.puerto(), srv.archivoCA());
    mensajeria::FrmEnviar w;
    w.Cargar();
    w.txtFields[1]->setText(QStringLiteral("ana@cliente.com.ar"));
    w.txtFields[2]->setText(QStringLiteral("Estado de cuenta"));
    w.txtMensaje->setPlainText(QStringLiteral("Estimado cliente:\nLe enviamos su estado de cuenta.\n\nSaludos"));
    w.cmdSend_Click();
    ASSERT_EQ(srv.mensajes().size(), 1) << dlg->questions().size();
    const QString html = srv.mensaje(1)["html"].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("Estimado cliente:<BR>"))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("estado de cuenta.<BR>"))) << qPrintable(html);
    EXPECT_EQ(html.count(QStringLiteral("<BR>")), 3) << qPrintable(html);
}

TEST_F(EnvioSmtp, UnMensajeConDosDestinatariosHtmlYDosAdjuntosLlegaTalCual) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    cuentaLocal(srv.puerto(), srv.archivoCA());

    QByteArray pdf(5000, Qt::Uninitialized);
    for (char& c : pdf) c = char(QRandomGenerator::global()->bounded(256));
    const QByteArray csv = "código;descripción\r\n1;Válvula de paso\r\n";
    const QString a1 = escribeArchivo(archivos.path(), "informe.pdf", pdf);
    const QString a2 = escribeArchivo(archivos.path(), "planilla año.csv", csv);
    const QString texto = QStringLiteral("Estimado cliente:\r\nLe enviamos el presupuesto de reparación del compresor.\r\n"
                                         "Saludos, d'Artagnan & Cía. <técnica>");

    Envio e;
    e.MostrarAntes = true;
    e.TC = QStringLiteral("FC");
    e.IdComprobante = QStringLiteral("000100000001A");
    e.Cuenta = QStringLiteral("1120100001");
    prepara(e, QStringLiteral("ana@cliente.com.ar; beto@cliente.com.ar"), QStringLiteral("Presupuesto de reparación Nº 12"),
            texto, a1 + QLatin1Char(';') + a2);
    EXPECT_EQ(e.De, QStringLiteral("ventas@prueba.com.ar")); // the account's default sender
    e.cmdSend_Click();

    ASSERT_EQ(srv.mensajes().size(), 1);
    const QJsonObject m = srv.mensaje(1);
    EXPECT_TRUE(m["defectos"].toArray().isEmpty()) << QJsonDocument(m).toJson().constData();
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("ventas@prueba.com.ar"));
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({"ana@cliente.com.ar", "beto@cliente.com.ar"}));
    EXPECT_EQ(m["from"].toString(), QStringLiteral("ventas@prueba.com.ar"));
    EXPECT_EQ(m["reply_to"].toString(), QStringLiteral("ventas@prueba.com.ar"));
    EXPECT_EQ(m["subject"].toString(), QStringLiteral("Presupuesto de reparación Nº 12"));
    EXPECT_EQ(sinCr(m["text"].toString()), sinCr(texto));
    const QString html = m["html"].toString();
    EXPECT_TRUE(html.contains(QStringLiteral("presupuesto de reparación del compresor."))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("d'Artagnan &amp; Cía. &lt;técnica&gt;"))) << qPrintable(html);
    EXPECT_TRUE(html.contains(QStringLiteral("<BR>")));
    const QJsonArray adj = m["adjuntos"].toArray();
    ASSERT_EQ(adj.size(), 2);
    EXPECT_EQ(adj[0].toObject()["nombre"].toString(), QStringLiteral("informe.pdf"));
    EXPECT_EQ(adj[0].toObject()["tipo"].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(adj[0].toObject()["sha256"].toString(), sha256(pdf));
    EXPECT_EQ(adj[1].toObject()["nombre"].toString(), QStringLiteral("planilla año.csv"));
    EXPECT_EQ(adj[1].toObject()["sha256"].toString(), sha256(csv));

    // The outcome: the confirmation, one log row, the window closes, the message is remembered.
    EXPECT_EQ(avisos, QStringList{QStringLiteral("Aviso del mail|Mensaje Enviado correctamente")});
    EXPECT_TRUE(dlg->questions().isEmpty());
    EXPECT_TRUE(e.descargar);
    EXPECT_TRUE(e.pSalir);
    EXPECT_TRUE(e.cmdSendHabilitado);
    const auto filas = registro();
    ASSERT_EQ(filas.size(), 1);
    const QVariantMap& f = filas[0];
    EXPECT_EQ(f["Status"].toString(), QStringLiteral("OK"));
    EXPECT_EQ(f["De"].toString(), QStringLiteral("ventas@prueba.com.ar"));
    EXPECT_EQ(f["Para"].toString(), QStringLiteral("ana@cliente.com.ar; beto@cliente.com.ar"));
    EXPECT_EQ(f["Mensaje"].toString(), texto);
    EXPECT_EQ(f["Adjunto"].toString(), a1 + QLatin1Char(';') + a2);
    EXPECT_EQ(f["CuentaEmail"].toString(), QStringLiteral("usuario@prueba.com.ar"));
    EXPECT_EQ(f["Usuario"].toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(f["TC"].toString(), QStringLiteral("FC"));
    EXPECT_EQ(f["IdComprobante"].toString(), QStringLiteral("000100000001A"));
    EXPECT_EQ(f["Cuenta"].toString(), QStringLiteral("1120100001"));
    EXPECT_EQ(f["Tipo"].toString(), QStringLiteral("E"));
    EXPECT_FALSE(f["FechaHora"].isNull());
    QString aux;
    ModGlobal::Cfg(QStringLiteral("UM_ADMINagenda"), aux);
    EXPECT_EQ(aux, texto.trimmed());
}

// The contact boxes follow "Para" at the moment of sending: a known contact shown, then "Para"
// changed and F2 pressed without leaving the box, saves no one's data under the new address; what
// the operator types in the phone box is stored in the column the box shows.
TEST_F(EnvioSmtp, ElContactoGuardadoEsElDeLaDireccionQueSeEnvia) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    cuentaLocal(srv.puerto(), srv.archivoCA());
    sqlite("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, CARGO, CELULAR, TELEFONO, EMAIL) "
           "VALUES ('Ana Gómez', 'Compras', '11 2222-3333', '4444-5555', 'ana@conocida.com.ar')");
    const QStringList tablas{"MA_CONTACTOS", "MA_CONTACTOS_CUENTAS"};
    auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);

    Envio e;
    e.Form_Load();
    e.Para = QStringLiteral("ana@conocida.com.ar");
    e.txtFields_LostFocus(1);
    ASSERT_EQ(e.TxtNombre.texto, QStringLiteral("Ana Gómez"));
    EXPECT_EQ(e.TxtTelefono.texto, QStringLiteral("4444-5555"));
    e.Para = QStringLiteral("nuevo@desconocido.com.ar");
    e.Asunto = QStringLiteral("Consulta");
    e.cmdSend_Click();
    ASSERT_EQ(srv.mensajes().size(), 1);
    auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_EQ(d.tablas(), QStringList{"MA_CONTACTOS"}) << qPrintable(d.texto());
    ASSERT_EQ(d.insertadas("MA_CONTACTOS"), 1) << qPrintable(d.texto());
    const QString fila = d.porTabla["MA_CONTACTOS"].insertadas[0];
    EXPECT_TRUE(fila.contains("EMAIL=nuevo@desconocido.com.ar")) << qPrintable(fila);
    for (const char* ajeno : {"Ana", "Compras", "2222", "4444"}) EXPECT_FALSE(fila.contains(ajeno)) << qPrintable(fila);

    // A new address with the boxes filled in: the phone goes where the box reads it from.
    antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    Envio otra;
    otra.Form_Load();
    otra.Para = QStringLiteral("beto@desconocido.com.ar");
    otra.txtFields_LostFocus(1);
    otra.TxtNombre = {QStringLiteral("Beto"), false};
    otra.TxtTelefono = {QStringLiteral("4777-8888"), false};
    otra.Asunto = QStringLiteral("Consulta");
    otra.cmdSend_Click();
    d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    ASSERT_EQ(d.insertadas("MA_CONTACTOS"), 1) << qPrintable(d.texto());
    EXPECT_EQ(d.cambiadas("MA_CONTACTOS"), 0) << qPrintable(d.texto());
    Envio relee;
    relee.Para = QStringLiteral("beto@desconocido.com.ar");
    relee.VerificarContacto();
    EXPECT_EQ(relee.TxtNombre.texto, QStringLiteral("Beto"));
    EXPECT_EQ(relee.TxtTelefono.texto, QStringLiteral("4777-8888"));
}

// A statement mailed to the account's own address: the address is known (the account's), the
// window shows the account's contact, and the send adds no contact, nameless or not.
TEST_F(EnvioSmtp, LaDireccionDeLaCuentaNoAgregaUnContacto) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    cuentaLocal(srv.puerto(), srv.archivoCA());
    const QStringList tablas{"MA_CONTACTOS", "MA_CONTACTOS_CUENTAS"};
    const auto antes = testsupport::Instantanea::toma(dbs->company(), tablas);
    Envio e;
    prepara(e, QStringLiteral("compras@laesquina.com.ar"), QStringLiteral("Estado de cuenta"),
            QStringLiteral("Le enviamos su estado de cuenta."));
    e.txtFields_LostFocus(1);
    EXPECT_EQ(e.TxtNombre.texto, QStringLiteral("Silvia Romero"));
    EXPECT_FALSE(e.TxtNombre.gris);
    e.cmdSend_Click();
    ASSERT_EQ(srv.mensajes().size(), 1);
    const auto d = antes.cambiosHasta(testsupport::Instantanea::toma(dbs->company(), tablas));
    EXPECT_TRUE(d.ninguno()) << qPrintable(d.texto());
}

// What a server reads back: the addresses as typed, the display name decoded, a long accented
// subject whole; a recipient with text after its address is refused by name and nothing is sent.
TEST_F(EnvioSmtp, NombresAcentuadosAsuntosLargosYDestinatariosQueNoSonUnaDireccion) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    cuentaLocal(srv.puerto(), srv.archivoCA());
    const QString asunto = QString(QStringLiteral("Reparación ñandú ")).repeated(400).trimmed();
    Envio e;
    prepara(e, QStringLiteral("José Pérez <jose@x.com>; beto@y.com"), asunto, QStringLiteral("Texto"));
    e.De = QStringLiteral("Técnica Frío Austral <tecnica@frioaustral.com.ar>");
    e.cmdSend_Click();
    ASSERT_EQ(srv.mensajes().size(), 1);
    const QJsonObject m = srv.mensaje(1);
    EXPECT_TRUE(m["defectos"].toArray().isEmpty()) << QJsonDocument(m).toJson().constData();
    EXPECT_EQ(m["mail_from"].toString(), QStringLiteral("tecnica@frioaustral.com.ar"));
    EXPECT_EQ(m["rcpt"].toArray(), QJsonArray({"jose@x.com", "beto@y.com"}));
    EXPECT_EQ(m["from_buzones"].toArray(), QJsonArray({QJsonArray({"Técnica Frío Austral", "tecnica@frioaustral.com.ar"})}));
    EXPECT_EQ(m["to_buzones"].toArray(),
              QJsonArray({QJsonArray({"José Pérez", "jose@x.com"}), QJsonArray({"", "beto@y.com"})}));
    EXPECT_EQ(m["subject"].toString(), asunto);

    dlg->clear();
    Envio otra;
    prepara(otra, QStringLiteral("ana@x.com; b@y.com> NOTIFY=NEVER"), QStringLiteral("Aviso"), QStringLiteral("Texto"));
    otra.cmdSend_Click();
    EXPECT_EQ(srv.mensajes().size(), 1);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.endsWith(QStringLiteral("Destinatario rechazado: b@y.com> NOTIFY=NEVER")))
        << qPrintable(dlg->questions()[0].prompt);
    EXPECT_TRUE(otra.cmdSendHabilitado);
}

TEST_F(EnvioSmtp, TlsImplicitoDesdeElPrimerByte) {
    smtppeer::Servidor srv(QStringLiteral("implicito"));
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    net::CuentaSmtp c;
    c.servidor = QStringLiteral("127.0.0.1");
    c.puerto = srv.puerto();
    c.tls = net::CuentaSmtp::Implicito;
    c.usuario = QStringLiteral("usuario@prueba.com.ar");
    c.clave = QStringLiteral("clave-correcta");
    c.archivoCA = srv.archivoCA();
    net::Correo m;
    m.de = QStringLiteral("ventas@prueba.com.ar");
    m.para = {QStringLiteral("ana@cliente.com.ar")};
    m.asunto = QStringLiteral("Prueba");
    m.texto = QStringLiteral("Hola");
    const net::ResultadoSmtp r = net::EnviaCorreo(c, m);
    EXPECT_TRUE(r.ok()) << qPrintable(r.detalle);
    EXPECT_EQ(srv.mensajes().size(), 1);
}

// Each refusal: its message, no log row, nothing delivered, the window open with the send button back.
TEST_F(EnvioSmtp, RechazosAntesDeEntregarNoDejanFilaYDevuelvenElBoton) {
    struct Caso {
        const char* nombre;
        const char* modo;
        enum { Clave, Cerrado, Destinatario, SinCA } ajuste;
        const char* titulo;
        const char* comienzo;
        const char* contiene;
    };
    const Caso casos[] = {
        {"clave rechazada", "starttls", Caso::Clave, "Aviso al operador",
         "No se ha podido autenticar en el server SMTP con los parametros indicados\r\nVerifique los puertos habituales "
         "son: 587 465 25 verifique tambien usuario y contraseña\r\ny vuelva a intentarlo",
         ""},
        {"servidor inalcanzable", "starttls", Caso::Cerrado, "Error al enviar correo",
         " No hay conexión a internet. Proceso cancelado.", ""},
        {"destinatario rechazado", "starttls", Caso::Destinatario, "Aviso al operador",
         "No se ha podido agregar los destinatarios el correo con los parametros indicados, verifiquelo y vuelva a "
         "intentarlo",
         "rechazado@cliente.com.ar"},
        {"servidor sin STARTTLS", "sintls", Caso::Destinatario, " No se envió el correo. ",
         "No se pudo establecer una conexión segura", ""},
        {"certificado no confiable", "starttls", Caso::SinCA, " No se envió el correo. ",
         "No se pudo establecer una conexión segura", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        smtppeer::Servidor srv(QString::fromLatin1(c.modo));
        ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
        const int puerto = c.ajuste == Caso::Cerrado ? smtppeer::puertoCerrado() : srv.puerto();
        cuentaLocal(puerto, c.ajuste == Caso::SinCA ? QString() : srv.archivoCA(),
                    c.ajuste == Caso::Clave ? QStringLiteral("otra-clave") : QStringLiteral("clave-correcta"));
        dlg->clear();
        avisos.clear();

        Envio e;
        e.MostrarAntes = true;
        e.Form_Load();
        e.Para = c.ajuste == Caso::Destinatario ? QStringLiteral("ana@cliente.com.ar;rechazado@cliente.com.ar")
                                                : QStringLiteral("ana@cliente.com.ar");
        e.Asunto = QStringLiteral("Aviso");
        e.Mensaje = QStringLiteral("Texto");
        e.cmdSend_Click();

        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].title, QString::fromUtf8(c.titulo));
        EXPECT_TRUE(dlg->questions()[0].prompt.startsWith(QString::fromUtf8(c.comienzo)))
            << qPrintable(dlg->questions()[0].prompt);
        EXPECT_TRUE(dlg->questions()[0].prompt.contains(QString::fromUtf8(c.contiene)));
        EXPECT_TRUE(avisos.isEmpty());
        EXPECT_TRUE(srv.mensajes().isEmpty());
        EXPECT_TRUE(registro().isEmpty());
        EXPECT_TRUE(e.cmdSendHabilitado);
        EXPECT_FALSE(e.descargar);
    }
}

TEST_F(EnvioSmtp, MensajeRechazadoPorElServidorQuedaEnElRegistroComoFallido) {
    smtppeer::Servidor srv;
    ASSERT_TRUE(srv.listo()) << qPrintable(srv.error());
    cuentaLocal(srv.puerto(), srv.archivoCA());
    Envio e;
    e.MostrarAntes = true;
    e.Form_Load();
    e.Para = QStringLiteral("ana@cliente.com.ar");
    e.Asunto = QStringLiteral("RECHAZAR este mensaje");
    e.Mensaje = QStringLiteral("Texto");
    e.cmdSend_Click();

    const QString falla = QStringLiteral("No se pudo enviar el correo, verifique la configuracion de la cuenta");
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt,
              QStringLiteral("El envío del Email falló por las posibles razones:: \r\n") + falla);
    EXPECT_TRUE(avisos.isEmpty());
    const auto filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_EQ(filas[0]["Status"].toString(), falla);
    EXPECT_TRUE(e.cmdSendHabilitado);
}

TEST_F(EnvioSmtp, SinCuentaSinAsuntoOSinAdjuntoNoSeEnviaNada) {
    int llamadas = 0;
    Envio::setEnviaSmtp([&](const net::CuentaSmtp&, const net::Correo&) {
        ++llamadas;
        return net::ResultadoSmtp{net::ResultadoSmtp::Enviado, {}, {}};
    });

    // No account at all (there is no built-in one): said even in silent use, and logged as failed, so
    // an automatic mail does not vanish. The automatic-invoicing program leaves no last message.
    for (const char* k : {"email_server", "email_usuario", "email_password", "eMail_OtroServer"}) cfg(k, QString());
    vouchers::setRolPrograma(QStringLiteral("FACTURACIONAUTOMATICA"));
    for (const bool silencioso : {false, true}) {
        dlg->clear();
        Envio e;
        e.pSilencioso = silencioso;
        e.Form_Load();
        e.Para = QStringLiteral("ana@cliente.com.ar");
        e.Asunto = QStringLiteral("Aviso");
        e.Mensaje = QStringLiteral("Factura automática");
        e.cmdSend_Click();
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("Faltan Datos. Verifique su Configuracion"));
        EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Error al enviar correo"));
        EXPECT_FALSE(e.descargar);
    }
    vouchers::setRolPrograma(QString());
    {
        const auto filas = registro();
        ASSERT_EQ(filas.size(), 2);
        for (const auto& f : filas) {
            EXPECT_EQ(f["Status"].toString(), QStringLiteral("Faltan Datos. Verifique su Configuracion"));
            EXPECT_EQ(f["Para"].toString(), QStringLiteral("ana@cliente.com.ar"));
        }
        QString aux;
        ModGlobal::Cfg(QStringLiteral("UM_ADMINagenda"), aux);
        EXPECT_TRUE(aux.trimmed().isEmpty()) << qPrintable(aux);
        sqlite("DELETE FROM V_MA_EMAILMOV");
    }
    // The installation's fallback account, once set, is used.
    cfg("email_respaldo_usuario", "envios@instalacion.com.ar");
    cfg("email_respaldo_password", "secreto");
    cfg("email_respaldo_servidor", "smtp.instalacion.com.ar");
    {
        Envio e;
        e.Form_Load();
        EXPECT_EQ(e.cuentaCorreo.Servidor, QStringLiteral("Otro"));
        EXPECT_EQ(e.CuentaSmtp().servidor, QStringLiteral("smtp.instalacion.com.ar"));
        EXPECT_EQ(e.CuentaSmtp().usuario, QStringLiteral("envios@instalacion.com.ar"));
    }
    cuentaLocal(25, QString());
    dlg->clear();
    // A subject of blanks.
    {
        Envio e;
        e.Form_Load();
        e.Para = QStringLiteral("ana@cliente.com.ar");
        e.Asunto = QStringLiteral("   ");
        e.cmdSend_Click();
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].prompt, QStringLiteral("Debe informar el asunto del mensaje"));
        EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("Aviso al operador!"));
        EXPECT_EQ(e.campoFoco, QStringLiteral("Asunto"));
    }
    dlg->clear();
    // An attachment that is not there.
    {
        Envio e;
        e.Form_Load();
        e.Para = QStringLiteral("ana@cliente.com.ar");
        e.Asunto = QStringLiteral("Aviso");
        const QString falta = archivos.filePath("no_existe.pdf");
        e.Adjunto = escribeArchivo(archivos.path(), "si.pdf", "x") + QLatin1Char(';') + falta;
        e.cmdSend_Click();
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_TRUE(dlg->questions()[0].prompt.endsWith(falta)) << qPrintable(dlg->questions()[0].prompt);
        EXPECT_TRUE(e.cmdSendHabilitado);
        EXPECT_FALSE(e.descargar);
    }
    EXPECT_EQ(llamadas, 0);
    EXPECT_TRUE(registro().isEmpty());
}

} // namespace

namespace {

TEST(MensajeSmtp, UnBuzonEsUnNombreOpcionalYUnaSolaDireccion) {
    const struct {
        const char* texto;
        const char* nombre; // nullptr: not one mailbox
        const char* direccion;
    } casos[] = {
        {"ana@x.com", "", "ana@x.com"},
        {"  <ana@x.com> ", "", "ana@x.com"},
        {"José Pérez <jose@x.com>", "José Pérez", "jose@x.com"},
        {"\"Pérez, José\" <jose@x.com>", "Pérez, José", "jose@x.com"},
        {"b@y.com> NOTIFY=NEVER", nullptr, nullptr},
        {"<b@y.com> NOTIFY=NEVER", nullptr, nullptr},
        {"Ana <a@x.com> <b@y.com>", nullptr, nullptr},
        {"ana@x.com, beto@y.com", nullptr, nullptr},
        {"ana x@y.com", nullptr, nullptr},
        {"sin-arroba", nullptr, nullptr},
        {"", nullptr, nullptr},
        // A control character anywhere inside refuses the text; blanks and line breaks around it go.
        {"b@y.com\r\nRCPT TO:<spy@e.com>", nullptr, nullptr},
        {"b@y.com\nRCPT TO:<spy@e.com>", nullptr, nullptr},
        {"Ana\r\n <ana@x.com>", nullptr, nullptr},
        {"Ana\t<ana@x.com>", nullptr, nullptr},
        {"ana@x.com\x7f", nullptr, nullptr},
        {"Ana\xc2\x85 <ana@x.com>", nullptr, nullptr},
        {"Ana\xe2\x80\xa8 <ana@x.com>", nullptr, nullptr},
        // So does an invisible format character: one that shows the address backwards, one of no
        // width, a byte-order mark, a tag character beyond the first plane.
        {"moc.x@\xe2\x80\xae" "ana", nullptr, nullptr},
        {"ana@x\xe2\x80\x8b.com", nullptr, nullptr},
        {"Ana \xe2\x80\xae<ana@x.com>", nullptr, nullptr},
        {"ana\xef\xbb\xbf@x.com", nullptr, nullptr},
        {"ana@x.com\xf3\xa0\x80\x81", nullptr, nullptr},
        {"Ana\xc2\xad <ana@x.com>", nullptr, nullptr},
        {"\r\nana@x.com\r\n", "", "ana@x.com"},
    };
    for (const auto& c : casos) {
        const auto b = net::LeeBuzon(QString::fromUtf8(c.texto));
        if (!c.nombre) {
            EXPECT_FALSE(b.has_value()) << c.texto;
            continue;
        }
        ASSERT_TRUE(b.has_value()) << c.texto;
        EXPECT_EQ(b->nombre, QString::fromUtf8(c.nombre)) << c.texto;
        EXPECT_EQ(b->direccion, QString::fromUtf8(c.direccion)) << c.texto;
    }
}

// Only the display name is encoded; header lines stay within 998 octets and encoded words within 75
// characters, however long the subject.
TEST(MensajeSmtp, EncabezadosConNombreCodificadoYLineasAcotadas) {
    net::Correo c;
    c.de = QStringLiteral("José Pérez <jose@x.com>");
    c.para = {QStringLiteral("Ana <ana@x.com>"), QStringLiteral("beto@y.com")};
    c.texto = QStringLiteral("x");
    const QString largoAscii = QString(QStringLiteral("palabra ")).repeated(12500).trimmed(); // 100 kB
    const QString sinBlancos = QString(QLatin1Char('x')).repeated(100000);
    const QString acentos = QString(QStringLiteral("ñ")).repeated(50000);
    for (const QString& asunto : {largoAscii, sinBlancos, acentos, QStringLiteral("Corto")}) {
        c.asunto = asunto;
        const QByteArray m = net::ArmaMensaje(c);
        const QByteArray cabecera = m.left(m.indexOf("\r\n\r\n"));
        EXPECT_TRUE(cabecera.contains("From: =?UTF-8?B?")) << cabecera.left(200).constData();
        EXPECT_TRUE(cabecera.contains("<jose@x.com>\r\n"));
        EXPECT_TRUE(cabecera.contains("To: Ana <ana@x.com>, beto@y.com\r\n")) << cabecera.left(300).constData();
        for (const QByteArray& linea : cabecera.split('\n')) {
            EXPECT_LE(linea.size(), 999) << linea.left(80).constData(); // with its CR
            for (const QByteArray& palabra : linea.trimmed().split(' '))
                if (palabra.startsWith("=?")) EXPECT_LE(palabra.size(), 75) << palabra.constData();
        }
    }
}

// A line that holds an encoded word stays within 76 characters, the first line of a header too; a
// display name or subject that looks like an encoded word is encoded itself, so it shows as written.
TEST(MensajeSmtp, LineasConPalabrasCodificadasDe76YNombresQueLasImitan) {
    net::Correo c;
    c.para = {QStringLiteral("Ñandú Distribuidora del Litoral Sociedad Anónima <compras@nandu.com.ar>"),
              QStringLiteral("=?UTF-8?B?QmFuY28gTmFjaW9uYWw=?= <ana@x.com>")};
    c.texto = QStringLiteral("x");
    for (const QString& de : {QStringLiteral("José Pérez <jose@x.com>"), QStringLiteral("Ñandú SRL <n@x.com>")}) {
        for (const QString& asunto : {QString(QStringLiteral("ñ")).repeated(300), QStringLiteral("Factura Ñ"),
                                      QStringLiteral("Aviso =?UTF-8?B?QmFuY28=?= de deuda")}) {
            c.de = de;
            c.asunto = asunto;
            const QByteArray m = net::ArmaMensaje(c);
            const QByteArray cabecera = m.left(m.indexOf("\r\n\r\n"));
            for (const QByteArray& linea : cabecera.split('\n')) {
                const QByteArray l = linea.endsWith('\r') ? linea.chopped(1) : linea;
                if (l.contains("=?")) EXPECT_LE(l.size(), 76) << l.constData();
            }
            // The imitating name and subject never reach the header as they are.
            EXPECT_FALSE(cabecera.contains("=?UTF-8?B?QmFuY28gTmFjaW9uYWw=?= <ana@x.com>")) << cabecera.constData();
            EXPECT_FALSE(cabecera.contains("Aviso =?UTF-8?B?QmFuY28=?=")) << cabecera.constData();
        }
    }
}

// A line break in an address sends nothing: the text is refused and the character named.
TEST(MensajeSmtp, UnaDireccionConCaracterDeControlNoSeEnvia) {
    net::CuentaSmtp cuenta;
    cuenta.servidor = QStringLiteral("127.0.0.1");
    cuenta.puerto = 1; // never reached
    net::Correo c;
    c.de = QStringLiteral("ventas@prueba.com.ar");
    c.para = {QStringLiteral("ana@x.com"), QStringLiteral("b@y.com\r\nRCPT TO:<spy@e.com>")};
    c.asunto = QStringLiteral("Factura");
    c.texto = QStringLiteral("x");
    auto r = net::EnviaCorreo(cuenta, c);
    EXPECT_EQ(r.estado, net::ResultadoSmtp::Destinatario);
    EXPECT_EQ(r.rechazado, QStringLiteral("b@y.com[U+000D][U+000A]RCPT TO:<spy@e.com>"));
    EXPECT_TRUE(r.detalle.contains(QStringLiteral("carácter de control"))) << r.detalle.toStdString();

    // An invisible character is named where it stands, as a control character is.
    c.para = {QStringLiteral("ana@x.com"), QString::fromUtf8("ana@x\xe2\x80\x8b.com")};
    r = net::EnviaCorreo(cuenta, c);
    EXPECT_EQ(r.estado, net::ResultadoSmtp::Destinatario);
    EXPECT_EQ(r.rechazado, QStringLiteral("ana@x[U+200B].com"));

    c.para = {QStringLiteral("ana@x.com")};
    c.de = QStringLiteral("b@y.com\r\nMAIL FROM <spy@e.com>");
    r = net::EnviaCorreo(cuenta, c);
    EXPECT_EQ(r.estado, net::ResultadoSmtp::Otro);
    EXPECT_TRUE(r.detalle.contains(QStringLiteral("remitente"))) << r.detalle.toStdString();
    EXPECT_TRUE(r.detalle.contains(QStringLiteral("[U+000D][U+000A]MAIL FROM"))) << r.detalle.toStdString();
}

TEST(MensajeSmtp, LosEncabezadosNoSeDejanPartirYUnAdjuntoIlegibleNoArmaNada) {
    net::Correo c;
    c.de = QStringLiteral("ventas@prueba.com.ar\r\nBcc: espia@otro.com");
    c.para = {QStringLiteral("ana@cliente.com.ar\nBcc: espia@otro.com")};
    c.asunto = QStringLiteral("Hola\r\nBcc: espia@otro.com");
    c.texto = QStringLiteral("x");
    const QByteArray m = net::ArmaMensaje(c);
    EXPECT_FALSE(m.contains("\r\nBcc:")) << m.constData();
    EXPECT_FALSE(m.contains("\nBcc:"));

    QTemporaryDir d;
    c.adjuntos = {d.filePath("no-esta.pdf")};
    QString ilegible;
    EXPECT_TRUE(net::ArmaMensaje(c, &ilegible).isEmpty());
    EXPECT_EQ(ilegible, d.filePath("no-esta.pdf"));

    // A host name that would change the address the library is given is refused before connecting.
    net::CuentaSmtp cuenta;
    cuenta.servidor = QStringLiteral("evil.com/x@127.0.0.1");
    c.adjuntos.clear();
    EXPECT_EQ(net::EnviaCorreo(cuenta, c).estado, net::ResultadoSmtp::Conexion);
}

} // namespace
