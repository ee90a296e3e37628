// The window-bound parts of the document uploads: the WhatsApp frame's send and pictures, and the
// budget links of the message, on a real sending window and a local FTP server.
#include "MensajeriaFtpFixture.h"
#include "base/Clock.h"
#include "messaging/EnlacePresupuesto.h"
#include "messaging/FrameWhatsapp.h"
#include "messaging/FrmEnviar.h"
#include "lookups/ModGlobalConsultas.h"
#include "platform/inhouse/ConsultaCodigos.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

class VentanaEnviar : public testsupport::MensajeriaFtpFixture {
protected:
    void SetUp() override {
        MensajeriaFtpFixture::SetUp();
        base::Clock::setServerNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    }
    int filasWhatsapp() { return int(cuenta("V_MA_EMAILMOV", "ASUNTO = 'Enviado Via Whatsapp'")); }
    // The files below the server's folder, relative to it.
    QStringList subidos(const QString& carpeta) {
        QStringList r;
        QDirIterator it(srv->raiz() + "/" + carpeta, QDir::Files);
        while (it.hasNext()) r << QFileInfo(it.next()).fileName();
        return r;
    }
};

TEST_F(VentanaEnviar, ElEnvioDeWhatsappSeRegistraSoloSiElEscritorioAbrioLaPagina) {
    mensajeria::FrmEnviar w;
    w.Cargar();
    w.optMetodoEnvio_Click(1);
    auto* f = mensajeria::FrameWhatsapp::De(w);
    ASSERT_NE(f, nullptr);
    w.txtParaWhatsapp->setText("11 4567-8901");
    w.txtMensajeWhatsapp->setPlainText("Hola & chau #1 100%");
    abrir = false;
    f->cmdEnviarWhatsapp_Click();
    EXPECT_EQ(filasWhatsapp(), 0);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "No se pudo abrir WhatsApp Web en el navegador.");
    abrir = true;
    f->cmdEnviarWhatsapp_Click();
    EXPECT_EQ(filasWhatsapp(), 1);
    ASSERT_EQ(abiertas.size(), 2);
    EXPECT_EQ(abiertas[1], "https://web.whatsapp.com/send?phone=%2B5491145678901&text=Hola%20%26%20chau%20%231%20100%25");
    EXPECT_TRUE(w.envio().pSalir);
}

// Switching to WhatsApp uploads what the attachment box holds at that moment, each file once; a
// failed upload puts no line in place of a link and the operator is told.
TEST_F(VentanaEnviar, ElCambioAWhatsappSubeLosAdjuntosActuales) {
    ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos());
    QTemporaryDir d;
    const QString a = d.filePath("a.pdf"), b = d.filePath("b.pdf");
    escribe(a, "%PDF a");
    escribe(b, "%PDF b");
    mensajeria::Envio e;
    e.Form_Load();
    e.Asunto = "Documentos";
    e.AgregaAdjuntos({a, b, a}); // the same file twice is listed once
    EXPECT_EQ(e.Adjunto, a + ";" + b);
    e.optMetodoEnvio_Click(1);
    EXPECT_EQ(subidos("DOC_ONLINE/C0042/202403").size(), 2);
    EXPECT_EQ(e.txtMensajeWhatsapp.count("https://docs.example.com.ar/Clientes/C0042/202403/"), 2);

    // Back to e-mail, b.pdf removed, WhatsApp again: only a.pdf goes up, and only its link shows.
    e.optMetodoEnvio_Click(0);
    e.Adjunto = a;
    e.optMetodoEnvio_Click(1);
    EXPECT_EQ(subidos("DOC_ONLINE/C0042/202403").size(), 3);
    EXPECT_EQ(e.txtMensajeWhatsapp.count("https://docs.example.com.ar/Clientes/C0042/202403/"), 1);
    EXPECT_EQ(e.archAdjunto, a);
    // A box written by hand with a repeated path: once.
    e.Adjunto = a + "; " + a;
    e.optMetodoEnvio_Click(1);
    EXPECT_EQ(subidos("DOC_ONLINE/C0042/202403").size(), 4);
    // Every attachment removed: nothing goes up, no link.
    e.Adjunto.clear();
    e.optMetodoEnvio_Click(1);
    EXPECT_EQ(subidos("DOC_ONLINE/C0042/202403").size(), 4);
    EXPECT_FALSE(e.txtMensajeWhatsapp.contains("Link del documento"));
    EXPECT_TRUE(dlg->questions().isEmpty());

    // The server stops answering: no link and no error line in the message; the operator is told.
    auto s = mensajeria::LeeServidorDocumentos();
    s.Puerto = servidorftp::puertoCerrado();
    ASSERT_TRUE(mensajeria::GrabaServidorDocumentos(s));
    e.Adjunto = a + ";" + b;
    e.optMetodoEnvio_Click(1);
    EXPECT_FALSE(e.txtMensajeWhatsapp.contains("Link del documento")) << qPrintable(e.txtMensajeWhatsapp);
    EXPECT_FALSE(e.txtMensajeWhatsapp.contains("Error")) << qPrintable(e.txtMensajeWhatsapp);
    EXPECT_TRUE(e.LinkDocumento.isEmpty());
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("No se pudo subir al servidor de documentos"));
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(b));
}

