// The FTP batch transfer and the document upload against a local FTP server.
#include "MensajeriaFtpFixture.h"
#include "base/Clock.h"
#include "messaging/SubidaWeb.h"
#include "messaging/TransferenciaFtp.h"

#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

using mensajeria::EjecutarTransferenciaFTP;
using mensajeria::HistorialNotificacionFtp;

namespace {

using servidorftp::contenido;
using servidorftp::escribe;

TEST(ParametrosFtp, LosParesSeLeenPorClaveYUnaClaveDentroDeUnValorNoCuenta) {
    QString error;
    const auto t = mensajeria::LeeParametrosFtp(
        "DOWNLOAD=NO;PUERTO= ;SERVER=ftp.x.com.ar;USUARIO=u;PASSWORD=xPUERTO=99ARCHIVO=z;ARCHIVO=ComandosI.txt;"
        "DIRWEB=DOC_ONLINE/1/;DIRDESTINO=/tmp/a/;",
        &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(t.Password, "xPUERTO=99ARCHIVO=z");
    EXPECT_EQ(t.Puerto, " ");
    EXPECT_EQ(t.Archivo, "ComandosI.txt");
    EXPECT_EQ(t.DirWeb, "DOC_ONLINE/1/");
    EXPECT_EQ(t.Servidor, "ftp.x.com.ar");
    // Keys in any case; the last pair without its ";" is reported.
    const auto u = mensajeria::LeeParametrosFtp("download=si;archivo=todos", &error);
    EXPECT_EQ(u.Download, "si");
    EXPECT_EQ(u.Archivo, "todos");
    EXPECT_FALSE(error.isEmpty());
}

class Transferencia : public testsupport::MensajeriaFtpFixture {
protected:
    void SetUp() override {
        MensajeriaFtpFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos());
        HistorialNotificacionFtp().clear();
    }
    QString parametros(const QString& download, const QString& archivo, const QString& dirWeb, const QString& destino,
                       int puerto = 0) {
        return QStringLiteral(
                   "DOWNLOAD=%1;PUERTO=%2;SERVER=127.0.0.1;USUARIO=%3;PASSWORD=%4;ARCHIVO=%5;DIRWEB=%6;DIRDESTINO=%7;")
            .arg(download, QString::number(puerto ? puerto : srv->puerto()), servidorftp::Servidor::kUsuario,
                 servidorftp::Servidor::kClave, archivo, dirWeb, destino);
    }
    QTemporaryDir local;
};

TEST_F(Transferencia, UnArchivoDeComandosSubeSusArchivosYNumeraLasLineas) {
    const QString dest = local.path() + "/";
    escribe(dest + "uno.pdf", "uno");
    escribe(dest + "tres.bmp", QByteArray(70000, '\x03'));
    escribe(dest + "ComandosI.txt", "uno.pdf\r\n\r\ntres.bmp\r\n");
    bool falla = false;
    QString carpeta = dest;
    EjecutarTransferenciaFTP(parametros("NO", "ComandosI.txt", "DOC_ONLINE/C1/202403", dest), falla, carpeta);
    EXPECT_FALSE(falla);
    const QDir remoto(srv->raiz() + "/DOC_ONLINE/C1/202403");
    EXPECT_EQ(contenido(remoto.filePath("uno.pdf")), "uno");
    EXPECT_EQ(contenido(remoto.filePath("tres.bmp")), QByteArray(70000, '\x03'));
    EXPECT_EQ(HistorialNotificacionFtp(), QStringList({"||FTP Subiendo|||Subiendo 1 de 3|Subiendo uno.pdf",
                                                       "||FTP Subiendo|||Subiendo 3 de 3|Subiendo tres.bmp"}));

    // A line that leaves the local folder is not read; a missing file fails after its retry.
    HistorialNotificacionFtp().clear();
    escribe(dest + "ComandosI.txt", "../fuera.txt\r\nfalta.pdf\r\n");
    EjecutarTransferenciaFTP(parametros("NO", "ComandosI.txt", "DOC_ONLINE/C1/202403", dest), falla, carpeta);
    EXPECT_TRUE(falla);
    EXPECT_TRUE(HistorialNotificacionFtp().contains("||FTP Subiendo|||Subiendo 2 de 2|** REINTENTANDO  falta.pdf"));
}

TEST_F(Transferencia, SubidaYBajadaDeTodaUnaCarpetaSinSalirDeLaCarpetaLocal) {
    const QString origen = local.path() + "/origen/";
    escribe(origen + "a.txt", "A");
    escribe(origen + ".oculto", "H");
    bool falla = true;
    QString carpeta;
    EjecutarTransferenciaFTP(parametros("NO", "TODOS", "/arriba", origen), falla, carpeta);
    EXPECT_FALSE(falla);
    EXPECT_EQ(carpeta, base::dataDir() + "/"); // an empty command folder is the data folder
    EXPECT_EQ(contenido(srv->raiz() + "/arriba/.oculto"), "H");
    QDir(srv->raiz() + "/arriba").mkdir("sub");

    // Download all into a folder that does not exist yet: created private; folders are skipped.
    const QString destino = local.path() + "/nueva/";
    EjecutarTransferenciaFTP(parametros("Si", "todos", "arriba", destino), falla, carpeta);
    EXPECT_FALSE(falla);
    EXPECT_EQ(contenido(destino + "a.txt"), "A");
    EXPECT_FALSE(QFileInfo::exists(destino + "sub"));
    EXPECT_EQ(QFileInfo(destino).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);

    // A remote name that would climb out of the folder is not written; the flag tells.
    servidorftp::escribe(srv->raiz() + "/arriba/x..y", "?");
    EjecutarTransferenciaFTP(parametros("SI", "TODOS", "arriba", destino), falla, carpeta);
    EXPECT_TRUE(falla);
    EXPECT_FALSE(QFileInfo::exists(destino + "x..y"));

    // Never into the program folder.
    EjecutarTransferenciaFTP(parametros("SI", "TODOS", "arriba", base::programDir() + "/"), falla, carpeta);
    EXPECT_TRUE(falla);
    EXPECT_FALSE(QFileInfo::exists(base::programDir() + "/a.txt"));
}

TEST_F(Transferencia, LaBanderaSigueAlResultadoDeCadaTrabajo) {
    const QString dest = local.path() + "/";
    escribe(dest + "x.txt", "X");
    bool falla = true;
    QString carpeta = dest;
    EjecutarTransferenciaFTP(parametros("NO", "x.txt", "", dest), falla, carpeta);
    EXPECT_FALSE(falla);
    EXPECT_TRUE(QFileInfo::exists(srv->raiz() + "/x.txt"));
    EjecutarTransferenciaFTP(parametros("BORRAR", "x.txt", "", dest), falla, carpeta);
    EXPECT_FALSE(falla);
    EXPECT_FALSE(QFileInfo::exists(srv->raiz() + "/x.txt"));
    EjecutarTransferenciaFTP(parametros("BORRAR", "x.txt", "", dest), falla, carpeta);
    EXPECT_TRUE(falla);
    // Unreachable server: the job ends cleanly with the flag up.
    EjecutarTransferenciaFTP(parametros("NO", "x.txt", "", dest, servidorftp::puertoCerrado()), falla, carpeta);
    EXPECT_TRUE(falla);
    // A parameter text whose last pair lacks its ";": the "Atencion" question; Abort ends the job.
    dlg->queueAnswer(base::vb::Abort);
    EjecutarTransferenciaFTP(parametros("NO", "x.txt", "", dest).chopped(1), falla, carpeta);
    EXPECT_TRUE(falla);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].title, "Atencion");
    // A command file that is not there: the same question, with the file's path.
    dlg->clear();
    QTemporaryDir vacia;
    QString sinComandos = vacia.path() + "/";
    EjecutarTransferenciaFTP(parametros("NO", "ComandosI.txt", "", dest), falla, sinComandos);
    EXPECT_TRUE(falla);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_TRUE(dlg->questions()[0].prompt.contains("Archivo:" + sinComandos + "ComandosI.txt"));
    // A blank text opens the browser window and runs no job.
    falla = false;
    EjecutarTransferenciaFTP(QStringLiteral("  "), falla, carpeta);
    EXPECT_TRUE(falla);
    ASSERT_NE(mensajeria::NavegadorFtpAbierto(), nullptr);
    EXPECT_TRUE(mensajeria::NavegadorFtpAbierto()->isVisible());
    mensajeria::NavegadorFtpAbierto()->close();
}

