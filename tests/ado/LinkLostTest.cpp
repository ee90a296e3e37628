// The embedded database failing under a connection (an I/O error of the disk or the share it
// lives on): the program's reconnection code gets the lost-link error of the suite's server, with
// the connection still open so that it can close and open it again.
#include "AdoFixture.h"
#include "base/Variant.h"
#include "platform/ado/Backend.h"
#include "platform/ado/sqlite/Extensions.h"
#include <sqlite3.h>
#include <atomic>
#include <cstring>

using namespace adotest;

namespace {

// A file system that fails every read and write while `failing` is set; otherwise the machine's own.
std::atomic<bool> failing{false};

// SQLite hands each callback a sqlite3_file pointer, so base must stay the first member for the
// cast to FaultyFile to hold. SQLite owns this block; the one behind real is allocated in vOpen
// and freed in fClose.
struct FaultyFile {
    sqlite3_file base;
    sqlite3_file* real;
};

// A null name asks for the default VFS. It stays the machine's own because registerFaultyVfs does
// not register the wrapper as the default.
sqlite3_vfs* realVfs() { return sqlite3_vfs_find(nullptr); }
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f)->real; }

// Ignores the failing flag, so a connection can let its files go while the disk is down. The inner
// file is closed before its memory is freed; the outer block is left to SQLite.
int fClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    sqlite3_free(real(f));
    return rc;
}
// The flag is looked at on each call, so a test can break and mend a file that is already open.
// While it is set the real file is not touched.
int fRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return failing ? SQLITE_IOERR_READ : real(f)->pMethods->xRead(real(f), b, n, o);
}
int fWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return failing ? SQLITE_IOERR_WRITE : real(f)->pMethods->xWrite(real(f), b, n, o);
}
int fTruncate(sqlite3_file* f, sqlite3_int64 s) {
    return failing ? SQLITE_IOERR_TRUNCATE : real(f)->pMethods->xTruncate(real(f), s);
}
int fSync(sqlite3_file* f, int flags) { return failing ? SQLITE_IOERR_FSYNC : real(f)->pMethods->xSync(real(f), flags); }
int fSize(sqlite3_file* f, sqlite3_int64* s) {
    return failing ? SQLITE_IOERR_FSTAT : real(f)->pMethods->xFileSize(real(f), s);
}
// Failing here gives an I/O error, not SQLITE_BUSY, which would read as another connection holding
// the lock. fUnlock goes through regardless, so a lock taken before the fault can still be given
// back.
int fLock(sqlite3_file* f, int l) { return failing ? SQLITE_IOERR_LOCK : real(f)->pMethods->xLock(real(f), l); }
int fUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int fCheck(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int fControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int fSector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int fDevice(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
// Shared memory serves the WAL index. Mapping it fails with the disk, while the shared-memory
// locks, barrier and unmap below still reach the real file, so what was already held can be
// released.
int fShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p) {
    return failing ? SQLITE_IOERR_SHMMAP : real(f)->pMethods->xShmMap(real(f), i, sz, ext, p);
}
int fShmLock(sqlite3_file* f, int o, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), o, n, flags); }
void fShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int fShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
// A null page with SQLITE_OK tells SQLite that nothing is mapped, and it falls back to xRead. That
// is also why fUnfetch has nothing to release.
int fFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    *p = nullptr; // no memory-mapped reads: every read goes through fRead
    (void)f, (void)o, (void)n;
    return SQLITE_OK;
}
int fUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The entries are positional and must follow the order of sqlite3_io_methods. Version 3 tells
// SQLite that the shared-memory methods (version 2) and the fetch pair (version 3) are present;
// with a lower number it would not call them.
const sqlite3_io_methods kMethods = {3,        fClose,      fRead,     fWrite,   fTruncate, fSync,   fSize,
                                     fLock,    fUnlock,     fCheck,    fControl, fSector,   fDevice, fShmMap,
                                     fShmLock, fShmBarrier, fShmUnmap, fFetch,   fUnfetch};

int vOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = reinterpret_cast<FaultyFile*>(f);
    // SQLite calls xClose after a failed open if pMethods is set. Keeping it null until the real
    // open succeeds means fClose never runs on a block that the failure path has already freed.
    ff->base.pMethods = nullptr;
    // The inner file has the real VFS's own layout, so its size comes from that VFS and not from
    // sqlite3_file.
    ff->real = static_cast<sqlite3_file*>(sqlite3_malloc(realVfs()->szOsFile));
    std::memset(ff->real, 0, size_t(realVfs()->szOsFile));
    (void)vfs;
    const int rc = realVfs()->xOpen(realVfs(), name, ff->real, flags, outFlags);
    if (rc != SQLITE_OK) {
        sqlite3_free(ff->real);
        return rc;
    }
    ff->base.pMethods = &kMethods;
    return SQLITE_OK;
}
// These forwarders ignore the failing flag, and pass realVfs() instead of the VFS they were called
// with, since the real functions expect their own object.
int vDelete(sqlite3_vfs*, const char* n, int s) { return realVfs()->xDelete(realVfs(), n, s); }
int vAccess(sqlite3_vfs*, const char* n, int f, int* r) { return realVfs()->xAccess(realVfs(), n, f, r); }
int vFull(sqlite3_vfs*, const char* n, int sz, char* out) { return realVfs()->xFullPathname(realVfs(), n, sz, out); }
void* vDlOpen(sqlite3_vfs*, const char* n) { return realVfs()->xDlOpen(realVfs(), n); }
void vDlError(sqlite3_vfs*, int n, char* m) { realVfs()->xDlError(realVfs(), n, m); }
// The declaration reads from the inside out: a function taking the VFS, a library handle and a
// symbol name, which returns a pointer to a function.
void (*vDlSym(sqlite3_vfs*, void* h, const char* s))(void) { return realVfs()->xDlSym(realVfs(), h, s); }
void vDlClose(sqlite3_vfs*, void* h) { realVfs()->xDlClose(realVfs(), h); }
int vRandom(sqlite3_vfs*, int n, char* o) { return realVfs()->xRandomness(realVfs(), n, o); }
int vSleep(sqlite3_vfs*, int us) { return realVfs()->xSleep(realVfs(), us); }
int vTime(sqlite3_vfs*, double* t) { return realVfs()->xCurrentTime(realVfs(), t); }
int vLastError(sqlite3_vfs*, int n, char* m) { return realVfs()->xGetLastError(realVfs(), n, m); }
int vTime64(sqlite3_vfs*, sqlite3_int64* t) { return realVfs()->xCurrentTimeInt64(realVfs(), t); }

void registerFaultyVfs() {
    // SQLite keeps the pointer it is given and does not copy the structure, so the object must
    // outlive every connection that uses it; hence static.
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v{};
        // Version 2 is what makes SQLite look at xCurrentTimeInt64. The system-call members belong
        // to version 3 and stay null.
        v.iVersion = 2;
        // SQLite allocates this many bytes for the file it passes to vOpen, so it must cover the
        // whole FaultyFile.
        v.szOsFile = int(sizeof(FaultyFile));
        v.mxPathname = realVfs()->mxPathname;
        v.zName = "agenda_faulty";
        v.xOpen = vOpen;
        v.xDelete = vDelete;
        v.xAccess = vAccess;
        v.xFullPathname = vFull;
        v.xDlOpen = vDlOpen;
        v.xDlError = vDlError;
        v.xDlSym = vDlSym;
        v.xDlClose = vDlClose;
        v.xRandomness = vRandom;
        v.xSleep = vSleep;
        v.xCurrentTime = vTime;
        v.xGetLastError = vLastError;
        v.xCurrentTimeInt64 = vTime64;
        return v;
    }();
    // Each test's SetUp comes through here, so the name is looked up first. The 0 keeps this VFS
    // from becoming the default; otherwise realVfs() would return it and every forwarder would
    // call itself without end.
    if (!sqlite3_vfs_find("agenda_faulty")) sqlite3_vfs_register(&vfs, 0);
}

class LinkLostTest : public AdoFixture {
protected:
    void SetUp() override {
        AdoFixture::SetUp();
        registerFaultyVfs();
        failing = false;
        shaky = std::make_shared<ado::Connection>();
        // The vfs parameter of the file: URI picks the wrapper by the name registered above, so
        // the faults reach this connection. It opens the same database file as the fixture's cn.
        shaky->Open(
            QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =file:%1?vfs=agenda_faulty;UId=x;Pwd=y;").arg(file));
    }
    void TearDown() override {
        // The flag is global and outlives the test. It is cleared before shaky is released, so
        // that closing does not run into the simulated fault.
        failing = false;
        shaky.reset();
        AdoFixture::TearDown();
    }

    // Runs a statement that must fail; answers the error raised.
    base::VbError failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const base::VbError& e) {
            return e;
        }
        // FAIL() cannot be used in a function that returns a value. ADD_FAILURE records the
        // failure and lets the caller go on with an error numbered 0.
        ADD_FAILURE() << "no error";
        return base::VbError(0, QString());
    }

    ado::ConnectionPtr shaky;
};

} // namespace

