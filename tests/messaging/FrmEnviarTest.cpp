// The sending window itself: its load, keys and modes, the bodies of an e-mail and the prepared
// HTML mail.
#include "MensajeriaFixture.h"

#include "messaging/EnlacePresupuesto.h"
#include "messaging/Envio.h"
#include "messaging/FrmEnviar.h"
#include "messaging/frmeMail.h"
#include "messaging/Temporales.h"
#include "base/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/time.h>

using namespace mensajeriatest;
using namespace mensajeria;

namespace {

using Ventana = MensajeriaFixture;

// Saves a picture of the window when AGENDA_CAPTURAS names a folder (to look at it by eye).
void esc(QWidget& w) {
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &k);
}

void captura(QWidget& w, const char* nombre) {
    const QString carpeta = qEnvironmentVariable("AGENDA_CAPTURAS");
    if (carpeta.isEmpty()) return;
    QApplication::processEvents();
    w.grab().save(carpeta + QLatin1Char('/') + QString::fromLatin1(nombre) + QStringLiteral(".png"));
}

TEST_F(Ventana, CargaTeclasYModos) {
    sqlite("UPDATE TA_USUARIOS SET EMAIL_DE = 'ventas@frioaustral.com.ar' WHERE NOMBRE = 'ADMIN'");
    ModGlobal::GrabaDfg(QStringLiteral("UM_ADMINagenda"), QString(), QStringLiteral("Ver http://x"));
    sqlite("INSERT INTO MA_CONTACTOS (NOMBRE_Y_APELLIDO, CARGO, EMAIL, CUENTAREL) VALUES ('María Gómez', NULL, "
           "'mgomez@consorcio.com.ar', '1120100001')");
    FrmEnviar w;
    w.envio().TC = QStringLiteral("OT");
    w.Cargar();
    w.txtFields[1]->setText(QStringLiteral("mgomez@consorcio.com.ar"));
    w.txtFields[2]->setText(QStringLiteral("Orden de trabajo 0001-00000001"));
    w.show();
    QApplication::processEvents();
    // Load: the account's sender, the remembered message with a link not offered, the company's name.
    EXPECT_EQ(w.txtFields[0]->text(), QStringLiteral("ventas@frioaustral.com.ar"));
    EXPECT_TRUE(w.txtMensaje->toPlainText().startsWith(QStringLiteral("\n\n")));
    EXPECT_FALSE(w.WebBrowser1->isVisible());
    EXPECT_TRUE(w.txtMensaje->isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Formulario Envio de eMail"));

    // Leaving "Para" looks the contact up.
    QFocusEvent sale(QEvent::FocusOut);
    QApplication::sendEvent(w.txtFields[1], &sale);
    EXPECT_EQ(w.TxtNombre->text(), QStringLiteral("María Gómez"));
    EXPECT_EQ(w.TxtCargo->text(), PlaceholderCargo()); // no role: the grey placeholder
    captura(w, "FrmEnviar");

    // WhatsApp mode: the e-mail frames hide, Esc does nothing, F2 goes to the WhatsApp send.
    int enviosWhatsapp = 0;
    w.enviarWhatsapp = [&] { ++enviosWhatsapp; };
    w.optMetodoEnvio_Click(1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Formulario Envio de Whatsapp"));
    EXPECT_TRUE(w.frameWhatsapp->isVisible());
    EXPECT_FALSE(w.Frame3->isVisible());
    EXPECT_TRUE(w.txtMensajeWhatsapp->toPlainText().contains(QStringLiteral("Orden de trabajo 0001-00000001")))
        << qPrintable(w.txtMensajeWhatsapp->toPlainText());
    esc(w);
    EXPECT_TRUE(w.isVisible());
    w.teclaF2();
    EXPECT_EQ(enviosWhatsapp, 1);
    captura(w, "FrmEnviarWhatsapp");

    // Back to e-mail: Esc leaves and marks the exit.
    w.optMetodoEnvio_Click(0);
    esc(w);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(gEnvioAutomatico(), 2);
    EXPECT_TRUE(w.envio().pSalir);
}

// A report attachment that cannot be exported stays as it was, and the operator learns which file
// and why; no PDF path that was never written takes its place.
TEST_F(Ventana, UnAdjuntoQueNoSeExportaQuedaComoEstabaYSeDiceLaCausa) {
    QTemporaryDir d;
    const QString rpt = escribeArchivo(d.path(), "Resumen.RPT", "esto no es un reporte");
    Envio e;
    e.archAdjunto = rpt;
    e.Form_Load();
    EXPECT_EQ(e.archAdjunto, rpt);
    EXPECT_TRUE(e.Adjunto.isEmpty()) << qPrintable(e.Adjunto);
    // One message, naming the file and why (here: it is no report the program can read).
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains(rpt)) << qPrintable(dlg->questions()[0].prompt);
}

// At start-up, mail leftovers older than a day go; newer ones, other files and anything outside the
// private temporary folder stay.
TEST(TemporalesCorreo, SoloSeBorranLosRestosDeMasDeUnDia) {
    const QDateTime ahora = QDateTime::currentDateTime();
    const QDir raiz(base::tempDir());
    const QString marca = QStringLiteral("prueba-%1").arg(QCoreApplication::applicationPid());
    const auto crea = [&](const QString& relativa, bool viejo) {
        const QString ruta = raiz.filePath(relativa);
        QDir().mkpath(QFileInfo(ruta).path());
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        const QDateTime t = viejo ? ahora.addDays(-2) : ahora.addSecs(-60);
        struct timeval tv[2] = {{time_t(t.toSecsSinceEpoch()), 0}, {time_t(t.toSecsSinceEpoch()), 0}};
        for (QString p = ruta; p != raiz.path(); p = QFileInfo(p).path())
            EXPECT_EQ(::utimes(QFile::encodeName(p).constData(), tv), 0) << qPrintable(p);
        return ruta;
    };
    const QString viejoAdj = crea(QStringLiteral("adj-%1v/recibo.pdf").arg(marca), true);
    const QString nuevoAdj = crea(QStringLiteral("adj-%1n/recibo.pdf").arg(marca), false);
    const QString viejaCorrida = crea(QStringLiteral("E-MAILS/ENVIOS/01-01-2020-%1/10.00.00/a1.PDF").arg(marca), true);
    const QString nuevaCorrida = crea(QStringLiteral("E-MAILS/ENVIOS/01-01-2021-%1/10.00.00/a1.PDF").arg(marca), false);
    const QString ajeno = crea(QStringLiteral("QZERR-%1.LOG").arg(marca), true);
    mensajeria::LimpiaTemporalesViejos(ahora);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(viejoAdj).path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(QFileInfo(viejaCorrida).path()).path())) << "the emptied day folder too";
    EXPECT_TRUE(QFileInfo::exists(nuevoAdj));
    EXPECT_TRUE(QFileInfo::exists(nuevaCorrida));
    EXPECT_TRUE(QFileInfo::exists(ajeno));
    QDir(QFileInfo(nuevoAdj).path()).removeRecursively();
    QDir(QFileInfo(QFileInfo(nuevaCorrida).path()).path()).removeRecursively();
    QFile::remove(ajeno);

    // A folder outside the private temporary folder is never removed through it.
    QTemporaryDir fuera;
    mensajeria::BorraCarpetaTemporal(fuera.path());
    EXPECT_TRUE(QFileInfo::exists(fuera.path()));
}