class Subida : public testsupport::MensajeriaFtpFixture {};

TEST_F(Subida, UnDocumentoSubidoDaSuLinkPublicoConNombreUnico) {
    ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos(servidorftp::Tls::Ofrecido));
    base::Clock::setServerNow(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)));
    QTemporaryDir d;
    const QString pdf = d.filePath("Presupuesto 12.pdf");
    escribe(pdf, "%PDF-1.4 prueba");
    QString nombre, ext = ".pdf";
    bool mantener = false;
    const auto r = mensajeria::uploadAdjuntoWeb(pdf, nombre, ext, mantener, false, false);
    ASSERT_TRUE(r.ok) << r.mensaje.toStdString();
    EXPECT_EQ(nombre, "DOCUMENTO_TMP");
    EXPECT_EQ(ext, "pdf");
    EXPECT_TRUE(QRegularExpression("^DOCUMENTO_TMP_20240305090703_[0-9a-f]{16}\\.pdf$").match(r.nombreSubido).hasMatch())
        << r.nombreSubido.toStdString();
    EXPECT_EQ(r.link, "https://docs.example.com.ar/Clientes/C0042/202403/" + r.nombreSubido);
    EXPECT_EQ(contenido(srv->raiz() + "/DOC_ONLINE/C0042/202403/" + r.nombreSubido), "%PDF-1.4 prueba");
    // Two uploads of the same second get different names.
    QString n2, e2 = "pdf";
    bool m2 = false;
    const auto r2 = mensajeria::uploadAdjuntoWeb(pdf, n2, e2, m2, false, false);
    ASSERT_TRUE(r2.ok);
    EXPECT_NE(r2.nombreSubido, r.nombreSubido);

    // A contract keeps its name and goes to its folder.
    QString n3 = "CONTRATO_7", e3 = "pdf";
    bool m3 = false;
    const auto r3 = mensajeria::uploadAdjuntoWeb(pdf, n3, e3, m3, true, true);
    ASSERT_TRUE(r3.ok);
    EXPECT_TRUE(m3);
    EXPECT_EQ(r3.link, "https://docs.example.com.ar/Clientes/C0042/CONTRATOS/CONTRATO_7.pdf");
    EXPECT_TRUE(QFileInfo::exists(srv->raiz() + "/DOC_ONLINE/C0042/CONTRATOS/CONTRATO_7.pdf"));
    EXPECT_TRUE(dlg->questions().isEmpty());
}

