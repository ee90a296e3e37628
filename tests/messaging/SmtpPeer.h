#pragma once
// The local SMTP server of the messaging tests (smtp_peer.py, aiosmtpd) on 127.0.0.1 with TLS: a
// throwaway certificate made at test time with openssl, which the client trusts as its CA file.
// Accepted messages are kept as files and read back through python's email module.
#include <QByteArray>
#include "support/PeerLocal.h"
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

using testsupport::python;

class Servidor {
public:
    // modo: "starttls", "implicito" or "sintls".
    explicit Servidor(const QString& modo = QStringLiteral("starttls")) {
        const auto& c = testsupport::certificadoLocal();
        if (!c.error.isEmpty()) {
            m_error = c.error;
            return;
        }
        QDir(m_dir.path()).mkdir("out");
        if (!m_peer.inicia(python(), {QStringLiteral(AGENDA_SOURCE_DIR) + "/tests/messaging/smtp_peer.py", "--cert", c.crt,
                                      "--key", c.key, "--out", carpeta(), "--mode", modo}))
            m_error = QStringLiteral("el servidor SMTP de prueba no arrancó");
    }
    bool listo() const { return m_peer.puerto() > 0; }
    QString error() const { return m_error; }
    int puerto() const { return m_peer.puerto(); }
    QString archivoCA() const { return testsupport::certificadoLocal().crt; }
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
    testsupport::ProcesoPeer m_peer;
    QString m_error;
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