TEST_F(LinkLostTest, AFailingDiskIsTheLostLinkAndTheConnectionStaysOpen) {
    EXPECT_EQ(shaky->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"))->Fields().Item(0).Value().toInt(), 4);
    failing = true;
    const char* statements[] = {
        "SELECT COUNT(*) FROM MA_CUENTAS",
        "UPDATE MA_CUENTAS SET SALDO = 1 WHERE CODIGO = 'C1'",
        "BEGIN TRANSACTION\rINSERT INTO AUX_TMP (USUARIO) VALUES ('x')",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        // another connection wrote meanwhile: what this one has read before is no longer enough
        failing = false;
        cn->Execute(QStringLiteral("UPDATE MA_CUENTAS SET LIMITE = LIMITE + 1"));
        failing = true;
        const base::VbError e = failure([&] { shaky->Execute(QString::fromLatin1(sql)); });
        EXPECT_EQ(e.Number(), ado::errnum::Unspecified);
        // An ASSERT, because the lines below index the first error and need it to exist.
        ASSERT_GE(shaky->Errors().Count(), 1);
        EXPECT_EQ(shaky->Errors()(0).NativeError, ado::native::LinkLost);
        EXPECT_EQ(shaky->Errors()(0).Number, ado::errnum::Unspecified);
        EXPECT_EQ(shaky->Errors()(0).SQLState, "08S01");
        EXPECT_EQ(shaky->State(), ado::adStateOpen);
    }
    // the program's reconnection: close and open again once the disk answers
    failing = false;
    shaky->Close();
    EXPECT_EQ(shaky->State(), ado::adStateClosed);
    shaky->Open(shaky->ConnectionString(), QStringLiteral("x"), QStringLiteral("y"));
    EXPECT_EQ(shaky->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"))->Fields().Item(0).Value().toInt(), 4);
    // The third statement failed in a text that starts with BEGIN TRANSACTION; no open level may
    // survive into the reopened connection.
    EXPECT_EQ(shaky->TransactionLevel(), 0);
}

// The counterpart of the lost link: after the program's own Close, each way in answers
// ConnectionUnusable, so calling code can tell the two cases apart.
TEST_F(LinkLostTest, AConnectionTheProgramClosedIsUnusable) {
    shaky->Close();
    const base::VbError e = failure([&] { shaky->Execute(QStringLiteral("SELECT 1")); });
    EXPECT_EQ(e.Number(), ado::errnum::ConnectionUnusable);
    ado::Recordset rs;
    EXPECT_EQ(failure([&] { rs.Open(QStringLiteral("SELECT 1"), shaky); }).Number(), ado::errnum::ConnectionUnusable);
    EXPECT_EQ(failure([&] { shaky->BeginTrans(); }).Number(), ado::errnum::ConnectionUnusable);
}

TEST_F(LinkLostTest, AHandleLostUnderneathIsTheLostLinkNotAClosedConnection) {
    // the engine's handle goes away without the program closing the connection
    shaky->backend()->close();
    EXPECT_EQ(shaky->State(), ado::adStateOpen);
    ado::Recordset rs;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Execute", [&] { shaky->Execute(QStringLiteral("SELECT 1")); }},
        {"Execute with parameters", [&] { shaky->Execute(QStringLiteral("SELECT ?"), {1}); }},
        {"Recordset.Open",
         [&] { rs.Open(QStringLiteral("SELECT * FROM MA_CUENTAS"), shaky, ado::adOpenKeyset, ado::adLockOptimistic); }},
        {"BeginTrans", [&] { shaky->BeginTrans(); }},
        {"CommitTrans", [&] { shaky->CommitTrans(); }},
        {"RollbackTrans", [&] { shaky->RollbackTrans(); }},
        {"OpenSchema", [&] { shaky->OpenSchema(ado::adSchemaTables); }},
    };
    // State stays open after each failure, so every call in the list meets the same lost handle.
    // CommitTrans and RollbackTrans must also report the lost link, though no BeginTrans succeeded
    // before them.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        const base::VbError e = failure(call);
        EXPECT_EQ(e.Number(), ado::errnum::Unspecified);
        ASSERT_GE(shaky->Errors().Count(), 1);
        EXPECT_EQ(shaky->Errors()(0).NativeError, ado::native::LinkLost);
        EXPECT_EQ(shaky->Errors()(0).SQLState, "08S01");
        EXPECT_EQ(shaky->State(), ado::adStateOpen);
    }
    // opening what is still open is refused; the caller closes and opens again
    EXPECT_EQ(failure([&] { shaky->Open(); }).Number(), ado::errnum::ObjectOpen);
    shaky->Close();
    EXPECT_EQ(failure([&] { shaky->Execute(QStringLiteral("SELECT 1")); }).Number(), ado::errnum::ConnectionUnusable);
    shaky->Open();
    EXPECT_EQ(shaky->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"))->Fields().Item(0).Value().toInt(), 4);
}

TEST_F(LinkLostTest, AHandleClosedByOtherCodeIsTheLostLink) {
    // This run matters: it leaves a prepared statement with the layer. sqlite3_close_v2 then
    // returns SQLITE_OK but puts off freeing the connection until its last statement is finalized,
    // so the pointer the layer still holds is not yet dangling.
    shaky->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"));
    // code that borrowed the engine's handle closes it (the statements the layer keeps keep it alive)
    ASSERT_EQ(sqlite3_close_v2(ado::sqlite::nativeHandle(*shaky)), SQLITE_OK);
    const base::VbError e =
        failure([&] { shaky->Execute(QStringLiteral("UPDATE MA_CUENTAS SET SALDO = 1 WHERE CODIGO = 'C1'")); });
    EXPECT_EQ(e.Number(), ado::errnum::Unspecified);
    ASSERT_GE(shaky->Errors().Count(), 1);
    EXPECT_EQ(shaky->Errors()(0).NativeError, ado::native::LinkLost);
    EXPECT_EQ(shaky->State(), ado::adStateOpen);
    // closing lets the handle go once, and the connection opens again
    shaky->Close();
    shaky->Open();
    EXPECT_EQ(shaky->Execute(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS"))->Fields().Item(0).Value().toInt(), 4);
}
