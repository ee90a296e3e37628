#pragma once
// The plumbing of the local peers the tests start (SMTP, FTP, the tax agency's services): the
// system's python, a throwaway certificate for 127.0.0.1 made once per test program, and a peer
// process that writes the port it listens on into a file, waited for and stopped at the end.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

// The system's python, which carries the Debian modules the peers need.
inline QString python() {
    return QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

struct CertificadoLocal {
    QString crt, key, error;
};

// A self-signed certificate for 127.0.0.1 and localhost (made once per test program).
inline const CertificadoLocal& certificadoLocal() {
    static QTemporaryDir* dir = new QTemporaryDir;
    static const CertificadoLocal c = [] {
        CertificadoLocal r;
        r.crt = QDir(dir->path()).filePath("local.crt");
        r.key = QDir(dir->path()).filePath("local.key");
        QProcess p;
        p.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                            "-nodes", "-keyout", r.key, "-out", r.crt, "-days", "2", "-subj",
                                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) r.error = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }();
    return c;
}

// A peer process: started with its arguments plus "--port-file <file>"; puerto() is the port it
// wrote there (0 when it did not start within 15 s).
class ProcesoPeer {
public:
    ProcesoPeer() = default;
    ProcesoPeer(const ProcesoPeer&) = delete;
    ProcesoPeer& operator=(const ProcesoPeer&) = delete;
    ~ProcesoPeer() {
        if (m_proceso.state() == QProcess::NotRunning) return;
        m_proceso.terminate();
        if (!m_proceso.waitForFinished(3000)) {
            m_proceso.kill();
            m_proceso.waitForFinished(3000);
        }
    }

    int inicia(const QString& programa, QStringList args) {
        const QString archivo = QDir(m_dir.path()).filePath(QStringLiteral("puerto"));
        args << QStringLiteral("--port-file") << archivo;
        m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proceso.start(programa, args);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            QFile f(archivo);
            if (f.open(QIODevice::ReadOnly)) {
                m_puerto = QString::fromLatin1(f.readAll()).trimmed().toInt();
                if (m_puerto > 0) return m_puerto;
            }
            if (m_proceso.state() == QProcess::NotRunning) break;
            QThread::msleep(20);
        }
        return 0;
    }
    int puerto() const { return m_puerto; }

private:
    QTemporaryDir m_dir;
    QProcess m_proceso;
    int m_puerto = 0;
};

} // namespace testsupport
