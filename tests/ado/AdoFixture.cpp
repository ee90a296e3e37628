/*
 * Builds a fresh database for a test, with three tables and four seeded accounts, and offers
 * shortcuts for querying it. SetUp fixes the file path, opens the shared connection and runs the
 * schema through it; scalar and count then use that same connection, so they work only between
 * SetUp and TearDown.
 */
#include "AdoFixture.h"

namespace adotest {

void AdoFixture::SetUp() {
    testsupport::ScriptedDialogsFixture::SetUp();
    // Must be set before open(), which falls back to this path when called without a name.
    file = dir.filePath(QStringLiteral("empresa.db"));
    cn = open();
    cn->Execute(
        QStringLiteral("CREATE TABLE dbo.MA_CUENTAS (CODIGO VARCHAR(10) NOT NULL PRIMARY KEY, NOMBRE VARCHAR(50) NULL, "
                       "SALDO MONEY NULL, ALTA DATETIME NULL, ACTIVA BIT NULL, LIMITE INT NULL)"));
    cn->Execute(QStringLiteral(
        "CREATE TABLE MV_DIARIO (ID INT IDENTITY(1,1) NOT NULL, CUENTA VARCHAR(10) NULL, [FECHA DESDE] DATETIME NULL, "
        "[IMPORTE-DEBE] DECIMAL(18,2) NULL, DETALLE VARCHAR(100) NULL, CONSTRAINT PK_MV_DIARIO PRIMARY KEY (ID))"));
    cn->Execute(QStringLiteral("CREATE TABLE AUX_TMP (USUARIO VARCHAR(50), TEXTO VARCHAR(200), NUMERO INT)"));
    // Carriage returns separate the INSERTs of one batch. Date spellings vary, and C2, C3 and C4
    // each leave different columns NULL.
    cn->Execute(QStringLiteral(
        "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, SALDO, ALTA, ACTIVA, LIMITE) VALUES ('C1', 'ANA', 100.5, '01/03/2026', 1, 10)\r"
        "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, SALDO, ALTA, ACTIVA, LIMITE) VALUES ('C2', 'Bruno', 20, '15/02/2026 10:30', 0, NULL)\r"
        "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, SALDO, ALTA, ACTIVA, LIMITE) VALUES ('C3', 'Ñandú SRL', NULL, '2026-03-05 08:00:00', 1, 5)\r"
        "INSERT INTO MA_CUENTAS (CODIGO, NOMBRE, SALDO, ALTA, ACTIVA, LIMITE) VALUES ('C4', 'José Pérez', 7, NULL, NULL, 1)"));
}

void AdoFixture::TearDown() {
    // Drops the fixture's reference before the temporary directory goes, which happens later, when
    // the members are destroyed.
    cn.reset();
    testsupport::ScriptedDialogsFixture::TearDown();
}

ado::ConnectionPtr AdoFixture::open(const QString& database) {
    auto c = std::make_shared<ado::Connection>();
    c->setCursorLocation(ado::adUseClient);
    c->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=sqlite;Database =%1;UId=x;Pwd=y;")
                .arg(database.isEmpty() ? file : database));
    return c;
}

QVariant AdoFixture::scalar(const QString& sql, const QVariantList& params) {
    auto rs = cn->Execute(sql, params);
    // No open recordset or no rows gives an invalid QVariant, which count() would turn into 0.
    if (rs->State() != ado::adStateOpen || rs->Eof()) return QVariant();
    return rs->Fields().Item(0).Value();
}

long AdoFixture::count(const QString& table) {
    return long(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong());
}

} // namespace adotest