TEST_F(VentanaEnviar, LasConsultasLlenanElNumeroYLosDestinatarios) {
    ModGlobal::ConectaConsultaCodigos();
    sqlite("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, CELULAR, TELEFONO, EMAIL, CUENTAREL) VALUES "
           "('Ana O''Brien', '', '4444-5555', 'ana@x.com', '1120100001'), "
           "('Beto', '11 5555-6666', '4444-0000', 'beto@x.com', '1120100001'), "
           "('Otra cuenta', '11 1111-1111', '', 'otra@x.com', '1120100002')");
    QStringList vistas;
    long elegir = 0;
    inhouse::ConsultaCodigos::setSelector([&](const ado::Recordset& filas, const QString&) {
        vistas << QString::number(filas.RecordCount());
        return elegir;
    });
    mensajeria::FrmEnviar w;
    w.Cargar();
    w.envio().Cuenta = "1120100001' OR '1'='1";
    auto* f = mensajeria::FrameWhatsapp::De(w);
    f->cmdConsultarContacto_Click(); // the account is a bound value: no rows for this text
    EXPECT_EQ(w.txtParaWhatsapp->text(), "");
    w.envio().Cuenta = "1120100001";
    f->cmdConsultarContacto_Click(); // Ana: no mobile, her telephone
    EXPECT_EQ(w.txtParaWhatsapp->text(), "4444-5555");
    elegir = 1;
    f->cmdConsultarContacto_Click(); // Beto: his mobile
    EXPECT_EQ(w.txtParaWhatsapp->text(), "11 5555-6666");
    elegir = -1;
    f->cmdConsultarContacto_Click(); // left without a choice: emptied
    EXPECT_EQ(w.txtParaWhatsapp->text(), "");
    EXPECT_EQ(vistas.mid(0, 3), QStringList({"0", "2", "2"}));

    // The e-mail recipients look-up.
    elegir = 1;
    f->CmdConsultar_Click();
    EXPECT_EQ(w.txtFields[1]->text(), "beto@x.com");
    EXPECT_EQ(mensajeria::gDestinatarios(), QStringList({"", "beto@x.com"}));
    inhouse::ConsultaCodigos::setSelector(nullptr);

    // The copy puts the text on the clipboard and shows the notice for a moment.
    w.txtMensajeWhatsapp->setPlainText("Texto a copiar");
    f->CmdCopiar_Click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Texto a copiar");
    EXPECT_FALSE(f->lblAviso->isVisible());
}

TEST_F(VentanaEnviar, UnaImagenPegadaSubeSuMiniaturaYSuLinkSeAgregaAlTexto) {
    ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos(servidorftp::Tls::Ofrecido));
    mensajeria::FrmEnviar w;
    w.Cargar();
    w.optMetodoEnvio_Click(1);
    w.txtMensajeWhatsapp->setPlainText("Le envío la foto");
    auto* f = mensajeria::FrameWhatsapp::De(w);
    ASSERT_NE(f, nullptr);
    QImage foto(4000, 3000, QImage::Format_RGB32);
    foto.fill(Qt::darkCyan);
    QPainter(&foto).fillRect(1000, 800, 2000, 1400, Qt::yellow);
    f->PegaImagen(foto);
    EXPECT_TRUE(dlg->questions().isEmpty()) << dlg->questions().value(0).prompt.toStdString();

    const QStringList arriba = subidos("DOC_ONLINE/C0042/202403");
    ASSERT_EQ(arriba.size(), 1);
    EXPECT_TRUE(QRegularExpression("^DOCUMENTO_IMAGEN_20240305090703_[0-9a-f]{16}\\.bmp$").match(arriba[0]).hasMatch());
    const QImage miniatura(srv->raiz() + "/DOC_ONLINE/C0042/202403/" + arriba[0]);
    EXPECT_LE(miniatura.width(), 1100);
    EXPECT_LE(miniatura.height(), 950);
    EXPECT_EQ(miniatura.width() * 3, miniatura.height() * 4); // proportions kept
    EXPECT_EQ(w.envio().txtMensajeWhatsapp,
              "Le envío la foto\r\nLink del documento : https://docs.example.com.ar/Clientes/C0042/202403/" + arriba[0]);
    // The thumbnail is the current picture; the working copy is gone.
    EXPECT_TRUE(w.envio().RutaImagen.contains("/IMAGENES/thumbs5/20240305090703_"));
    EXPECT_TRUE(QDir(base::dataDir() + "/IMAGENES").entryList({"TMP_*"}, QDir::Files).isEmpty());
    EXPECT_FALSE(f->imglogo.isNull());

    w.resize(760, 640);
    w.show();
    QCoreApplication::processEvents();
    const QString png = QDir(QStringLiteral(AGENDA_BINARY_DIR)).filePath("captura_frmenviar_whatsapp.png");
    w.grab().save(png);

    // A second picture while the server is down: the operator is told, no error text joins the message.
    srv.reset();
    const QString antes = w.txtMensajeWhatsapp->toPlainText();
    f->PegaImagen(foto);
    EXPECT_EQ(w.txtMensajeWhatsapp->toPlainText(), antes);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.startsWith("No se pudo subir la imagen"));
    // Nothing on the clipboard that is a picture: refused.
    dlg->clear();
    f->PegaImagen(QImage());
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "Imagen no válida");
}

