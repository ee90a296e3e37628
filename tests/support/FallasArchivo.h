#pragma once
// Faults of files for tests of the writers: a file-size limit that makes a write fail as a full
// disk does (where no small file system can be mounted), and root's file privilege dropped so that
// a file without write permission is unwritable to the test too.
#include "support/DiscoChico.h"
#include <QTemporaryDir>
#include <csignal>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// The process may not write past `bytes` into any file (the kernel's file-size limit): a write that
// would pass it fails with EFBIG.
struct TopeArchivos {
    rlimit antes{};
    bool puesto = false;
    void pone(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &antes);
        rlimit r = antes;
        r.rlim_cur = bytes;
        puesto = setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    void quita() {
        if (puesto) setrlimit(RLIMIT_FSIZE, &antes);
        puesto = false;
    }
    ~TopeArchivos() { quita(); }
};

// Root writes any file whatever its rights: for this thread the override is dropped while the file
// is to be unwritable (the capability stays permitted, so it comes back).
struct SinPrivilegioDeArchivos {
    __user_cap_header_struct cabecera{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct antes[2]{};
    bool quitado = false;
    SinPrivilegioDeArchivos() {
        if (syscall(SYS_capget, &cabecera, antes) != 0) return;
        __user_cap_data_struct sin[2] = {antes[0], antes[1]};
        sin[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        quitado = syscall(SYS_capset, &cabecera, sin) == 0;
    }
    ~SinPrivilegioDeArchivos() {
        if (quitado) syscall(SYS_capset, &cabecera, antes);
    }
};

// A folder on a small file system of the test's own, to be filled up; where none can be mounted,
// an ordinary folder with the process's file-size limit standing for the full disk (a write fails
// with EFBIG instead of ENOSPC). What is to be there before the disk fills is written first.
struct DiscoLleno {
    DiscoChico disco{256 << 10};
    QTemporaryDir comun;
    TopeArchivos tope;
    QString carpeta() const { return disco.listo() ? disco.carpeta() : comun.path(); }
    void llena() {
        if (disco.listo()) disco.llena();
        else tope.pone(0);
    }
    void libera() {
        disco.libera();
        tope.quita();
    }
    // The reason a writer gives for the full disk, whichever of the two stands for it.
    static bool esDiscoLleno(const QString& mensaje) {
        return mensaje.contains(QStringLiteral("el disco está lleno")) ||
               mensaje.contains(QStringLiteral("el archivo supera el tamaño que el sistema permite"));
    }
};

} // namespace testsupport
