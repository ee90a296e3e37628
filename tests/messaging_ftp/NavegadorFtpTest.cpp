// The FTP browser window against a local server: connect, list, walk, transfer, rename, delete,
// and the remembered connection with the password in the secret store.
#include "ServidorFtp.h"
#include "base/Paths.h"
#include "messaging/frmMainFTP.h"
#include "platform/net/AlmacenSecretos.h"
#include "platform/net/FtpCliente.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using servidorftp::Servidor;

class NavegadorFtp : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        qputenv("AGENDA_SECRETOS", "archivo");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ajustes.path());
        base::setDataDirForTests(ajustes.path());
        ASSERT_TRUE(srv.listo()) << srv.error().toStdString();
    }
    void TearDown() override {
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }
    QTreeWidgetItem* fila(mensajeria::frmMainFTP& w, const QString& nombre) {
        const auto l = w.lv->findItems(nombre, Qt::MatchExactly);
        return l.isEmpty() ? nullptr : l.first();
    }
    QTemporaryDir ajustes;
    Servidor srv;
};

TEST_F(NavegadorFtp, ConectaListaRecorreTransfiereYRecuerdaLaConexion) {
    servidorftp::escribe(srv.raiz() + "/leeme.txt", "hola");
    QDir(srv.raiz()).mkdir("docs");
    servidorftp::escribe(srv.raiz() + "/docs/a.pdf", "pdf");
    {
        // An older version left the password in the settings: it moves to the secret store.
        QSettings reg(QSettings::NativeFormat, QSettings::UserScope, "agenda", "REDERCliente");
        reg.beginGroup("Settings");
        reg.setValue("Password", "vieja");
    }
    mensajeria::frmMainFTP w;
    EXPECT_EQ(w.windowTitle(), "No Conectado.");
    EXPECT_EQ(w.txtPassword->text(), "vieja");
    w.mFTP->ArchivoCA = Servidor::archivoCA();
    w.txtServer->setText("127.0.0.1");
    w.txtUser->setText(Servidor::kUsuario);
    w.txtPassword->setText("mal");
    w.PuertoConexion = srv.puerto();
    w.cmdConnect_Click();
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "No se pudo conectar");
    EXPECT_EQ(dlg->questions()[0].title, "Aviso al Operador");
    w.txtPassword->setText(Servidor::kClave);
    w.cmdConnect_Click();
    EXPECT_TRUE(w.windowTitle().startsWith("Conectado a 127.0.0.1 como agenda a la hora: "))
        << w.windowTitle().toStdString();
    ASSERT_NE(fila(w, "leeme.txt"), nullptr);
    EXPECT_EQ(fila(w, "leeme.txt")->text(1), "4");
    EXPECT_EQ(fila(w, "docs")->text(1), "< DIRECTORIO >");
    EXPECT_EQ(w.lv->topLevelItem(0)->text(0), "..");

    // Delete with ".." selected does nothing.
    dlg->clear();
    w.lv->setCurrentItem(w.lv->topLevelItem(0));
    w.cmdDelete_Click();
    EXPECT_TRUE(dlg->questions().isEmpty());
    // Into the folder and download its file.
    w.lv->setCurrentItem(fila(w, "docs"));
    w.lv_DblClick();
    EXPECT_EQ(w.TxtDir->text(), "/docs");
    QTemporaryDir local;
    dlg->queuePath(local.filePath("bajado.pdf"));
    w.lv->setCurrentItem(fila(w, "a.pdf"));
    w.cmdDownload_Click();
    EXPECT_EQ(servidorftp::contenido(local.filePath("bajado.pdf")), "pdf");
    EXPECT_TRUE(dlg->questions().last().prompt.startsWith("Bajada completada en "));
    // Rename, then delete after confirming.
    w.lv->setCurrentItem(fila(w, "a.pdf"));
    dlg->queueText(QString("  b.pdf "));
    w.cmdRename_Click();
    EXPECT_TRUE(QFile::exists(srv.raiz() + "/docs/b.pdf"));
    w.lv->setCurrentItem(fila(w, "b.pdf"));
    dlg->queueAnswer(base::vb::Yes);
    w.cmdDelete_Click();
    EXPECT_FALSE(QFile::exists(srv.raiz() + "/docs/b.pdf"));
    EXPECT_EQ(dlg->questions().last().prompt, "El Archivo b.pdf fue eliminado correctamente.");
    // Enter in the folder box with a folder that does not exist leaves the list as it was.
    const int filas = w.lv->topLevelItemCount();
    w.TxtDir->setText("/no-existe");
    w.TxtDir_Enter();
    EXPECT_EQ(w.lv->topLevelItemCount(), filas);

    w.resize(700, 560);
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QDir(QStringLiteral(AGENDA_BINARY_DIR)).filePath("captura_frmmainftp.png"));

    w.cmdDisconnect_Click();
    EXPECT_EQ(w.windowTitle(), "No Conectado");
    EXPECT_EQ(w.lv->topLevelItemCount(), 0);

    // The password never went back to the settings; the secret store keeps it.
    QSettings reg(QSettings::NativeFormat, QSettings::UserScope, "agenda", "REDERCliente");
    reg.beginGroup("Settings");
    EXPECT_FALSE(reg.contains("Password"));
    EXPECT_EQ(reg.value("Server").toString(), "127.0.0.1");
    EXPECT_EQ(net::LeeSecreto(mensajeria::frmMainFTP::ClaveSecreto()).value_or(""), Servidor::kClave);
    // The next opening reads it back.
    mensajeria::frmMainFTP otra;
    EXPECT_EQ(otra.txtPassword->text(), Servidor::kClave);
    EXPECT_EQ(otra.txtUser->text(), Servidor::kUsuario);
}

} // namespace
