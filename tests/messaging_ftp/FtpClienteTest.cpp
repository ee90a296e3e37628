// The FTP client against a real local server (pyftpdlib), plain and with explicit TLS.
#include "ServidorFtp.h"
#include "platform/net/AlmacenSecretos.h"
#include "platform/net/FtpCliente.h"
#include "base/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using servidorftp::Servidor;
using servidorftp::Tls;

namespace {

using servidorftp::contenido;
using servidorftp::escribe;

// The content differs from run to run, so the tests compare against the returned array and not
// against fixed bytes. A size of 0 gives an empty array.
QByteArray bytesAlAzar(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    auto* g = QRandomGenerator::global();
    for (qsizetype i = 0; i < n; ++i) b[i] = char(g->bounded(256));
    // Line ends of both kinds, so that a text-mode transfer would show.
    if (n > 8) b.replace(0, 4, "\r\n\n\r");
    return b;
}

// Each TEST_P below runs once per TLS mode and starts with an open, logged-in session in passive,
// binary mode. A test that needs another mode or no connection belongs in the FtpConexion group,
// which builds its own client.
class FtpCliente : public ::testing::TestWithParam<Tls> {
protected:
    void SetUp() override {
        srv = std::make_unique<Servidor>(GetParam());
        ASSERT_TRUE(srv->listo()) << srv->error().toStdString();
        // The CA file and the TLS demand have to be set before OpenConnection, where the session
        // is secured. RequiereTls is true for Ofrecido as well as Requerido, so a silent fall back
        // to plain FTP would fail here.
        ftp.ArchivoCA = Servidor::archivoCA();
        ftp.RequiereTls = GetParam() != Tls::No;
        ftp.SetModePassive();
        ftp.SetTransferBinary();
        ASSERT_TRUE(ftp.OpenConnection("127.0.0.1", Servidor::kUsuario, Servidor::kClave, srv->puerto()))
            << ftp.GetLastErrorMessage().toStdString();
    }
    // Declared before ftp, so it is destroyed after it: the client goes away while its server
    // still exists.
    std::unique_ptr<Servidor> srv;
    net::cFTP ftp;
    QTemporaryDir local;
};

TEST_P(FtpCliente, SubeYBajaUnArchivoBinarioConProgresoHastaElFinal) {
    // A size that is no multiple of the blocks and one that is.
    for (const qsizetype tam : {qsizetype(300001), qsizetype(255 * 1024), qsizetype(0)}) {
        // Names the size in a failure message, since the three rounds share the same assertions.
        SCOPED_TRACE(tam);
        const QByteArray datos = bytesAlAzar(tam);
        QString origen = QDir(local.path()).filePath("origen.bin");
        escribe(origen, datos);
        QList<QPair<qint64, qint64>> avisos;
        // The lambda writes to a list that lives for one round, while ftp lives for the whole
        // test. The connection is therefore cut at the end of the round, or the next transfer
        // would write to a destroyed list.
        auto c = QObject::connect(&ftp, &net::cFTP::FileTransferProgress, [&](qint64 a, qint64 b) {
            avisos.append({a, b});
        });
        QStringList textos;
        auto c2 = QObject::connect(&ftp, &net::cFTP::ProgresoTexto, [&](const QString& t) { textos << t; });
        ftp.OcultarMsg = true;
        QString remoto = "  datos.bin ";
        ASSERT_TRUE(ftp.FTPUploadFile(origen, remoto)) << ftp.GetLastErrorMessage().toStdString();
        EXPECT_EQ(remoto, "datos.bin"); // trimmed in the caller's variable
        EXPECT_EQ(contenido(QDir(srv->raiz()).filePath("datos.bin")), datos);
        ASSERT_FALSE(avisos.isEmpty());
        // The last notice must report the full size as both done and total: (300001, 300001) in
        // the first round and (0, 0) for the empty file.
        EXPECT_EQ(avisos.last(), qMakePair(qint64(tam), qint64(tam)));
        // Progress may repeat a value but must not go back.
        for (int i = 1; i < avisos.size(); ++i) EXPECT_LE(avisos[i - 1].first, avisos[i].first);
        EXPECT_EQ(ftp.GetFTPFileSize("datos.bin"), tam);
        ASSERT_FALSE(textos.isEmpty());
        EXPECT_EQ(textos.last(), net::cFTP::MuestraMB(tam, tam));
        // Cut before the download, so textos holds upload texts alone.
        QObject::disconnect(c2);

        // Emptied so that first() below is the first notice of the download, not of the upload.
        avisos.clear();
        QString destino = QDir(local.path()).filePath("vuelta.bin");
        if (tam == 0) {
            // An empty remote file is not downloaded.
            EXPECT_FALSE(ftp.FTPDownloadFile(destino, remoto));
        } else {
            ASSERT_TRUE(ftp.FTPDownloadFile(destino, remoto)) << ftp.GetLastErrorMessage().toStdString();
            EXPECT_EQ(contenido(destino), datos);
            EXPECT_EQ(avisos.first(), qMakePair(qint64(0), qint64(tam)));
            EXPECT_EQ(avisos.last(), qMakePair(qint64(tam), qint64(tam)));
        }
        QObject::disconnect(c);
    }
}

TEST_P(FtpCliente, CreaUnArbolDeCarpetasYLoRecorre) {
    // The doubled and the trailing slash must not produce folders without a name: the result is
    // /uno/dos, and the client is left standing in the deepest folder.
    ftp.FtpCreaArbolDirectorios("uno//dos/");
    EXPECT_TRUE(QFileInfo(QDir(srv->raiz()).filePath("uno/dos")).isDir());
    EXPECT_EQ(ftp.GetFTPDirectory(), "/uno/dos");
    ASSERT_TRUE(ftp.SetFTPDirectory("/"));
    ftp.FtpCreaArbolDirectorios("uno/dos"); // both exist: walks into them
    EXPECT_EQ(ftp.GetFTPDirectory(), "/uno/dos");
    EXPECT_TRUE(ftp.SetFTPDirectory(".."));
    EXPECT_EQ(ftp.GetFTPDirectory(), "/uno");
    // A folder that does not exist leaves the current one.
    EXPECT_FALSE(ftp.SetFTPDirectory("no-existe"));
    EXPECT_EQ(ftp.GetFTPDirectory(), "/uno");
    EXPECT_FALSE(ftp.GetLastErrorMessage().isEmpty());
}

TEST_P(FtpCliente, ListaRenombraYBorra) {
    escribe(QDir(srv->raiz()).filePath("a.txt"), "hola");
    escribe(QDir(srv->raiz()).filePath("con blanco.pdf"), "12345");
    QDir(srv->raiz()).mkdir("carpeta");
    QDir(srv->raiz()).mkdir("vacia");

    const net::cDirList* l = ftp.GetDirectoryListing("*.*");
    ASSERT_NE(l, nullptr) << ftp.GetLastErrorMessage().toStdString();
    // The two files and two folders made above; entries for the folder itself or its parent would
    // raise the count.
    EXPECT_EQ(l->Count(), 4);
    // Stored as "con blanco.pdf", so this lookup proves that case is ignored and that the blank in
    // the name survives parsing.
    ASSERT_NE(l->Item("CON BLANCO.PDF"), nullptr);
    EXPECT_EQ(l->Item("con blanco.pdf")->FileSize, 5);
    EXPECT_FALSE(l->Item("con blanco.pdf")->Directory);
    EXPECT_TRUE(l->Item("carpeta")->Directory);
    EXPECT_TRUE(l->Item("a.txt")->LastWriteTime.isValid());
    ASSERT_NE(ftp.GetDirectoryListing("*.pdf"), nullptr);
    // The new listing replaces the former four entries instead of adding to them.
    EXPECT_EQ(ftp.Directory().Count(), 1);

    // An empty folder lists nothing and is no failure.
    ASSERT_TRUE(ftp.SetFTPDirectory("vacia"));
    // A null result alone does not mean failure; the empty error text is what tells an empty
    // folder from a failed listing.
    EXPECT_EQ(ftp.GetDirectoryListing("*.*"), nullptr);
    EXPECT_TRUE(ftp.GetLastErrorMessage().isEmpty());
    EXPECT_EQ(ftp.Directory().Count(), 0);
    // Back to the root, because the names used below are relative to the current folder.
    ASSERT_TRUE(ftp.SetFTPDirectory("/"));

    EXPECT_TRUE(ftp.RenameFTPFile("a.txt", "b.txt"));
    EXPECT_TRUE(QFile::exists(QDir(srv->raiz()).filePath("b.txt")));
    EXPECT_TRUE(ftp.DeleteFTPFile("b.txt"));
    EXPECT_FALSE(QFile::exists(QDir(srv->raiz()).filePath("b.txt")));
    EXPECT_TRUE(ftp.RemoveFTPDirectory("vacia"));
    // A refused command leaves the server's reply as the error text.
    EXPECT_FALSE(ftp.DeleteFTPFile("no-existe.txt"));
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("550")) << ftp.GetLastErrorMessage().toStdString();
    // A name with a line break would carry a second command: refused before it reaches the server.
    EXPECT_FALSE(ftp.CreateFTPDirectory("x\r\nDELE con blanco.pdf"));
    EXPECT_TRUE(QFile::exists(QDir(srv->raiz()).filePath("con blanco.pdf")));
}