TEST_F(Ventana, CuerpoHtmlEscapaLoEscritoYDejaPasarElLinkDelPresupuesto) {
    cfg("URL_PORTAL_DOCUMENTOS", "https://portal.ejemplo.com.ar/");
    cfg("GeneralinkPrespuesto", "SI");
    Envio e;
    e.Form_Load();
    e.TC = QStringLiteral("PR");
    e.Cuenta = QStringLiteral("1120100001");
    e.Para = QStringLiteral("nadie@cliente.com.ar");
    e.Mensaje = QStringLiteral("Precio <especial> & final");
    e.txtFields_LostFocus(1);
    e.txtFields_LostFocus(1); // a second refresh replaces the first link
    EXPECT_EQ(e.Mensaje.count(QStringLiteral("<a href=")), 1);
    const QString html = e.CuerpoHtml();
    EXPECT_TRUE(html.startsWith(QStringLiteral("<HTML><BODY>Precio &lt;especial&gt; &amp; final")));
    EXPECT_TRUE(html.contains(QStringLiteral("<a href='https://portal.ejemplo.com.ar/ac/budget_file?id=")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("&ib=106&idc=0'> 'LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI' </a>.")));
    EXPECT_EQ(e.CuerpoTexto(), e.Mensaje);

    // Switching to WhatsApp strips the link's markup and keeps its caption on a line of its own.
    const QString w = ArmaMensajeWhatsapp(e.Mensaje, QStringLiteral("Presupuesto"), QString());
    EXPECT_FALSE(w.contains(QStringLiteral("<a href")));
    EXPECT_TRUE(w.contains(QStringLiteral("\r\nLINK PARA VISUALIZAR")));
    EXPECT_TRUE(w.endsWith(QStringLiteral("\r\nPresupuesto\r\n")));
}

TEST_F(Ventana, CorreoHtmlPreparadoVaComoPagina) {
    QTemporaryDir dir;
    const QString pagina = escribeArchivo(
        dir.path(), "resumen.htm", "<html><body>\r\n<p>Saldo de D'Angelo</p>\r\n<p>Total: $ 1.500,00</p>\r\n</body></html>");
    sqlite("UPDATE MA_CUENTASADIC SET MAIL = 'pagos@consorcio.com.ar' WHERE CODIGO = '1120100001'");
    sqlite("UPDATE TA_USUARIOS SET EMAIL_USUARIO = 'admin@frioaustral.com.ar' WHERE NOMBRE = 'ADMIN'");
    FrmEnviar w;
    w.Cargar();
    w.envio().EnviarMail_Especial(QStringLiteral("1120100001"), pagina);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txtFields[1]->text(), QStringLiteral("pagos@consorcio.com.ar"));
    EXPECT_EQ(w.txtFields[0]->text(), QStringLiteral("admin@frioaustral.com.ar"));
    EXPECT_EQ(w.txtMensaje->toPlainText(),
              QStringLiteral("<html><body><p>Saldo de D'Angelo</p><p>Total: $ 1.500,00</p></body></html>"));
    EXPECT_EQ(w.txtAttach->text(), pagina + QLatin1Char(';'));
    EXPECT_EQ(w.envio().CuerpoHtml(), w.envio().Mensaje); // the page goes as it is
    EXPECT_EQ(w.envio().CuerpoTexto(), QStringLiteral("Saldo de D'Angelo\nTotal: $ 1.500,00"));
    w.hide();
}

TEST_F(Ventana, VentanaDeEventos) {
    frmeMail w;
    w.show();
    QApplication::processEvents();
    EXPECT_GT(w.LstCpte->count(), 1);
    captura(w, "frmeMail");
}

} // namespace
