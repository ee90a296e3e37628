// The statement runner on a connection reached through ODBC (the SQLite ODBC driver): a dropped link
// reported by the driver is the lost connection of the program, re-opened and the statement run
// again; a text that names a transaction is never run again.
#include "BaseFixture.h"
#include "EnlaceSimulado.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

using datatest::ProgramaTerminado;

namespace {

// The registered SQLite ODBC driver, empty when the machine has none.
QString controladorSqlite() {
    // The search runs once per process: the static is set by the lambda on the first call, and
    // later calls return the stored name. An empty string stands for both a failed environment
    // handle and a driver that was not found.
    static const QString nombre = [] {
        QString encontrado;
        SQLHENV env = nullptr;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return encontrado;
        // The ODBC version must be declared before the environment is used for anything else; the
        // driver manager refuses SQLDrivers without it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLCHAR desc[256], attrs[1024];
        SQLSMALLINT dl = 0, al = 0;
        // The first call must ask for the first entry and the following ones for the next; the
        // loop ends when SQLDrivers runs out of entries and no longer reports success.
        SQLUSMALLINT dir = SQL_FETCH_FIRST;
        while (SQL_SUCCEEDED(SQLDrivers(env, dir, desc, sizeof desc, &dl, attrs, sizeof attrs, &al))) {
            dir = SQL_FETCH_NEXT;
            if (qstrcmp(reinterpret_cast<const char*>(desc), "SQLite3") == 0) encontrado = QStringLiteral("SQLite3");
        }
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return encontrado;
    }();
    return nombre;
}

class EnlaceOdbc : public datatest::BaseFixture {
protected:
    void SetUp() override {
        BaseFixture::SetUp();
        // GTEST_SKIP returns from SetUp and the test body does not run, so without a driver no
        // file is created and no connection is opened.
        if (controladorSqlite().isEmpty()) GTEST_SKIP() << "no SQLite ODBC driver (libsqliteodbc) on this machine";
        archivo = carpeta.filePath(QStringLiteral("odbc.db"));
        // The table is made with the SQLite library itself and its handle closed before the
        // program connects, so the setup does not depend on the ODBC link under test.
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open(archivo.toUtf8().constData(), &h), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE T (A INT, B VARCHAR(20))", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(h);
        auto& b = db();
        b.OpenServerADODB(false, ado::adUseClient,
                          QStringLiteral("Driver=%1;Database=%2;").arg(controladorSqlite(), archivo), false, false);
        ASSERT_TRUE(b.gOpenFlag);
    }
    // Rows of T with A = a, through a connection of its own.
    int filas(int a) {
        sqlite3* h = nullptr;
        // Read only, and with the file system layer named, so the count does not depend on
        // whichever one is the default.
        sqlite3_open_v2(archivo.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, "unix");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM T WHERE A = ?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, a);
        // A failed query gives -1, so it cannot pass for the zero rows that two of the tests
        // expect.
        const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(h);
        return n;
    }
    bool corre(const QString& sql) {
        // The runner gets a copy, which leaves the caller's text untouched; the count it fills in
        // is not used here.
        QString s = sql;
        long n = 0;
        return db().EjecutaConsultaSQL(s, n);
    }
    // Deletes the folder, and the database in it, when the fixture is destroyed.
    QTemporaryDir carpeta;
    QString archivo;
};

} // namespace

TEST_F(EnlaceOdbc, ElEnlacePerdidoSeReabreYLaSentenciaSeRepite) {
    ASSERT_TRUE(corre(QStringLiteral("INSERT INTO T (A, B) VALUES (1, 'antes')")));
    datatest::enlace::cortarConCodigoDeRed();
    // Counted after the cut and before the statement, so any increase comes from the re-opening.
    const int aperturas = datatest::enlace::aperturas();
    // The doubled quote has to survive the repetition as well as the first run.
    EXPECT_TRUE(corre(QStringLiteral("INSERT INTO T (A, B) VALUES (2, 'D''Angelo')")));
    EXPECT_GT(datatest::enlace::aperturas(), aperturas);
    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gCnn->Errors().Count(), 0);
    // Exactly one row: zero would mean the statement was lost, two that it was stored twice.
    EXPECT_EQ(filas(2), 1);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EnlaceOdbc, UnTextoConTransNuncaSeRepite) {
    datatest::enlace::cortarConCodigoDeRed();
    const int aperturas = datatest::enlace::aperturas();
    // There is no transaction here: the letters "Trans" inside the value are enough to stop the
    // repetition, so the rule looks at the whole text, quoted values included.
    EXPECT_FALSE(corre(QStringLiteral("INSERT INTO T (A, B) VALUES (3, 'Transferencia')")));
    // An assertion rather than an expectation, because the next line reads the first error of the
    // list.
    ASSERT_GT(db().gCnn->Errors().Count(), 0);
    EXPECT_EQ(db().gCnn->Errors().Item(0).NativeError, ado::native::LinkLost);
    EXPECT_EQ(datatest::enlace::aperturas(), aperturas);
    EXPECT_EQ(filas(3), 0);
    EXPECT_TRUE(dlg->questions().isEmpty());
}

TEST_F(EnlaceOdbc, SinServidorSePreguntaAlOperador) {
    datatest::enlace::cortarConCodigoDeRed();
    datatest::enlace::reaperturaFalla(true);
    // One answer for each question: after Yes the re-opening fails again and the operator is asked
    // a second time; No then ends the program, seen here as the exception.
    dlg->queueAnswer(base::vb::Yes);
    dlg->queueAnswer(base::vb::No);
    EXPECT_THROW(corre(QStringLiteral("INSERT INTO T (A, B) VALUES (4, 'x')")), ProgramaTerminado);
    ASSERT_EQ(dlg->questions().size(), 2);
    EXPECT_EQ(dlg->questions()[0].title, QStringLiteral("AVISO AL OPERADOR"));
    datatest::enlace::reaperturaFalla(false);
    // The count works although the program's link is gone, because filas opens the file by itself.
    EXPECT_EQ(filas(4), 0);
}