TEST_P(FtpCliente, ElTamanoDeUnArchivoQueFaltaEsMenosUno) {
    // A missing file gives -1 and no error text, which keeps it apart from a size of 0 and from
    // the -2 of a client without connection.
    EXPECT_EQ(ftp.GetFTPFileSize("falta.bin"), -1);
    EXPECT_TRUE(ftp.GetLastErrorMessage().isEmpty());
    QString destino = QDir(local.path()).filePath("falta.bin");
    QString remoto = "falta.bin";
    EXPECT_FALSE(ftp.FTPDownloadFile(destino, remoto));
    // The failed download must not leave an empty local file behind.
    EXPECT_FALSE(QFile::exists(destino));
}

// The lambda supplies the last part of the test name, so a failure reads for example
// SinYConTls/FtpCliente.ListaRenombraYBorra/TlsOfrecido. GoogleTest requires these names to be
// unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(SinYConTls, FtpCliente, ::testing::Values(Tls::No, Tls::Ofrecido, Tls::Requerido),
                         [](const auto& i) {
                             return i.param == Tls::No ? "Plano" : i.param == Tls::Ofrecido ? "TlsOfrecido" : "TlsRequerido";
                         });

TEST(FtpConexion, ModoActivoYTextoAscii) {
    Servidor srv;
    ASSERT_TRUE(srv.listo()) << srv.error().toStdString();
    QTemporaryDir local;
    net::cFTP ftp; // as created: active connections, ASCII transfers
    EXPECT_FALSE(ftp.ModoPasivo());
    EXPECT_TRUE(ftp.TransferenciaAscii());
    // Here the port is passed as text, while the fixture passes a number; both forms must work.
    ASSERT_TRUE(ftp.OpenConnection("127.0.0.1", Servidor::kUsuario, Servidor::kClave, QString::number(srv.puerto())));
    const QString origen = QDir(local.path()).filePath("nota.txt");
    escribe(origen, "linea 1\r\nlinea 2\r\n");
    ASSERT_TRUE(ftp.SimpleFTPPutFile(origen, "nota.txt")) << ftp.GetLastErrorMessage().toStdString();
    const QString vuelta = QDir(local.path()).filePath("vuelta.txt");
    ASSERT_TRUE(ftp.SimpleFTPGetFile(vuelta, "nota.txt")) << ftp.GetLastErrorMessage().toStdString();
    // An ASCII transfer may convert line ends, so they are brought to one form before the
    // comparison; the test checks the text, not the exact bytes.
    EXPECT_EQ(contenido(vuelta).replace("\r\n", "\n"), "linea 1\nlinea 2\n");
    ASSERT_NE(ftp.GetDirectoryListing("*.txt"), nullptr);
    EXPECT_EQ(ftp.Directory().Count(), 1);
}

