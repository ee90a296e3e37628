// The embedded database on a disk that fills up or turns read-only (a small file system of the
// test's own): the refused write says so in Spanish, stores nothing, and leaves the connection's
// transaction level exactly the engine's, so that the next batch begins a real transaction.
#include "AdoFixture.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/DiscoChico.h"
#include <QFile>
#include <iostream>
#include <sqlite3.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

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

TEST_F(DiskFaults, AnUnwritableDatabaseSaysItCannotBeWrittenAndStoresNothing) {
    // The file loses its write permission; the program's connection is opened again on it (a
    // reconnection, another workstation).
    cn->Close();
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    {
        SinPrivilegioDeArchivos sinPrivilegio;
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
