/*
 * Builds the surroundings for tests that send documents through FTP. SetUp redirects settings and
 * secrets before it opens the databases and loads the configuration, then installs the document
 * sending and a recorder for what the desktop is asked to open. The server is not started there: a
 * test calls ServidorDeDocumentos when it needs one, which also saves its address and account as
 * the installation's settings.
 */
#pragma once
// The company and statistics databases, a private settings store, the file secret store and a
// local FTP server configured as the installation's document server.
#include "ServidorFtp.h"
#include "data/DB_Dll.h"
#include "data/ModConfiguracion.h"
#include "messaging/Envio.h"
#include "messaging/PreparacionPresupuesto.h"
#include "messaging/ServidorDocumentos.h"
#include "platform/inhouse/EstacionTrabajo.h"
#include "data/Configuracion.h"
#include "support/BaseEmpresa.h"

#include <QSettings>
#include <QUrl>

namespace testsupport {

class MensajeriaFtpFixture : public BaseEmpresaFixture {
protected:
    void SetUp() override {
        BaseEmpresaFixture::SetUp();
        qputenv("AGENDA_SECRETOS", "archivo");
        // Affects QSettings objects created from here on, so it has to precede code that reads or
        // writes settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ajustes.path());
        dbs = std::make_unique<schema::TestDatabases>();
        ASSERT_NO_FATAL_FAILURE(abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
        auto& e = data::gBaseEstadisticas();
        e.gServidor = QStringLiteral("sqlite");
        e.gDBName = dbs->statisticsDatabase();
        e.gUsuario = e.gDBName;
        e.gUserPassWord = e.gDBName;
        e.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
        ASSERT_TRUE(e.gOpenFlag);
        data::CargaConfiguracion();
        mensajeria::gEnvioAutomatico() = 0;
        mensajeria::gDestinatarios() = QStringList{QString()};
        mensajeria::Envio::setNombrePrograma(QStringLiteral("agenda"));
        mensajeria::InstalaEnvioDocumentos();
        // The lambda reads abrir at the time of the call, so a test can set it to false midway to
        // imitate a desktop that refuses to open something.
        inhouse::EstacionTrabajo::setAbridor([this](const QUrl& u) {
            abiertas << u.toString(QUrl::FullyEncoded);
            return abrir;
        });
    }
    // Starts the server and makes it the document server of the installation.
    void ServidorDeDocumentos(servidorftp::Tls tls = servidorftp::Tls::No, const QString& codigo = QStringLiteral("C0042")) {
        // A second call replaces the earlier server. A null codigo skips writing FTP_CODIGOCTA,
        // whereas an empty, non-null one is written.
        srv = std::make_unique<servidorftp::Servidor>(tls);
        ASSERT_TRUE(srv->listo()) << srv->error().toStdString();
        mensajeria::ServidorDocumentos s;
        s.Servidor = QStringLiteral("127.0.0.1");
        s.Puerto = srv->puerto();
        s.Usuario = QString::fromLatin1(servidorftp::Servidor::kUsuario);
        s.Password = QString::fromLatin1(servidorftp::Servidor::kClave);
        // With Ofrecido the server has TLS but the saved settings do not demand it.
        s.RequiereTls = tls == servidorftp::Tls::Requerido;
        s.ArchivoCA = servidorftp::Servidor::archivoCA();
        s.DireccionWeb = QStringLiteral("https://docs.example.com.ar");
        ASSERT_TRUE(mensajeria::GrabaServidorDocumentos(s));
        if (!codigo.isNull()) ASSERT_TRUE(ModGlobal::GrabaCfgQZ(QStringLiteral("FTP_CODIGOCTA"), codigo));
    }
    void TearDown() override {
        // The opener captures this and must not outlive the fixture.
        inhouse::EstacionTrabajo::setAbridor(nullptr);
        mensajeria::Envio::setNombrePrograma(QString());
        srv.reset();
        BaseEmpresaFixture::TearDown();
    }
    void cfg(const QString& clave, const QString& valor) {
        ASSERT_TRUE(ModGlobal::GrabaDfg(clave, valor.isEmpty() ? QStringLiteral(" ") : valor));
    }
    QTemporaryDir ajustes;
    QStringList abiertas; // addresses and files the desktop was asked to open
    bool abrir = true;
    // Null until ServidorDeDocumentos runs.
    std::unique_ptr<servidorftp::Servidor> srv;
};

} // namespace testsupport