TEST(FtpConexion, ElContadorDeMegabytesUsaLasMarcasRegionales) {
    // One megabyte is 1048576 bytes, so 1572864 gives 1,50 and 10485760 gives 10,00. The comma
    // marks decimals and the point thousands; below one, no leading zero is written.
    EXPECT_EQ(net::cFTP::MuestraMB(1572864, 10485760), "1,50 de 10,00 MB");
    EXPECT_EQ(net::cFTP::MuestraMB(0, 5368709120LL), ",00 de 5.120,00 MB"); // beyond 32 bits
}

TEST(FtpConexion, UnServidorInalcanzableFallaLimpioYPronto) {
    net::cFTP ftp;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(ftp.OpenConnection("127.0.0.1", "u", "p", servidorftp::puertoCerrado()));
    // A refused local connection must come back quickly rather than wait for a timeout.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("InternetConnect error code: 7"))
        << ftp.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(ftp.Conectado());
    QString a = "x", b = "y";
    EXPECT_FALSE(ftp.FTPUploadFile(a, b));
    // Without a connection the size is -2, not the -1 of a missing file.
    EXPECT_EQ(ftp.GetFTPFileSize("x"), -2);
    // Nothing that could change the address is taken as a host name or port.
    EXPECT_FALSE(ftp.OpenConnection("127.0.0.1/x@otro", "u", "p", 21));
    // TCP ports end at 65535, so 70000 is out of range.
    EXPECT_FALSE(ftp.OpenConnection("127.0.0.1", "u", "p", "70000"));
}

