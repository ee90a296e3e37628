#pragma once
// The local HTTPS stand-in of the tax agency's services (tests/net/fake_afip.py), started by a test
// on 127.0.0.1 with a self-signed server certificate, and a client certificate and key for the
// system, all made at test time with the openssl command (no key is ever committed).
#include <QCoreApplication>
#include "support/PeerLocal.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace fakeafip {

struct Certificados {
    QString carpeta;
    QString servidorCrt, servidorKey; // the fake's TLS certificate (also the CA file the client trusts)
    QString otroCrt, otroKey; // a certificate the client does not trust
    QString clienteCrt, clienteKey; // the system's certificate and key ("Certificado.crt", "CPrivada.key")
    QString error;
    bool ok() const { return error.isEmpty(); }
};

inline bool openssl(const QStringList& args, QString& error) {
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        error = QStringLiteral("openssl %1: %2").arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

// Made once per test program.
inline const Certificados& certificados() {
    static QTemporaryDir* dir = new QTemporaryDir;
    static const Certificados c = [] {
        Certificados r;
        r.carpeta = dir->path();
        const QDir d(r.carpeta);
        r.servidorCrt = d.filePath("servidor.crt");
        r.servidorKey = d.filePath("servidor.key");
        r.otroCrt = d.filePath("otro.crt");
        r.otroKey = d.filePath("otro.key");
        r.clienteCrt = d.filePath("Certificado.crt");
        r.clienteKey = d.filePath("CPrivada.key");
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"};
        if (!openssl(QStringList{"req", "-x509"} + ec +
                         QStringList{"-nodes", "-keyout", r.servidorKey, "-out", r.servidorCrt, "-days", "2", "-subj",
                                     "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
                     r.error))
            return r;
        if (!openssl(QStringList{"req", "-x509"} + ec +
                         QStringList{"-nodes", "-keyout", r.otroKey, "-out", r.otroCrt, "-days", "2", "-subj", "/CN=otro",
                                     "-addext", "subjectAltName=IP:127.0.0.1"},
                     r.error))
            return r;
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", r.clienteKey, "-out", r.clienteCrt, "-days",
                 "2", "-subj", "/CN=agenda/serialNumber=CUIT 20123456786"},
                r.error);
        return r;
    }();
    return c;
}

class Servidor {
public:
    explicit Servidor(const QString& modo = QStringLiteral("ok"), double demora = 0) {
        const Certificados& c = certificados();
        if (!c.ok()) {
            m_error = c.error;
            return;
        }
        const QDir d(m_dir.path());
        m_log = d.filePath("pedidos.log");
        const QString fuente = QStringLiteral(AGENDA_SOURCE_DIR) + "/tests/net";
        if (!m_peer.inicia(testsupport::python(),
                           {fuente + "/fake_afip.py", "--cert", c.servidorCrt, "--key", c.servidorKey, "--fixtures",
                            fuente + "/fixtures", "--mode", modo, "--delay", QString::number(demora), "--log", m_log}))
            m_error = QStringLiteral("el servicio de prueba no arrancó");
    }
    bool listo() const { return m_peer.puerto() > 0; }
    QString error() const { return m_error; }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_peer.puerto()); }
    QString urlLogin() const { return base() + "/ws/services/LoginCms"; }
    QString urlPadron() const { return base() + "/sr-padron/webservices/personaServiceA5"; }
    QString archivoCA() const { return certificados().servidorCrt; }
    // The requests the fake received ("login", "padron <cuit>").
    QStringList pedidos() const {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    int logins() const { return static_cast<int>(pedidos().filter(QStringLiteral("login")).size()); }

private:
    QTemporaryDir m_dir;
    testsupport::ProcesoPeer m_peer;
    QString m_log;
    QString m_error;
};

} // namespace fakeafip
