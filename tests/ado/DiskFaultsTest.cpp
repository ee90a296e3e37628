// The embedded database on a disk that fills up or turns read-only (a small file system of the
// test's own): the refused write says so in Spanish, stores nothing, and leaves the connection's
// transaction level exactly the engine's, so that the next batch begins a real transaction.
#include "AdoFixture.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/DiscoChico.h"
#include "support/FallasArchivo.h"
#include <QFile>
#include <cerrno>
#include <iostream>
#include <sqlite3.h>

using namespace adotest;

namespace {

QString batch(const QStringList& statements) {
    QString text = QStringLiteral("BEGIN TRANSACTION ") + u'\r' + u'\r';
    for (const QString& s : statements) text += u'\r' + s;
    return text + u'\r';
}

QString row(int n) {
    return QStringLiteral("INSERT INTO MV_DIARIO (CUENTA, DETALLE) VALUES ('C1', '%1')").arg(QString(90, QChar(u'a' + n % 26)));
}

class DiskFaults : public AdoFixture {
protected:
    void SetUp() override {
        AdoFixture::SetUp();
        disk = std::make_unique<testsupport::DiscoChico>(2 << 20);
        if (!disk->listo()) {
            std::cout << "[ sin tmpfs ] " << disk->motivo().toStdString()
                      << "; el disco lleno se simula con el límite de páginas del motor\n";
            return;
        }
        // The company file moves to the small disk.
        cn.reset();
        const QString moved = disk->carpeta() + QStringLiteral("/empresa.db");
        ASSERT_TRUE(QFile::copy(file, moved));
        file = moved;
        cn = open();
    }
    void TearDown() override {
        cn.reset();
        AdoFixture::TearDown();
        disk.reset();
    }
    void fill() {
        if (disk->listo()) return disk->llena();
        sqlite3_exec(ado::sqlite::nativeHandle(*cn), "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
    }
    void release() {
        if (disk->listo()) return disk->libera();
        sqlite3_exec(ado::sqlite::nativeHandle(*cn), "PRAGMA max_page_count = 1073741823", nullptr, nullptr, nullptr);
    }
    // The error a call raises, with the connection's first entry.
    ado::Error failure(const std::function<void()>& f) {
        try {
            f();
        } catch (const base::VbError&) {
            return cn->Errors().Count() ? cn->Errors()(0) : ado::Error{-1, QStringLiteral("sin entradas"), {}, 0, {}};
        }
        ADD_FAILURE() << "no error raised";
        return {};
    }
    std::unique_ptr<testsupport::DiscoChico> disk;
};

TEST_F(DiskFaults, RefusedCommitLeavesNothingAndTheNextBatchIsATransaction) {
    QStringList save;
    for (int i = 0; i < 200; ++i) save << row(i);
    fill();

    // The batch as the program sends it, with the separate COMMIT that the full disk refuses.
    ado::Error e;
    try {
        cn->Execute(batch(save));
        e = failure([&] { cn->Execute(QStringLiteral("COMMIT TRANSACTION")); });
    } catch (const base::VbError&) {
        e = cn->Errors()(0); // the engine's page limit refuses the statements themselves
        cn->Errors().Clear();
        if (cn->TransactionLevel() > 0) cn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    }
    EXPECT_EQ(e.NativeError, 1105);
    EXPECT_TRUE(e.Description.startsWith(QStringLiteral("No se pudo escribir en la base de datos empresa: el disco está lleno")))
        << e.Description.toStdString();
    EXPECT_TRUE(e.Description.contains(QStringLiteral("No se guardó nada")));
    // The level is the engine's: none when it rolled back by itself, else the open transaction,
    // which the program's ROLLBACK then ends.
    const bool abierta = !sqlite3_get_autocommit(ado::sqlite::nativeHandle(*cn));
    EXPECT_EQ(cn->TransactionLevel(), abierta ? 1 : 0);
    cn->Errors().Clear();
    if (abierta) cn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(cn->TransactionLevel(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 0);
    release();
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 0);

    // A batch whose last statement fails, rolled back as the program does: none of its rows stays.
    EXPECT_THROW(cn->Execute(batch({row(1), QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C1')")})),
                 base::VbError);
    EXPECT_EQ(cn->TransactionLevel(), 1);
    cn->Errors().Clear();
    cn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    auto other = open();
    EXPECT_EQ(other->Execute(QStringLiteral("SELECT COUNT(*) FROM MV_DIARIO"))->Fields()[0].Value().toInt(), 0);

    // The save sent again is stored whole.
    cn->Execute(batch(save));
    cn->Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(cn->TransactionLevel(), 0);
    EXPECT_EQ(other->Execute(QStringLiteral("SELECT COUNT(*) FROM MV_DIARIO"))->Fields()[0].Value().toInt(), 200);
}

TEST_F(DiskFaults, ScopedTransactionOnAFullDiskRaisesAndTheNextOneIsWhole) {
    fill();
    {
        ado::Transaction tx(*cn);
        const ado::Error e = failure([&] {
            for (int i = 0; i < 200; ++i) cn->Execute(row(i));
            tx.commit();
        });
        EXPECT_EQ(e.NativeError, 1105);
    }
    EXPECT_EQ(cn->TransactionLevel(), 0);
    release();
    {
        ado::Transaction tx(*cn);
        cn->Execute(row(1));
        EXPECT_THROW(cn->Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C1')")), base::VbError);
    } // left without commit: undone
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 0);
    ado::Transaction tx(*cn);
    cn->Execute(row(2));
    tx.commit();
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 1);
}

TEST_F(DiskFaults, AnUnwritableDatabaseSaysItCannotBeWrittenAndStoresNothing) {
    // The file loses its write permission; the program's connection is opened again on it (a
    // reconnection, another workstation).
    cn->Close();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        cn = open();
        const ado::Error e = failure([&] { cn->Execute(batch({row(1), row(2)})); });
        EXPECT_EQ(e.NativeError, 3906);
        EXPECT_EQ(e.Description, QStringLiteral("No se pudo escribir en la base de datos empresa: el archivo no admite "
                                                "escritura. No se guardó nada."));
        // The batch's transaction stays open as the engine has it, until the program's ROLLBACK.
        EXPECT_EQ(cn->TransactionLevel(), sqlite3_get_autocommit(ado::sqlite::nativeHandle(*cn)) ? 0 : 1);
        cn->Errors().Clear();
        if (cn->TransactionLevel() > 0) cn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
        EXPECT_EQ(cn->TransactionLevel(), 0);
        EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 0);
        cn->Close();
    }
    // The engine's side files were made while the file was unwritable, with its rights.
    for (const QString& f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
        if (QFile::exists(f)) ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    cn = open();
    cn->Execute(batch({row(1), row(2)}));
    cn->Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 2);
}

} // namespace

namespace {

// The engine's own file layer with a switch: once turned, every write to a file fails as the
// system fails it for a file whose rights were taken away, which a test cannot otherwise cause
// while the program holds the file open for writing.
struct DiscoSoloLectura {
    struct Archivo {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static inline sqlite3_vfs* sistema = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods metodos{};
    static inline bool activo = false;

    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<Archivo*>(f)->real; }
    static int escribe(sqlite3_file* f, const void* datos, int n, sqlite3_int64 desde) {
        if (activo) {
            errno = EACCES;
            return SQLITE_IOERR_WRITE;
        }
        return real(f)->pMethods->xWrite(real(f), datos, n, desde);
    }
    static int abre(sqlite3_vfs*, sqlite3_filename nombre, sqlite3_file* f, int flags, int* salida) {
        auto* a = reinterpret_cast<Archivo*>(f);
        a->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + sizeof(Archivo));
        a->base.pMethods = nullptr;
        const int rc = sistema->xOpen(sistema, nombre, a->real, flags, salida);
        if (rc != SQLITE_OK || !a->real->pMethods) return rc;
        // The system's methods, with the write switched.
        static bool hechos = false;
        if (!hechos) {
            metodos = *a->real->pMethods;
            metodos.xClose = [](sqlite3_file* x) { return real(x)->pMethods->xClose(real(x)); };
            metodos.xRead = [](sqlite3_file* x, void* d, int n, sqlite3_int64 o) { return real(x)->pMethods->xRead(real(x), d, n, o); };
            metodos.xWrite = &escribe;
            metodos.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) { return real(x)->pMethods->xTruncate(real(x), n); };
            metodos.xSync = [](sqlite3_file* x, int fl) { return real(x)->pMethods->xSync(real(x), fl); };
            metodos.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) { return real(x)->pMethods->xFileSize(real(x), n); };
            metodos.xLock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xLock(real(x), l); };
            metodos.xUnlock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xUnlock(real(x), l); };
            metodos.xCheckReservedLock = [](sqlite3_file* x, int* r) { return real(x)->pMethods->xCheckReservedLock(real(x), r); };
            metodos.xFileControl = [](sqlite3_file* x, int op, void* p) { return real(x)->pMethods->xFileControl(real(x), op, p); };
            metodos.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
            metodos.xDeviceCharacteristics = [](sqlite3_file* x) { return real(x)->pMethods->xDeviceCharacteristics(real(x)); };
            metodos.xShmMap = [](sqlite3_file* x, int i, int t, int e, void volatile** p) { return real(x)->pMethods->xShmMap(real(x), i, t, e, p); };
            metodos.xShmLock = [](sqlite3_file* x, int o, int n, int fl) { return real(x)->pMethods->xShmLock(real(x), o, n, fl); };
            metodos.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
            metodos.xShmUnmap = [](sqlite3_file* x, int d) { return real(x)->pMethods->xShmUnmap(real(x), d); };
            metodos.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) { return real(x)->pMethods->xFetch(real(x), o, n, p); };
            metodos.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) { return real(x)->pMethods->xUnfetch(real(x), o, p); };
            hechos = true;
        }
        a->base.pMethods = &metodos;
        return rc;
    }
    DiscoSoloLectura() {
        sistema = sqlite3_vfs_find(nullptr);
        vfs = *sistema;
        vfs.zName = "solo-lectura";
        vfs.szOsFile = int(sizeof(Archivo)) + sistema->szOsFile;
        vfs.xOpen = &abre;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~DiscoSoloLectura() {
        activo = false;
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(sistema, 1);
    }
};

} // namespace

