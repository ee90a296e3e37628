#pragma once
// A local FTP server for the tests (servidor_ftp.py over pyftpdlib) on 127.0.0.1, with a home folder
// of its own, optionally offering explicit TLS with a throwaway certificate made at test time with
// the openssl command (no key is ever committed). The client trusts that certificate through its
// certification-authority file.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

namespace servidorftp {

enum class Tls { No, Ofrecido, Requerido };

struct Certificado {
    QString crt, key, error;
};

// Made once per test program.
inline const Certificado& certificado() {
    static QTemporaryDir* dir = new QTemporaryDir;
    static const Certificado c = [] {
        Certificado r;
        r.crt = QDir(dir->path()).filePath("ftp.crt");
        r.key = QDir(dir->path()).filePath("ftp.key");
        QProcess p;
        p.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                            "-nodes", "-keyout", r.key, "-out", r.crt, "-days", "2", "-subj",
                                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) r.error = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }();
    return c;
}

// The Python that sees Debian's packages (a user's own Python may come first in the path).
inline QString python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

class Servidor {
public:
    static constexpr const char* kUsuario = "agenda";
    static constexpr const char* kClave = "clave-de-prueba";

    explicit Servidor(Tls tls = Tls::No) {
        const QDir d(m_dir.path());
        d.mkpath(QStringLiteral("raiz"));
        m_raiz = d.filePath(QStringLiteral("raiz"));
        const QString archivoPuerto = d.filePath(QStringLiteral("puerto"));
        QStringList args{QStringLiteral(AGENDA_SOURCE_DIR "/tests/messaging_ftp/servidor_ftp.py"),
                         "--root",
                         m_raiz,
                         "--user",
                         kUsuario,
                         "--password",
                         kClave,
                         "--port-file",
                         archivoPuerto};
        if (tls != Tls::No) {
            const Certificado& c = certificado();
            if (!c.error.isEmpty()) {
                m_error = c.error;
                return;
            }
            args << "--cert" << c.crt << "--key" << c.key;
            if (tls == Tls::Requerido) args << "--tls-required";
        }
        m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proceso.start(python(), args);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            QFile f(archivoPuerto);
            if (f.open(QIODevice::ReadOnly)) {
                m_puerto = QString::fromLatin1(f.readAll()).trimmed().toInt();
                if (m_puerto > 0) return;
            }
            if (m_proceso.state() == QProcess::NotRunning) break;
            QThread::msleep(20);
        }
        m_error = QStringLiteral("el servidor FTP de prueba no arrancó");
    }
    ~Servidor() {
        if (m_proceso.state() != QProcess::NotRunning) {
            m_proceso.kill();
            m_proceso.waitForFinished(5000);
        }
    }
    bool listo() const { return m_puerto > 0; }
    QString error() const { return m_error; }
    int puerto() const { return m_puerto; }
    QString raiz() const { return m_raiz; }
    static QString archivoCA() { return certificado().crt; }

private:
    QTemporaryDir m_dir;
    QProcess m_proceso;
    QString m_raiz;
    QString m_error;
    int m_puerto = 0;
};

inline void escribe(const QString& ruta, const QByteArray& b) {
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly)) f.write(b);
}

inline QByteArray contenido(const QString& ruta) {
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A port on loopback where nothing listens.
inline int puertoCerrado() { return 1; }

} // namespace servidorftp