TEST(FtpConexion, ClaveErroneaYCertificadoNoConfiableSeRechazan) {
    Servidor plano;
    ASSERT_TRUE(plano.listo()) << plano.error().toStdString();
    net::cFTP ftp;
    EXPECT_FALSE(ftp.OpenConnection("127.0.0.1", Servidor::kUsuario, "otra", plano.puerto()));
    EXPECT_TRUE(ftp.GetLastErrorMessage().startsWith("530")) << ftp.GetLastErrorMessage().toStdString();
    // The error text is shown to people, so it must not repeat the password that was tried.
    EXPECT_FALSE(ftp.GetLastErrorMessage().contains("otra"));
    // TLS required by the installation: a server without it is refused.
    ftp.RequiereTls = true;
    EXPECT_FALSE(ftp.OpenConnection("127.0.0.1", Servidor::kUsuario, Servidor::kClave, plano.puerto()));
    EXPECT_TRUE(ftp.GetLastErrorMessage().endsWith("El servidor no ofrece una conexión segura (TLS)"))
        << ftp.GetLastErrorMessage().toStdString();

    Servidor seguro(Tls::Ofrecido);
    ASSERT_TRUE(seguro.listo()) << seguro.error().toStdString();
    net::cFTP otro; // trusts the system's store only: the throwaway certificate is not in it
    EXPECT_FALSE(otro.OpenConnection("127.0.0.1", Servidor::kUsuario, Servidor::kClave, seguro.puerto()));
    // The same object connects after its failed attempt, so the CA file is taken into account at
    // the next OpenConnection. RequiereTls was left alone: an untrusted certificate is refused
    // even when TLS is not demanded.
    otro.ArchivoCA = Servidor::archivoCA();
    EXPECT_TRUE(otro.OpenConnection("127.0.0.1", Servidor::kUsuario, Servidor::kClave, seguro.puerto()))
        << otro.GetLastErrorMessage().toStdString();
}

TEST(AlmacenSecretos, GuardaLeeYBorraEnUnArchivoPrivado) {
    qputenv("AGENDA_SECRETOS", "archivo");
    QTemporaryDir datos;
    // Must come before the first secret call, because secretos.json is looked for in this folder.
    base::setDataDirForTests(datos.path());
    EXPECT_FALSE(net::LeeSecreto("ftp/prueba").has_value());
    // The non-ASCII letters, the semicolon and the equals sign must survive the round trip.
    ASSERT_TRUE(net::GuardaSecreto("ftp/prueba", "ñandú;PUERTO=1"));
    EXPECT_EQ(net::LeeSecreto("ftp/prueba").value_or(""), "ñandú;PUERTO=1");
    const QFileInfo archivo(QDir(base::dataDir()).filePath("secretos.json"));
    ASSERT_TRUE(archivo.exists());
    EXPECT_EQ(archivo.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // The value must not be readable as plain text in the file.
    EXPECT_FALSE(contenido(archivo.filePath()).contains("PUERTO"));
    net::BorraSecreto("ftp/prueba");
    EXPECT_FALSE(net::LeeSecreto("ftp/prueba").has_value());
    base::setDataDirForTests(QString());
}

} // namespace
