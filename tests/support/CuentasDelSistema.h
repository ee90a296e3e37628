#pragma once
// Users and groups of the system made for one test (root only), and some of a test's work run as one
// of them, for what only shows between real users: a group's shared folder, a colleague's files.
// Header-only.
#include "support/ChildProcesses.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Users and groups of the system, made for one test and removed after it (names unique to the
// process, so that the two runs of the suite can make theirs at once).
class CuentasDelSistema {
public:
    ~CuentasDelSistema() {
        for (const QString& u : m_usuarios) ejecuta(QStringLiteral("userdel"), {u});
        for (const QString& g : m_grupos) ejecuta(QStringLiteral("groupdel"), {g});
    }
    QString nombre(const char* sufijo) const { return QStringLiteral("ag%1%2").arg(::getpid()).arg(QLatin1String(sufijo)); }
    // The system's tools lock its user and group lists: the other run of the suite may hold them.
    static int ejecuta(const QString& programa, const QStringList& argumentos) {
        int rc = -1;
        for (int intento = 0; intento < 20 && rc != 0; ++intento) {
            if (intento) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            rc = QProcess::execute(programa, argumentos);
            if (rc == -2) break; // not installed
        }
        return rc;
    }
    gid_t grupo(const char* sufijo) {
        const QString n = nombre(sufijo);
        if (ejecuta(QStringLiteral("groupadd"), {n}) != 0) return gid_t(-1);
        m_grupos.prepend(n);
        const group* g = ::getgrnam(n.toLatin1().constData());
        return g ? g->gr_gid : gid_t(-1);
    }
    uid_t usuario(const char* sufijo, const char* grupoPrincipal) {
        const QString n = nombre(sufijo);
        if (QProcess::execute(QStringLiteral("useradd"),
                              {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-g"), nombre(grupoPrincipal),
                               QStringLiteral("-s"), QStringLiteral("/usr/sbin/nologin"), n}) != 0)
            return uid_t(-1);
        m_usuarios.prepend(n);
        const passwd* pw = ::getpwnam(n.toLatin1().constData());
        return pw ? pw->pw_uid : uid_t(-1);
    }

private:
    QStringList m_usuarios, m_grupos;
};

// A group's shared folder "compartida" in `tmp` (a folder the users can reach): root's, of the group
// `grupo`, with the rights `modo` (02775, 02770). Empty when it cannot be made.
inline QString carpetaDeGrupo(const QTemporaryDir& tmp, gid_t grupo, mode_t modo) {
    const QString carpeta = tmp.filePath(QStringLiteral("compartida"));
    if (!tmp.isValid() || ::chmod(QFile::encodeName(tmp.path()).constData(), 0755) != 0 || !QDir().mkdir(carpeta) ||
        ::chown(QFile::encodeName(carpeta).constData(), 0, grupo) != 0 ||
        ::chmod(QFile::encodeName(carpeta).constData(), modo) != 0)
        return QString();
    return carpeta;
}

// Runs `cuerpo` in a child process as the user `nombre` (his groups as the system lists them).
inline int comoUsuario(const QString& nombre, const std::function<int()>& cuerpo) {
    const std::vector<int> fin = testsupport::runInChildren(1, [&](int) {
        const passwd* pw = ::getpwnam(nombre.toLatin1().constData());
        if (!pw || ::initgroups(pw->pw_name, pw->pw_gid) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
            return 2;
        return cuerpo();
    });
    return fin.at(0);
}

} // namespace testsupport
