/*
 * Generates one demo database per test suite and opens it anew for each test, through the
 * program's own data layer and through a raw SQLite handle. The file is not rebuilt between tests,
 * so rows that a test writes remain for later ones unless it deletes them. SetUp points the data
 * folder at the file before it resets the session, databases and configuration and opens them;
 * TearDown closes the raw handle first and then undoes those settings.
 */
#pragma once
// The demo company (a few hundred tasks with their worked hours, several technicians) written into
// a private data folder, gBaseDatos opened on it, and the raw engine beside it for the expected
// figures.
#include "base/Paths.h"
#include "support/AbreEmbebida.h"
#include "data/Configuracion.h"
#include "data/DB_Dll.h"
#include "data/Sesion.h"
#include "platform/ado/sqlite/Extensions.h"
#include "support/TestSupport.h"
#include "tools/demodb/DemoGenerator.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace reportstest {

class InformeFixture : public testsupport::ScriptedDialogsFixture {
protected:
    static void SetUpTestSuite() {
        carpeta = new QTemporaryDir();
        demodb::Options o;
        o.outDir = carpeta->path();
        o.name = QStringLiteral("DEMO");
        o.tasks = 600;
        // A fixed day keeps the demo's dates inside the fixed periods that the tests ask for.
        o.today = QDate(2026, 3, 5);
        o.force = true;
        demodb::Generate(o);
    }
    static void TearDownTestSuite() {
        delete carpeta;
        carpeta = nullptr;
    }
    void SetUp() override {
        ScriptedDialogsFixture::SetUp();
        base::setDataDirForTests(carpeta->path());
        data::resetSesion();
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        ASSERT_TRUE(testsupport::abreEmbebida(QStringLiteral("DEMO"), QStringLiteral("ADMIN"), true));
        // Without the create flag a missing file fails here and is not replaced by an empty
        // database.
        ASSERT_EQ(sqlite3_open_v2(QString(carpeta->path() + QStringLiteral("/DEMO.db")).toUtf8().constData(), &crudo,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ado::sqlite::installExtensions(crudo);
    }
    void TearDown() override {
        // gtest runs TearDown even after a failed SetUp, so the handle may still be null;
        // sqlite3_close does nothing then.
        sqlite3_close(crudo);
        crudo = nullptr;
        data::resetBasesDeDatos();
        data::resetConfiguracion();
        data::resetSesion();
        base::setDataDirForTests(QString());
        ScriptedDialogsFixture::TearDown();
    }
    // One number from the raw engine (SQLite dialect).
    qint64 numero(const char* sql, const QVariantList& valores = {}) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(crudo, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(crudo);
        // Values are bound as text and counted from 1. SQLITE_TRANSIENT makes SQLite copy the
        // bytes, since u ends with each turn of the loop.
        for (int i = 0; i < valores.size(); ++i) {
            const QByteArray u = valores.at(i).toString().toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        // Stays 0 when no row comes back, as with an INSERT, which this one step carries out.
        qint64 r = 0;
        if (sqlite3_step(st) == SQLITE_ROW) r = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return r;
    }
    QString textoCrudo(const char* sql, const QVariantList& valores = {}) {
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(crudo, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(crudo);
        for (int i = 0; i < valores.size(); ++i) {
            const QByteArray u = valores.at(i).toString().toUtf8();
            sqlite3_bind_text(st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        QString r;
        if (sqlite3_step(st) == SQLITE_ROW) r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return r;
    }

    static inline QTemporaryDir* carpeta = nullptr;
    sqlite3* crudo = nullptr;
};

} // namespace reportstest
