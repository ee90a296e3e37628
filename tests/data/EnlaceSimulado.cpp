/*
 * Wraps SQLite's default file layer (VFS) in one whose open files can be made to fail on demand.
 * instala() registers the wrapper as the default; xOpen then puts an Archivo in front of each real
 * file and stamps it with the current generation. Most file methods compare that stamp with
 * g_caida, then either return an error or forward to the real file. The two cut functions raise
 * g_caida to the current generation and start a new one. instala() has to run before opening any
 * connection that is to be cut.
 */
#include "EnlaceSimulado.h"
#include <sqlite3.h>
#include <atomic>
#include <cstring>

namespace datatest::enlace {

namespace {

// SQLite allocates szOsFile bytes per file and passes them around as sqlite3_file*, so base must
// stay the first member for the cast in de() to hold. The real layer's own file object lies
// directly behind this struct.
struct Archivo {
    sqlite3_file base;
    sqlite3_file* real;
    int generacion;
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_metodos;
// Generations start at 1 and g_caida at 0, so nothing is down at first. After one cut g_caida is 1
// and g_generacion 2: a file stamped 1 fails (1 <= 1), one stamped 2 works.
std::atomic<int> g_generacion{1};
std::atomic<int> g_caida{0};
std::atomic<bool> g_reabrirFalla{false};
std::atomic<int> g_aperturas{0};
std::atomic<int> g_codigo{0}; // 0: each method's own I/O error

Archivo* de(sqlite3_file* f) { return reinterpret_cast<Archivo*>(f); }
bool caido(sqlite3_file* f) { return de(f)->generacion <= g_caida.load(); }
// The code is read when the failure happens, so a later cut also changes what files already down
// return.
int fallo(int propio) { return g_codigo.load() ? g_codigo.load() : propio; }
sqlite3_file* real(sqlite3_file* f) { return de(f)->real; }

int xClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return caido(f) ? fallo(SQLITE_IOERR_READ) : real(f)->pMethods->xRead(real(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return caido(f) ? fallo(SQLITE_IOERR_WRITE) : real(f)->pMethods->xWrite(real(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return caido(f) ? fallo(SQLITE_IOERR_TRUNCATE) : real(f)->pMethods->xTruncate(real(f), s);
}
int xSync(sqlite3_file* f, int fl) { return caido(f) ? fallo(SQLITE_IOERR_FSYNC) : real(f)->pMethods->xSync(real(f), fl); }
int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
    return caido(f) ? fallo(SQLITE_IOERR_FSTAT) : real(f)->pMethods->xFileSize(real(f), s);
}
int xLock(sqlite3_file* f, int l) { return caido(f) ? fallo(SQLITE_IOERR_LOCK) : real(f)->pMethods->xLock(real(f), l); }
// Forwarded even on a dropped file, as xClose and xShmUnmap are, so the real layer still releases
// what it holds.
int xUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int xCheckReservedLock(sqlite3_file* f, int* r) {
    return caido(f) ? fallo(SQLITE_IOERR_CHECKRESERVEDLOCK) : real(f)->pMethods->xCheckReservedLock(real(f), r);
}
int xFileControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int xSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file* f, int i, int s, int e, void volatile** p) {
    return caido(f) ? fallo(SQLITE_IOERR_SHMMAP) : real(f)->pMethods->xShmMap(real(f), i, s, e, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) {
    // Releasing always works; taking a lock needs the link.
    if (caido(f) && (fl & SQLITE_SHM_LOCK)) return fallo(SQLITE_IOERR_SHMLOCK);
    return real(f)->pMethods->xShmLock(real(f), o, n, fl);
}
void xShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
// A null *p with SQLITE_OK makes SQLite fall back to xRead, which is the answer when the real
// file's methods are older than version 3 and have no xFetch.
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    *p = nullptr;
    if (caido(f)) return fallo(SQLITE_IOERR_READ);
    return real(f)->pMethods->iVersion >= 3 ? real(f)->pMethods->xFetch(real(f), o, n, p) : SQLITE_OK;
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
    return real(f)->pMethods->iVersion >= 3 ? real(f)->pMethods->xUnfetch(real(f), o, p) : SQLITE_OK;
}

int xOpen(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* f, int flags, int* salida) {
    Archivo* a = de(f);
    // SQLite calls xClose only if pMethods is set, so it stays null until the real open has
    // succeeded.
    a->base.pMethods = nullptr;
    if (g_reabrirFalla.load()) return SQLITE_CANTOPEN;
    a->real = reinterpret_cast<sqlite3_file*>(a + 1);
    const int rc = g_real->xOpen(g_real, nombre, a->real, flags, salida);
    if (rc != SQLITE_OK || !a->real->pMethods) return rc;
    a->generacion = g_generacion.load();
    a->base.pMethods = &g_metodos;
    ++g_aperturas;
    return rc;
}

int xDelete(sqlite3_vfs*, const char* n, int s) { return g_real->xDelete(g_real, n, s); }
int xAccess(sqlite3_vfs*, const char* n, int fl, int* r) { return g_real->xAccess(g_real, n, fl, r); }
int xFullPathname(sqlite3_vfs*, const char* n, int l, char* o) { return g_real->xFullPathname(g_real, n, l, o); }

} // namespace

void instala() {
    if (g_real) return;
    // Looked up before registering; afterwards the default would be g_vfs itself and xOpen would
    // call itself without end.
    g_real = sqlite3_vfs_find(nullptr);
    g_vfs = *g_real; // dynamic loading, randomness, sleep and time come from the real layer
    g_vfs.zName = "enlace-simulado";
    g_vfs.szOsFile = int(sizeof(Archivo)) + g_real->szOsFile;
    g_vfs.pNext = nullptr;
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.pAppData = g_real->pAppData;
    std::memset(&g_metodos, 0, sizeof g_metodos);
    g_metodos.iVersion = 3;
    g_metodos.xClose = xClose;
    g_metodos.xRead = xRead;
    g_metodos.xWrite = xWrite;
    g_metodos.xTruncate = xTruncate;
    g_metodos.xSync = xSync;
    g_metodos.xFileSize = xFileSize;
    g_metodos.xLock = xLock;
    g_metodos.xUnlock = xUnlock;
    g_metodos.xCheckReservedLock = xCheckReservedLock;
    g_metodos.xFileControl = xFileControl;
    g_metodos.xSectorSize = xSectorSize;
    g_metodos.xDeviceCharacteristics = xDeviceCharacteristics;
    g_metodos.xShmMap = xShmMap;
    g_metodos.xShmLock = xShmLock;
    g_metodos.xShmBarrier = xShmBarrier;
    g_metodos.xShmUnmap = xShmUnmap;
    g_metodos.xFetch = xFetch;
    g_metodos.xUnfetch = xUnfetch;
    sqlite3_vfs_register(&g_vfs, 1);
}

void cortar() {
    g_codigo = 0;
    // g_caida must take the old generation before the increment; the other way round, files opened
    // after the cut would be down too.
    g_caida = g_generacion.load();
    ++g_generacion;
}

void cortarConCodigoDeRed() {
    g_codigo = SQLITE_CORRUPT; // 11
    g_caida = g_generacion.load();
    ++g_generacion;
}

void reaperturaFalla(bool fallar) { g_reabrirFalla = fallar; }

int aperturas() { return g_aperturas.load(); }

} // namespace datatest::enlace
