#pragma once
// A fresh database file reached through the SQLite ODBC driver: the ODBC path of the data layer
// with a real driver manager and a real driver, on any machine that has the driver installed.
#include "base/Variant.h"
#include "base/VbError.h"
#include "platform/ado/Backend.h"
#include "platform/ado/odbc/OdbcBackend.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace odbctest {

// The driver's registered name, or its library when it is installed but not registered; empty
// when the machine has no SQLite ODBC driver at all.
inline QString sqliteDriver() {
    static const QString found = [] {
        SQLHENV env = nullptr;
        QString name;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) {
            SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
            SQLCHAR desc[256];
            SQLCHAR attrs[1024];
            SQLSMALLINT dl = 0, al = 0;
            SQLUSMALLINT dir = SQL_FETCH_FIRST;
            while (SQL_SUCCEEDED(SQLDrivers(env, dir, desc, sizeof desc, &dl, attrs, sizeof attrs, &al))) {
                dir = SQL_FETCH_NEXT;
                if (QString::fromLatin1(reinterpret_cast<const char*>(desc)) == QLatin1String("SQLite3")) name = "SQLite3";
            }
            SQLFreeHandle(SQL_HANDLE_ENV, env);
        }
        if (name.isEmpty()) {
            const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
            if (QFile::exists(lib)) name = QLatin1Char('{') + lib + QLatin1Char('}');
        }
        return name;
    }();
    return found;
}

inline ado::ConnectionTarget sqliteTarget(const QString& file, const QString& password = QString()) {
    ado::ConnectionTarget t;
    t.kind = ado::ConnectionTarget::Odbc;
    t.provider = QStringLiteral("MSDASQL");
    t.database = file;
    t.password = password;
    t.odbcConnectionString = QStringLiteral("Driver=%1;Database=%2;").arg(sqliteDriver(), file);
    return t;
}

class OdbcSqliteTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (sqliteDriver().isEmpty()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("odbc.db"));
        db = ado::makeOdbcBackend();
        db->open(sqliteTarget(file), 15, errors);
        ASSERT_TRUE(db->isOpen());
    }

    ado::StatementResult run(const QString& sql, const QVariantList& params = {}) {
        return db->execute(sql, params, 30, errors);
    }

    // The first cell of a query.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        const ado::StatementResult r = run(sql, params);
        if (!r.hasRows || r.rows.rowCount() == 0) return {};
        return r.rows.cells.front();
    }

    // Runs a statement that must fail; answers the error raised.
    base::VbError failure(const QString& sql, const QVariantList& params = {}) {
        try {
            run(sql, params);
        } catch (const base::VbError& e) {
            return e;
        }
        ADD_FAILURE() << "no error for: " << sql.toStdString();
        return base::VbError(0, QString());
    }

    QTemporaryDir dir;
    QString file;
    ado::Errors errors;
    std::unique_ptr<ado::Backend> db;
};

} // namespace odbctest
