#pragma once
// The local SMTP server of the messaging tests (smtp_peer.py, aiosmtpd) on 127.0.0.1 with TLS: a
// throwaway certificate made at test time with openssl, which the client trusts as its CA file.
// Accepted messages are kept as files and read back through python's email module.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QThread>

namespace smtppeer {

// The system's python, which carries the Debian modules the peers need.
inline QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

struct Certificado {
    QString crt, key, error;
};

inline const Certificado& certificado() {
    static QTemporaryDir* dir = new QTemporaryDir;
    static const Certificado c = [] {
        Certificado r;
        r.crt = QDir(dir->path()).filePath("smtp.crt");
        r.key = QDir(dir->path()).filePath("smtp.key");
        QProcess p;
        p.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                            r.key, "-out", r.crt, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                            "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) r.error = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }();
    return c;
}

class Servidor {
public:
    // modo: "starttls", "implicito" or "sintls".
    explicit Servidor(const QString& modo = QStringLiteral("starttls")) {
        const Certificado& c = certificado();
        if (!c.error.isEmpty()) {
            m_error = c.error;
            return;
        }
        QDir(m_dir.path()).mkdir("out");
        const QString pf = QDir(m_dir.path()).filePath("puerto");
        m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proceso.start(python(), {QStringLiteral(AGENDA_SOURCE_DIR) + "/tests/messaging/smtp_peer.py", "--port-file", pf,
                                   "--cert", c.crt, "--key", c.key, "--out", carpeta(), "--mode", modo});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            QFile f(pf);
            if (f.open(QIODevice::ReadOnly)) {
                m_puerto = f.readAll().trimmed().toInt();
                if (m_puerto > 0) return;
            }
            if (m_proceso.state() == QProcess::NotRunning) break;
            QThread::msleep(30);
        }
        m_error = QStringLiteral("el servidor SMTP de prueba no arrancó");
    }
    ~Servidor() {
        if (m_proceso.state() != QProcess::NotRunning) {
            m_proceso.terminate();
            if (!m_proceso.waitForFinished(3000)) {
                m_proceso.kill();
                m_proceso.waitForFinished(3000);
            }
        }
    }
    bool listo() const { return m_puerto > 0; }
    QString error() const { return m_error; }
    int puerto() const { return m_puerto; }
    QString archivoCA() const { return certificado().crt; }
    QString carpeta() const { return QDir(m_dir.path()).filePath("out"); }
    QStringList mensajes() const { return QDir(carpeta()).entryList({"*.eml"}, QDir::Files, QDir::Name); }

    // The n-th accepted message (from 1), parsed by python's email module.
    QJsonObject mensaje(int n) const {
        const QString base = QDir(carpeta()).filePath(QString::asprintf("%03d", n));
        QProcess p;
        p.start(python(),
                {QStringLiteral(AGENDA_SOURCE_DIR) + "/tests/messaging/lee_mensaje.py", base + ".eml", base + ".env"});
        p.waitForFinished(30000);
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_proceso;
    QString m_error;
    int m_puerto = 0;
};

// A loopback port nobody listens on.
inline int puertoCerrado() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int p = s.serverPort();
    s.close();
    return p;
}

} // namespace smtppeer
