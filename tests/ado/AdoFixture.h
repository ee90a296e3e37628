#pragma once
// A small company-like database on the embedded engine, private to each test.
#include "platform/ado/Ado.h"
#include "support/TestSupport.h"
#include <QTemporaryDir>

namespace adotest {

class AdoFixture : public testsupport::ScriptedDialogsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a connection on the embedded engine (the test's own file unless `database` is given).
    ado::ConnectionPtr open(const QString& database = QString());
    // Runs a statement and answers the first field of its first row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    long count(const QString& table);

    QTemporaryDir dir;
    QString file;
    ado::ConnectionPtr cn;
};

} // namespace adotest
