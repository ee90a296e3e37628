// The FTP browser window against a local server: connect, list, walk, transfer, rename, delete,
// and the remembered connection with the password in the secret store.
#include "ServidorFtp.h"
#include "base/Paths.h"
#include "messaging/frmMainFTP.h"
#include "platform/net/AlmacenSecretos.h"
#include "platform/net/FtpCliente.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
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
    // Connects the window to a server with the test user.
    void conecta(mensajeria::frmMainFTP& w, const Servidor& s) {
        w.mFTP->ArchivoCA = Servidor::archivoCA();
        w.txtServer->setText("127.0.0.1");
        w.txtUser->setText(Servidor::kUsuario);
        w.txtPassword->setText(Servidor::kClave);
        w.PuertoConexion = s.puerto();
        w.cmdConnect_Click();
        ASSERT_TRUE(w.windowTitle().startsWith("Conectado")) << w.windowTitle().toStdString();
    }
    // Every file below the server's folder, by relative path, with its bytes.
    static QMap<QString, QByteArray> archivos(const Servidor& s) {
        QMap<QString, QByteArray> r;
        QDirIterator it(s.raiz(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString ruta = it.next();
            r.insert(QDir(s.raiz()).relativeFilePath(ruta), servidorftp::contenido(ruta));
        }
        return r;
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

// Renaming onto a name in use asks first and, unless told to, changes nothing; a download of a file
// that is gone says so, not what an earlier command left.
TEST_F(NavegadorFtp, RenombrarSobreOtroArchivoPreguntaYUnaBajadaFallidaDiceLaSuya) {
    servidorftp::escribe(srv.raiz() + "/a.txt", "AAA");
    servidorftp::escribe(srv.raiz() + "/b.txt", "BB");
    QDir(srv.raiz()).mkdir("docs");
    mensajeria::frmMainFTP w;
    ASSERT_NO_FATAL_FAILURE(conecta(w, srv));
    const auto antes = archivos(srv);

    dlg->clear();
    w.lv->setCurrentItem(fila(w, "a.txt"));
    dlg->queueText(QString("b.txt"));
    dlg->queueAnswer(base::vb::No);
    w.cmdRename_Click();
    EXPECT_EQ(archivos(srv), antes);
    ASSERT_EQ(dlg->questions().size(), 2); // the new name, then the question
    EXPECT_TRUE(dlg->questions()[1].prompt.startsWith("Ya existe un archivo llamado b.txt"));
    EXPECT_EQ(dlg->questions()[1].flags & base::vb::DefaultButton2, base::vb::DefaultButton2);

    w.lv->setCurrentItem(fila(w, "a.txt"));
    dlg->queueText(QString("b.txt"));
    dlg->queueAnswer(base::vb::Yes);
    w.cmdRename_Click();
    EXPECT_EQ(archivos(srv), (QMap<QString, QByteArray>{{"b.txt", "AAA"}}));
    EXPECT_EQ(dlg->questions().last().prompt, "Se ha renombrado al archivo correctamente");

    // A failed command first (the folder exists), then the listed file disappears and is downloaded.
    dlg->queueText(QString("docs"));
    w.cmdCreateDir_Click();
    const QString errorCarpeta = dlg->questions().last().prompt;
    QFile::remove(srv.raiz() + "/b.txt");
    QTemporaryDir local;
    dlg->queuePath(local.filePath("b.txt"));
    w.lv->setCurrentItem(fila(w, "b.txt"));
    w.cmdDownload_Click();
    const QString error = dlg->questions().last().prompt;
    EXPECT_NE(error, errorCarpeta);
    EXPECT_TRUE(error.contains("no existe en el servidor: b.txt")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(local.filePath("b.txt")));
}

// An upload over an existing file whose link drops half-way leaves the server's copy as it was (no
// cut file, no leftover); a complete one replaces it.
TEST_F(NavegadorFtp, UnaSubidaCortadaNoDaniaLaCopiaDelServidor) {
    Servidor cortado(servidorftp::Tls::No, {"--cortar-subidas-en", "65536"});
    ASSERT_TRUE(cortado.listo()) << cortado.error().toStdString();
    servidorftp::escribe(cortado.raiz() + "/doc.pdf", "%PDF version anterior");
    QTemporaryDir local;
    const QString doc = local.filePath("doc.pdf");
    servidorftp::escribe(doc, QByteArray(512 * 1024, 'x'));
    mensajeria::frmMainFTP w;
    w.mFTP->SetTransferBinary();
    ASSERT_NO_FATAL_FAILURE(conecta(w, cortado));
    const auto antes = archivos(cortado);
    dlg->clear();
    dlg->queuePath(doc);
    w.cmdUpload_Click();
    ASSERT_EQ(dlg->questions().size(), 2); // the file, then the outcome
    EXPECT_FALSE(dlg->questions()[1].prompt.startsWith("Subida de archivos completa"));
    EXPECT_EQ(archivos(cortado), antes);

    // The same upload on a server that keeps the link: the old copy is replaced whole.
    servidorftp::escribe(srv.raiz() + "/doc.pdf", "%PDF version anterior");
    mensajeria::frmMainFTP otra;
    otra.mFTP->SetTransferBinary();
    ASSERT_NO_FATAL_FAILURE(conecta(otra, srv));
    dlg->clear();
    dlg->queuePath(doc);
    otra.cmdUpload_Click();
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_TRUE(dlg->questions()[1].prompt.startsWith("Subida de archivos completa")) << dlg->questions()[1].prompt.toStdString();
    EXPECT_EQ(archivos(srv), (QMap<QString, QByteArray>{{"doc.pdf", QByteArray(512 * 1024, 'x')}}));
}

} // namespace