// The database file turns unwritable while the program holds it open (its rights taken away, and
// the system refusing the engine's writes from then on) or may grow no more (a file-size limit):
// the save says in Spanish that the database could not be written and nothing was stored, and the
// link is not taken for lost.
TEST_F(DiskFaults, ADatabaseThatTurnsUnwritableWhileOpenIsNotALostLink) {
    cn.reset();
    DiscoSoloLectura soloLectura;
    cn = open();
    cn->Execute(row(0));
    const long antes = count(QStringLiteral("MV_DIARIO"));
    QStringList save;
    for (int i = 0; i < 50; ++i) save << row(i);

    DiscoSoloLectura::activo = true;
    ado::Error e;
    {
        for (const QString& f : {file, file + QStringLiteral("-wal")})
            ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::ReadOwner));
        testsupport::SinPrivilegioDeArchivos sinPrivilegio;
        e = failure([&] {
            ado::Transaction tx(*cn);
            for (const QString& s : save) cn->Execute(s);
            tx.commit();
        });
    }
    DiscoSoloLectura::activo = false;
    for (const QString& f : {file, file + QStringLiteral("-wal")})
        ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(e.NativeError, 3906);
    EXPECT_EQ(e.Description, QStringLiteral("No se pudo escribir en la base de datos empresa: el archivo no admite "
                                            "escritura. No se guardó nada."));
    EXPECT_NE(e.SQLState.left(2), QStringLiteral("08"));
    EXPECT_EQ(cn->TransactionLevel(), 0);
    cn->Errors().Clear();
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), antes);

    // The file may grow no more (the process's file-size limit): the same, as a full disk.
    {
        testsupport::TopeArchivos tope;
        tope.pone(4096);
        e = failure([&] {
            ado::Transaction tx(*cn);
            for (int i = 0; i < 400; ++i) cn->Execute(row(i));
            tx.commit();
        });
    }
    EXPECT_EQ(e.NativeError, 1105) << e.Description.toStdString();
    EXPECT_TRUE(e.Description.endsWith(QStringLiteral("No se guardó nada."))) << e.Description.toStdString();
    EXPECT_NE(e.SQLState.left(2), QStringLiteral("08"));
    cn->Errors().Clear();
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), antes);
    cn->Execute(row(1));
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), antes + 1);
}
