#pragma once
// A company database on SQL Server through FreeTDS, against the TDS test peer on loopback. The test
// is skipped where the driver is not installed or the peer does not start; the suite's rule holds
// for the login: the database login and password are the database name.
#include "BaseFixture.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "support/TdsEmpresa.h"
#include <gtest/gtest.h>

namespace datatest {

class TdsFixture : public BaseFixture {
protected:
    // `init`: the peer's statements before the first login (its tables and rows).
    explicit TdsFixture(const QString& init) : peer(testsupport::opcionesEmpresa(init)) {}

    void SetUp() override {
        BaseFixture::SetUp();
        if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
    }

    // Opens the company connection on the peer as the login dialog would.
    void abreEnPeer(const QString& servidor, const QString& puerto, const QString& clave = QStringLiteral("EMPRESA")) {
        testsupport::abreEmpresaEnPeer(db(), puerto, clave, servidor);
    }

    testsupport::TdsPeer peer;
};

} // namespace datatest
