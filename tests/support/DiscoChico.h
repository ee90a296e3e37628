#pragma once
// A small file system for tests of a full disk: a tmpfs of a given size, mounted on a private
// folder in a mount namespace of the test's own (each test case runs in a process of its own, so
// the mount is seen by nobody else and goes with the process).
//
// Mounting needs the right to make a mount namespace: a privileged process has it; an ordinary
// user gets it through a user namespace of its own (possible only while the process has one
// thread). Where neither works, listo() is false and why() says so; the caller then falls back to
// the engine's own page limit, and says so in its output.
#include <QString>

namespace testsupport {

class DiscoChico {
public:
    // Mounted on `sobre` when given (an existing empty folder), else on a temporary folder of its own.
    explicit DiscoChico(qint64 bytes, const QString& sobre = QString());
    ~DiscoChico();
    DiscoChico(const DiscoChico&) = delete;
    DiscoChico& operator=(const DiscoChico&) = delete;

    bool listo() const { return !m_carpeta.isEmpty(); }
    QString carpeta() const { return m_carpeta; }
    QString motivo() const { return m_motivo; } // why it could not be mounted

    // Fills the file system with a file of its own until no byte is left.
    void llena();
    // Fills it but for `bytes` (in whole pages of the file system).
    void dejaLibres(qint64 bytes);
    // Removes that file: the room is back.
    void libera();
    // Mounts the file system again to be read only (as a disk mounted read-only); false when it
    // cannot be.
    bool soloLectura();
    qint64 libres() const;

private:
    QString m_carpeta;
    QString m_relleno;
    QString m_motivo;
    bool m_propia = false; // the folder was made here
};

} // namespace testsupport