// The account code is the customer's folder on the server and in the link: a code that is no plain
// name is refused by name, and nothing is uploaded anywhere.
TEST_F(Subida, UnCodigoQueNoEsUnNombreSimpleSeRechaza) {
    ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos(servidorftp::Tls::Ofrecido));
    QTemporaryDir d;
    const QString pdf = d.filePath("a.pdf");
    escribe(pdf, "%PDF-1.4 prueba");
    for (const char* codigo : {"../C0099", "C00/99", "..", "C0099\\..\\x"}) {
        SCOPED_TRACE(codigo);
        ASSERT_TRUE(ModGlobal::GrabaCfgQZ("FTP_CODIGOCTA", QString::fromLatin1(codigo)));
        dlg->clear();
        QString nombre = "A", ext = "pdf";
        bool mantener = false;
        const auto r = mensajeria::uploadAdjuntoWeb(pdf, nombre, ext, mantener, false, false);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.intentado);
        EXPECT_TRUE(r.link.isEmpty());
        ASSERT_EQ(dlg->questions().size(), 1);
        EXPECT_EQ(dlg->questions()[0].prompt,
                  "El código de cliente configurado no es válido como carpeta: " + QString::fromLatin1(codigo));
    }
    QDirIterator todo(QFileInfo(srv->raiz()).absolutePath(), QDir::Files, QDirIterator::Subdirectories);
    while (todo.hasNext()) {
        const QString f = todo.next();
        EXPECT_FALSE(f.endsWith(QLatin1String(".pdf"))) << f.toStdString();
    }
}

TEST_F(Subida, SinCodigoSinServidorOConElServidorCaidoNoHayLink) {
    QTemporaryDir d;
    const QString pdf = d.filePath("a.pdf");
    escribe(pdf, "x");
    QString nombre = "A", ext = "pdf";
    bool mantener = false;
    // No document server configured: the operator is told; nothing is tried.
    auto r0 = mensajeria::uploadAdjuntoWeb(pdf, nombre, ext, mantener, false, false);
    EXPECT_FALSE(r0.intentado);
    EXPECT_TRUE(r0.mensaje.isEmpty()); // nothing stands in for a link
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt,
              "No está configurado el servidor de documentos, comuniquelo a su proveedor de sistemas.");
    dlg->clear();
    // No account code: the same.
    ASSERT_TRUE(ModGlobal::GrabaCfgQZ("FTP_CODIGOCTA", " "));
    auto r = mensajeria::uploadAdjuntoWeb(pdf, nombre, ext, mantener, false, false);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.intentado);
    ASSERT_EQ(dlg->questions().size(), 1);
    EXPECT_EQ(dlg->questions()[0].prompt, "Debe configurar el codigo de cliente!\r\nComuniquese con Zorvi Net Plus.");
    // A server that does not answer: the error line, no link, silent when asked to.
    ASSERT_NO_FATAL_FAILURE(ServidorDeDocumentos());
    auto s = mensajeria::LeeServidorDocumentos();
    s.Puerto = servidorftp::puertoCerrado();
    ASSERT_TRUE(mensajeria::GrabaServidorDocumentos(s));
    dlg->clear();
    r = mensajeria::uploadAdjuntoWeb(pdf, nombre, ext, mantener, false, false, true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.intentado);
    EXPECT_TRUE(r.link.isEmpty());
    EXPECT_EQ(r.mensaje, "** Error al subir el archivo " + r.nombreSubido);
    EXPECT_TRUE(dlg->questions().isEmpty());
    // The password is kept out of the settings file.
    QSettings a(QSettings::NativeFormat, QSettings::UserScope, "agenda", "agenda");
    EXPECT_FALSE(a.contains("ServidorDocumentos/Password"));
    EXPECT_EQ(s.Password, servidorftp::Servidor::kClave);
}

} // namespace
