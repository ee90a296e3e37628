// WhatsApp numbers and texts, the address each opens, and the older mailer's request.
#include "base/Clock.h"
#include "base/Paths.h"
#include "messaging/Adjuntos.h"
#include "messaging/Whatsapp.h"
#include "messaging/frmMailI4.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QKeyEvent>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Runs the WhatsApp, attachment and mail request code with the desktop and the dialogs replaced by
// recorders, so no browser, mail program or message box is needed. Addresses the code would open
// land in a list, and prompts land in the scripted dialog, which answers from a queue that must be
// filled before the call that asks. The mail tests check the request text first and then the
// window that writes it, with its data directory and clock fixed by the test. These replacements
// are process-wide, so each fixture puts them back in TearDown.
class WhatsappDireccion : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        // The opener captures this fixture, so it has to be removed in TearDown before the fixture
        // is destroyed.
        inhouse::EstacionTrabajo::setAbridor([this](const QUrl& u) {
            // FullyEncoded keeps escapes such as %20 and %C3%B1 in the recorded text; the default
            // form of toString would decode some of them and the comparison would fail.
            abiertas << u.toString(QUrl::FullyEncoded);
            return abrir;
        });
    }
    void TearDown() override {
        inhouse::EstacionTrabajo::setAbridor(nullptr);
        ScriptedDialogsFixture::TearDown();
    }
    QStringList abiertas;
    // What the fake desktop answers; set to false, it plays a desktop that cannot open the
    // address.
    bool abrir = true;
};

TEST_F(WhatsappDireccion, CadaNumeroYTextoAbreSuDireccion) {
    struct Caso {
        const char* numero;
        const char* texto;
        const char* direccion;
    };
    // With no plus sign, 54 and the mobile 9 are added where absent: "11 4567-8901" and "54 11
    // 4567 8901" both end as +5491145678901. A number typed with a plus keeps its digits as given,
    // so " +54 (351) 555-1234" gets no 9. In the text, a CR LF pair becomes a single %0A and a
    // plus becomes %2B, since a bare plus could be read as a space.
    const Caso casos[] = {
        {"11 4567-8901", "Hola & chau #1 100%",
         "https://web.whatsapp.com/send?phone=%2B5491145678901&text=Hola%20%26%20chau%20%231%20100%25"},
        {"+54 9 11 4567-8901", "Hola\r\nChau", "https://web.whatsapp.com/send?phone=%2B5491145678901&text=Hola%0AChau"},
        {"54 11 4567 8901", "1+1=2", "https://web.whatsapp.com/send?phone=%2B5491145678901&text=1%2B1%3D2"},
        {"549 351 555/1234", "Año ñ", "https://web.whatsapp.com/send?phone=%2B5493515551234&text=A%C3%B1o%20%C3%B1"},
        {"+1 (212) 555-0100", "?x=1", "https://web.whatsapp.com/send?phone=%2B12125550100&text=%3Fx%3D1"},
        {"(011) 4567.8901", "Hola", "https://web.whatsapp.com/send?phone=%2B54901145678901&text=Hola"},
        {" +54 (351) 555-1234", "Hola", "https://web.whatsapp.com/send?phone=%2B543515551234&text=Hola"},
        {"+598 94 123 456", "Hola", "https://web.whatsapp.com/send?phone=%2B59894123456&text=Hola"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.numero);
        // Emptied for each case, so the size check below counts only this call.
        abiertas.clear();
        QString d;
        ASSERT_TRUE(mensajeria::AbreWhatsapp(QString::fromUtf8(c.numero), QString::fromUtf8(c.texto), false, &d));
        EXPECT_EQ(d, QString::fromUtf8(c.direccion));
        ASSERT_EQ(abiertas.size(), 1);
        EXPECT_EQ(abiertas[0], QString::fromUtf8(c.direccion)); // the desktop gets it as built
    }
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(WhatsappDireccion, NadaSeAbreSinNumeroSinTextoOConUnaSubidaFallida) {
    EXPECT_FALSE(mensajeria::AbreWhatsapp("  ", "Hola", false));
    // Punctuation without a digit counts as no number and gets the same prompt as blanks.
    EXPECT_FALSE(mensajeria::AbreWhatsapp("( ) -", "Hola", false));
    EXPECT_FALSE(mensajeria::AbreWhatsapp("11 4567-8901", " \r\n", false));
    // The text is not blank, but it carries the failed upload message in place of a link, so it is
    // refused too.
    EXPECT_FALSE(
        mensajeria::AbreWhatsapp("11 4567-8901", "Link del documento : ** Error al subir el archivo X_1.pdf", false));
    EXPECT_TRUE(abiertas.isEmpty());
    ASSERT_EQ(dlg->questions().size(), 4);
    EXPECT_EQ(dlg->questions()[0].prompt, "Debe informar el número de contacto");
    EXPECT_EQ(dlg->questions()[1].prompt, "Debe informar el número de contacto");
    EXPECT_EQ(dlg->questions()[2].prompt, "Debe informar el mensaje a enviar");
    EXPECT_EQ(dlg->questions()[0].title, "Aviso");
    // The desktop could not open the address: the caller logs nothing.
    abrir = false;
    EXPECT_FALSE(mensajeria::AbreWhatsapp("11 4567-8901", "Hola", false));
    // The list was empty before this call: the opener was reached once, and its false became the
    // result.
    EXPECT_EQ(abiertas.size(), 1);
}

TEST_F(WhatsappDireccion, AbrirUnAdjuntoEjecutablePreguntaAntes) {
    QTemporaryDir d;
    const QString doc = d.filePath("presupuesto.pdf");
    const QString prog = d.filePath("factura.pdf.exe");
    // Empty files are enough here, and each one is closed when its QFile leaves the loop body.
    for (const QString& p : {doc, prog}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(mensajeria::AbrirAdjunto(doc, 2));
    EXPECT_TRUE(dlg->questions().isEmpty());
    dlg->queueAnswer(base::vb::No);
    EXPECT_FALSE(mensajeria::AbrirAdjunto(prog, 2));
    // Only the document was opened; the program answered with No never reached the desktop.
    EXPECT_EQ(abiertas.size(), 1);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].flags & base::vb::DefaultButton2); // "No" unless the operator says so
    dlg->queueAnswer(base::vb::Yes);
    EXPECT_TRUE(mensajeria::AbrirAdjunto(prog, 2));
    EXPECT_EQ(abiertas.size(), 2);
    // A file marked executable: a script is a program whatever its name; a document stays one.
    const QString guion = d.filePath("leeme");
    QFile g(guion);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write("#!/bin/sh\necho hola\n");
    // Closed by hand because g stays in scope: the script line must be on disk before the file is
    // examined.
    g.close();
    // Both files get the same owner permissions, so the execute bit alone cannot be what tells
    // them apart.
    for (const QString& p : {doc, guion}) QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(mensajeria::EsTipoEjecutable(guion));
    EXPECT_FALSE(mensajeria::EsTipoEjecutable(doc));
}

