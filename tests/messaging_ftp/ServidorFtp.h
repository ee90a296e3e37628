#pragma once
// A local FTP server for the tests (servidor_ftp.py over pyftpdlib) on 127.0.0.1, with a home folder
// of its own, optionally offering explicit TLS with a throwaway certificate made at test time with
// the openssl command (no key is ever committed). The client trusts that certificate through its
// certification-authority file.
#include <QCoreApplication>
#include "support/PeerLocal.h"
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

using testsupport::python;

class Servidor {
public:
    static constexpr const char* kUsuario = "agenda";
    static constexpr const char* kClave = "clave-de-prueba";

    // `extra`: further options of the server script (for example a dropped link).
    explicit Servidor(Tls tls = Tls::No, const QStringList& extra = {}) {
        const QDir d(m_dir.path());
        d.mkpath(QStringLiteral("raiz"));
        m_raiz = d.filePath(QStringLiteral("raiz"));
        QStringList args{QStringLiteral(AGENDA_SOURCE_DIR "/tests/messaging_ftp/servidor_ftp.py"),
                         "--root",
                         m_raiz,
                         "--user",
                         kUsuario,
                         "--password",
                         kClave};
        if (tls != Tls::No) {
            const auto& c = testsupport::certificadoLocal();
            if (!c.error.isEmpty()) {
                m_error = c.error;
                return;
            }
            args << "--cert" << c.crt << "--key" << c.key;
            if (tls == Tls::Requerido) args << "--tls-required";
        }
        args << extra;
        if (!m_peer.inicia(python(), args)) m_error = QStringLiteral("el servidor FTP de prueba no arrancó");
    }
    bool listo() const { return m_peer.puerto() > 0; }
    QString error() const { return m_error; }
    int puerto() const { return m_peer.puerto(); }
    QString raiz() const { return m_raiz; }
    static QString archivoCA() { return testsupport::certificadoLocal().crt; }

private:
    QTemporaryDir m_dir;
    testsupport::ProcesoPeer m_peer;
    QString m_raiz;
    QString m_error;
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