TEST_F(VentanaEnviar, ElLinkDelPresupuestoSeReemplazaYNoSeDuplica) {
    ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos());
    cfg("GeneralinkPrespuesto", "SI");
    cfg("URL_PORTAL_DOCUMENTOS", "https://portal.example.com.ar");
    mensajeria::FrmEnviar w;
    w.Cargar();
    auto& e = w.envio();
    e.TC = "PR";
    e.IdComprobante = "0001000001234";
    e.Cuenta = "1120100001";
    e.Mensaje = "Estimado cliente:";
    QString suc, nro, let, archivo, adjunto;
    mensajeria::ObtenerLink(e, suc, nro, let, true, archivo, adjunto);
    mensajeria::ObtenerLink(e, suc, nro, let, true, archivo, adjunto);
    EXPECT_EQ(e.Mensaje.count("<a href='"), 1);
    EXPECT_TRUE(e.Mensaje.startsWith("Estimado cliente:"));
    EXPECT_TRUE(e.Mensaje.contains("https://portal.example.com.ar/ac/budget_file?id="));

    // The full preparation with the budget's files at hand: the PDF goes up under its key, the
    // relation row is written once, the message becomes the link alone.
    QTemporaryDir d;
    const QString htm = d.filePath("1120100001.htm");
    servidorftp::escribe(htm, "<html/>");
    const QString pdf = d.filePath("11201000011.PDF");
    servidorftp::escribe(pdf, "%PDF presupuesto");
    for (int vez = 0; vez < 2; ++vez) {
        archivo = htm;
        adjunto = pdf;
        servidorftp::escribe(htm, "<html/>");
        mensajeria::ObtenerLink(e, suc, nro, let, false, archivo, adjunto);
    }
    EXPECT_EQ(servidorftp::contenido(srv->raiz() + "/DOC_ONLINE/C0042/PRESUPUESTOS/0001000001234.PDF"), "%PDF presupuesto");
    EXPECT_EQ(cuenta("MA_CUENTAS_ARCHIVOS_RELACIONADOS", "CUENTA = '1120100001' AND NROPRESUPUESTO = '0001000001234'"), 1);
    EXPECT_EQ(valor("SELECT RUTA_ARCHIVO FROM MA_CUENTAS_ARCHIVOS_RELACIONADOS").toString(), "0001000001234.PDF");
    EXPECT_TRUE(e.Mensaje.startsWith("<a href='https://portal.example.com.ar/ac/budget_file?id="));
    EXPECT_EQ(e.Mensaje.count("<a href='"), 1);
    EXPECT_EQ(e.Adjunto, pdf);
    EXPECT_FALSE(QFile::exists(htm));

    // A failed upload: no row for another budget, the message as it was.
    srv.reset();
    e.IdComprobante = "0001000009999";
    e.Mensaje = "Sin cambios";
    archivo = htm;
    adjunto = pdf;
    mensajeria::ObtenerLink(e, suc, nro, let, false, archivo, adjunto);
    EXPECT_EQ(e.Mensaje, "Sin cambios");
    EXPECT_EQ(cuenta("MA_CUENTAS_ARCHIVOS_RELACIONADOS"), 1);
    ASSERT_FALSE(dlg->questions().isEmpty());
    EXPECT_TRUE(dlg->questions().last().prompt.startsWith("No se pudo subir el presupuesto"));
}

} // namespace