TEST(MailI4, ElPedidoLlevaUnaLineaMensajePorLineaYLaDireccionEnMinusculas) {
    // Address, subject and lines lose their outer blanks, CR LF and LF both split the message, and
    // the final line break adds no empty MENSAJE. The folder "/d" becomes the path of the zip in
    // ARCHIVO.
    EXPECT_EQ(
        mensajeria::TextoPedidoMail(" ana@x.com ", " Hola ", "uno\r\ndos\nTres \r\n", "/d"),
        "DESTINATARIO=ana@x.com\r\nASUNTO=Hola\r\nMENSAJE=uno\r\nMENSAJE=dos\r\nMENSAJE=Tres\r\nARCHIVO=/d/Archivos.ZIP\r\n");
    // Day and time are padded to two digits, so 9:07:03 on 5 March gives 05-03-2024 and 09.07.03.
    EXPECT_EQ(mensajeria::CarpetaArchivoMail("/b", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3))),
              "/b/E-MAILS/ENVIOS/05-03-2024/09.07.03");
}

// Points the data directory at a temporary one, so the request, the zip and its archive copy stay
// out of real data.
class MailI4Ventana : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(datos.path());
    }
    void TearDown() override {
        base::setDataDirForTests(QString());
        // The starter set by the test holds references to its local variables, which are gone by
        // now.
        mensajeria::setIniciaProgramaMail(nullptr);
        ScriptedDialogsFixture::TearDown();
    }
    QTemporaryDir datos;
};

TEST_F(MailI4Ventana, AceptarEscribeElPedidoIniciaElProgramaYArchivaElZip) {
    QStringList llamada;
    int inicios = 0;
    mensajeria::setIniciaProgramaMail([&](const QString& p, const QStringList& a) {
        // Program first, then its arguments: index 1 is the request file.
        llamada = QStringList{p} + a;
        ++inicios;
        return true;
    });
    QFile zip(QDir(base::dataDir()).filePath("Archivos.ZIP"));
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write("PK");
    zip.close();
    // Fixed before accepting, because the archive folder is named after this moment.
    base::Clock::setWorkstationNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    mensajeria::frmMailI4 w;
    // Blank address: refused.
    w.cmdAceptar_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "Debe informar una cuenta de E-Mail!!!");
    EXPECT_TRUE(llamada.isEmpty());
    w.show();
    w.txtMails0->setFocus();
    for (const QChar c : QStringLiteral("Ana@X.com")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w.txtMails0, &k);
    }
    EXPECT_EQ(w.txtMails0->text(), "ana@x.com");
    w.txtMails1->setText("Asunto");
    w.txtMails2->setPlainText("a\nb");
    QCoreApplication::processEvents();
    w.grab().save(QDir(QStringLiteral(AGENDA_BINARY_DIR)).filePath("captura_frmmaili4.png"));
    w.cmdAceptar_Click();
    // A second Aceptar queued behind the first finds the window accepted: the mail program is
    // started once.
    w.cmdAceptar_Click();
    EXPECT_EQ(inicios, 1);
    const QString pedido = QDir(base::dataDir()).filePath("cfgMail.txt");
    ASSERT_EQ(llamada.size(), 3);
    EXPECT_EQ(llamada[1], pedido);
    EXPECT_EQ(llamada[2], ";QZKV5");
    QFile f(pedido);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Only the beginning is compared; what follows the MENSAJE lines is left unchecked here.
    EXPECT_TRUE(f.readAll().startsWith("DESTINATARIO=ana@x.com\r\nASUNTO=Asunto\r\nMENSAJE=a\r\nMENSAJE=b\r\n"));
    EXPECT_TRUE(QFile::exists(base::dataDir() + "/E-MAILS/ENVIOS/05-03-2024/09.07.03/Archivos.ZIP"));
    // Cancel asks first; No keeps the window.
    mensajeria::frmMailI4 otra;
    otra.show();
    dlg->queueAnswer(base::vb::No);
    otra.cmdCancelar_Click();
    EXPECT_TRUE(otra.isVisible());
    // The list still holds the blank address prompt of the first window, hence last().
    EXPECT_EQ(dlg->questions().last().title, "ATENCIÓN");
}

} // namespace
