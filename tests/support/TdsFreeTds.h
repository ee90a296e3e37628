#pragma once
// Starting the SQL Server test peer for the program's own way to it: the FreeTDS ODBC driver, with
// no override of that way (driver name, TDS version) left in the environment by another test.
//
//   if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
#include "platform/ado/Ado.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "support/TdsPeer.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Empty once the peer is up; otherwise why this machine cannot run it (the test then skips).
inline QString startForFreeTds(TdsPeer& peer) {
    if (!ado::odbc::odbcDriverInstalled(QStringLiteral("FreeTDS")))
        return QStringLiteral("the FreeTDS ODBC driver is not installed");
    qunsetenv("AGENDA_ODBC_DRIVER_SQLOLEDB");
    qunsetenv("AGENDA_TDS_VERSION");
    if (!peer.start()) return peer.why().isEmpty() ? QStringLiteral("the TDS peer did not start") : peer.why();
    return {};
}

// A connection of the data layer's own to the started peer's database, with the peer's login.
inline std::shared_ptr<ado::Connection> conexionAlPeer(const TdsPeer& peer) {
    auto cn = std::make_shared<ado::Connection>();
    cn->setConnectionTimeout(5);
    const TdsPeer::Options& o = peer.options();
    cn->Open(ado::Connection::BuildConnectionString(QStringLiteral("SQLOLEDB"), QStringLiteral("127.0.0.1"), o.database,
                                                    o.user, o.password, peer.port()));
    return cn;
}

// A test with the peer started on the options `opciones` answers and one connection of the data
// layer's own to it; it skips where this machine cannot run the peer.
template <TdsPeer::Options (*opciones)()>
class PruebaConPeer : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString no = startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
        cn = conexionAlPeer(peer);
    }
    TdsPeer peer{opciones()};
    std::shared_ptr<ado::Connection> cn;
};

} // namespace testsupport
