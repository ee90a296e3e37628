/*
 * Sets up and undoes the program-wide state that tests of the sending window share. SetUp opens a
 * new set of databases first, because the configuration is loaded from them, and then points the
 * hooks of Envio at the test object. TearDown clears the hooks again, and the helpers write
 * settings or an account and read the mail log back.
 */
#include "MensajeriaFixture.h"

#include "data/ModConfiguracion.h"
#include "messaging/EnlacePresupuesto.h"

#include <QDir>
#include <QFile>

namespace mensajeriatest {

void MensajeriaFixture::SetUp() {
    BaseEmpresaFixture::SetUp();
    dbs = std::make_unique<schema::TestDatabases>();
    ASSERT_NO_FATAL_FAILURE(testsupport::abreBaseEmpresa(*dbs, QStringLiteral("ADMIN")));
    data::CargaConfiguracion();
    mensajeria::Envio::setAvisoTemporal(
        [this](const QString& m, const QString& t, int) { avisos << t + QLatin1Char('|') + m; });
    mensajeria::Envio::setNombrePrograma(QStringLiteral("agenda"));
    mensajeria::gEnvioAutomatico() = 0;
    mensajeria::gDestinatarios() = QStringList{QString()};
}

void MensajeriaFixture::TearDown() {
    // The callback from SetUp captures this, so it must go before the fixture object does. The
    // SMTP and link hooks are cleared for tests that set their own.
    mensajeria::Envio::setAvisoTemporal(nullptr);
    mensajeria::Envio::setEnviaSmtp(nullptr);
    mensajeria::Envio::setNombrePrograma(QString());
    mensajeria::setObtenerLink(nullptr);
    BaseEmpresaFixture::TearDown();
}

void MensajeriaFixture::cuentaLocal(int puerto, const QString& archivoCA, const QString& clave) {
    sqlite("UPDATE TA_USUARIOS SET EMAIL_SERVER = 'Otro', EMAIL_USUARIO = 'usuario@prueba.com.ar', "
           "EMAIL_PASSWORD = ?, EMAIL_SERVEROTRO = '127.0.0.1', EMAIL_DE = 'ventas@prueba.com.ar' WHERE NOMBRE = 'ADMIN'",
           {clave});
    cfg("email_puerto", QString::number(puerto));
    cfg("email_archivoCA", archivoCA);
    cfg("email_timeout", "20");
}

void MensajeriaFixture::cfg(const QString& clave, const QString& valor) {
    // An empty value is stored as one blank. A failed assertion leaves this helper, not the
    // calling test.
    ASSERT_TRUE(ModGlobal::GrabaDfg(clave, valor.isEmpty() ? QStringLiteral(" ") : valor));
}

QList<QVariantMap> MensajeriaFixture::registro() {
    QList<QVariantMap> r;
    auto rs = db().AbreRecordset(QStringLiteral("SELECT * FROM V_MA_EMAILMOV ORDER BY ID"));
    // A null recordset gives an empty list.
    while (rs && !rs->Eof()) {
        QVariantMap m;
        for (const char* c : {"De", "Para", "Asunto", "Mensaje", "Adjunto", "CodigoActivador", "Usuario", "TC",
                              "IdComprobante", "Status", "Cuenta", "CuentaEmail", "Tipo", "FechaHora"})
            m[QString::fromLatin1(c)] = (*rs)(QString::fromLatin1(c));
        r << m;
        rs->MoveNext();
    }
    return r;
}

QString escribeArchivo(const QString& carpeta, const QString& nombre, const QByteArray& datos) {
    const QString ruta = QDir(carpeta).filePath(nombre);
    QFile f(ruta);
    // If the file can't be opened, the path is still returned.
    if (f.open(QIODevice::WriteOnly)) f.write(datos);
    return ruta;
}

} // namespace mensajeriatest
