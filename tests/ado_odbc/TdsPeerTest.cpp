// The SQL Server path through unixODBC and the FreeTDS driver against the TDS test peer on
// loopback: login, the port however it is written, the error mapping, a refused login, and a link
// that the peer drops while idle or in the middle of a statement.
#include "base/VbError.h"
#include "platform/ado/Ado.h"
#include "platform/ado/odbc/OdbcSupport.h"
#include "support/TdsFreeTds.h"
#include <QThread>
#include "platform/ado/BusyWait.h"
#include <gtest/gtest.h>

using ado::Connection;

namespace {

class TdsPeerTest : public ::testing::Test {
protected:
    static testsupport::TdsPeer::Options opciones() {
        testsupport::TdsPeer::Options o;
        o.password = QStringLiteral("se;cr}et");
        o.init = QStringLiteral("CREATE TABLE T (ID INT PRIMARY KEY, NOMBRE NVARCHAR(20));"
                                "INSERT INTO T VALUES (1, 'uno');"
                                // a table whose trigger writes a row with a higher id elsewhere
                                "CREATE TABLE PEDIDO (ID INTEGER PRIMARY KEY, NOMBRE NVARCHAR(20));"
                                "CREATE TABLE HISTORIA (ID INTEGER PRIMARY KEY, TEXTO NVARCHAR(40));"
                                "INSERT INTO HISTORIA VALUES (1000, 'antes');"
                                "CREATE TRIGGER PEDIDO_ALTA AFTER INSERT ON PEDIDO BEGIN "
                                "INSERT INTO HISTORIA (TEXTO) VALUES ('alta ' || NEW.NOMBRE); END;");
        return o;
    }
    void SetUp() override {
        if (const QString no = testsupport::startForFreeTds(peer); !no.isEmpty()) GTEST_SKIP() << no.toStdString();
    }
    // The program's connection string for the peer; the port as the server text or apart.
    QString cadena(const QString& servidor, const QString& puerto = QString(),
                   const QString& clave = opciones().password) const {
        return Connection::BuildConnectionString(QStringLiteral("SQLOLEDB"), servidor, QStringLiteral("EMPRESA"),
                                                 QStringLiteral("sa"), clave, puerto);
    }
    std::shared_ptr<Connection> abre(const QString& cs) {
        auto cn = std::make_shared<Connection>();
        cn->setConnectionTimeout(5);
        cn->setCommandTimeout(5);
        cn->Open(cs);
        return cn;
    }
    // Runs a statement that must fail; answers the entries it left.
    QList<ado::Error> falla(Connection& cn, const QString& sql) {
        try {
            cn.Execute(sql);
            ADD_FAILURE() << "no error for " << sql.toStdString();
        } catch (const base::VbError&) {
        }
        return cn.Errors().all();
    }
    testsupport::TdsPeer peer{opciones()};
};

TEST_F(TdsPeerTest, ThePortReachesThePeerHoweverItIsGiven) {
    const QString p = peer.port();
    for (const QString& cs :
         {cadena(QStringLiteral("127.0.0.1"), p), cadena(QStringLiteral("127.0.0.1:") + p),
          cadena(QStringLiteral("127.0.0.1,") + p), cadena(QStringLiteral("tcp/127.0.0.1:") + p),
          QStringLiteral("PROVIDER=SQLOLEDB;Server=127.0.0.1;Port=%1;Database =EMPRESA;UId=sa;Pwd={se;cr}}et};").arg(p)}) {
        auto cn = abre(cs);
        EXPECT_EQ(cn->Execute(QStringLiteral("SELECT NOMBRE FROM T WHERE ID = ?"), QVariantList{1})
                      ->Fields()[0]
                      .Value()
                      .toString(),
                  QStringLiteral("uno"))
            << cs.toStdString();
    }
    // Without the port the default one is tried, where nobody answers.
    EXPECT_THROW(abre(cadena(QStringLiteral("127.0.0.1"), QStringLiteral("1"))), base::VbError);
}

TEST_F(TdsPeerTest, ServerErrorsKeepTheirNumbers) {
    auto cn = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    auto e = falla(*cn, QStringLiteral("SELECT * FROM NO_EXISTE"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e[0].NativeError, 208);
    EXPECT_EQ(e[0].Number, ado::errnum::MissingObject);
    e = falla(*cn, QStringLiteral("INSERT INTO T VALUES (1, 'otra vez')"));
    ASSERT_GE(e.size(), 2);
    EXPECT_EQ(e[0].NativeError, ado::native::DuplicateKey);
    EXPECT_EQ(e[1].NativeError, ado::native::StatementTerminated);
    // the connection goes on working
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"))->Fields()[0].Value().toLongLong(), 1);
}

TEST_F(TdsPeerTest, AWrongPasswordIsALoginFailureInEveryEntry) {
    auto cn = std::make_shared<Connection>();
    cn->setConnectionTimeout(5);
    EXPECT_THROW(cn->Open(cadena(QStringLiteral("127.0.0.1"), peer.port(), QStringLiteral("mala-clave"))), base::VbError);
    const auto e = cn->Errors().all();
    ASSERT_FALSE(e.isEmpty());
    bool login = false;
    for (const ado::Error& x : e) {
        EXPECT_NE(x.NativeError, ado::native::LinkLost) << x.SQLState.toStdString() << " " << x.Description.toStdString();
        EXPECT_FALSE(x.Description.contains(QStringLiteral("mala-clave")));
        login = login || x.NativeError == 18456;
    }
    EXPECT_TRUE(login);
    EXPECT_EQ(cn->State(), ado::adStateClosed);
}

TEST_F(TdsPeerTest, ALinkDroppedIsLostOnTheFirstFailingCall) {
    // Dropped while idle: the statement after it is the first to fail.
    auto cn = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    cn->Execute(QStringLiteral("EXEC fake_drop_after"));
    QThread::msleep(400); // the peer has closed its end by now
    auto e = falla(*cn, QStringLiteral("SELECT COUNT(*) FROM T"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e[0].NativeError, ado::native::LinkLost)
        << e[0].SQLState.toStdString() << " " << e[0].Description.toStdString();
    EXPECT_EQ(e[0].Number, ado::errnum::Unspecified);
    EXPECT_EQ(cn->State(), ado::adStateOpen); // open until the program closes it to reconnect

    // Lost in the middle of a statement.
    cn = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    e = falla(*cn, QStringLiteral("EXEC fake_drop_now"));
    ASSERT_FALSE(e.isEmpty());
    EXPECT_EQ(e[0].NativeError, ado::native::LinkLost)
        << e[0].SQLState.toStdString() << " " << e[0].Description.toStdString();
    for (const ado::Error& x : e) EXPECT_EQ(x.NativeError, ado::native::LinkLost);
}

// Every session reads day-first date texts as the program writes them: right after it opens.
TEST_F(TdsPeerTest, EverySessionIsMadeDayFirstWhenItOpens) {
    const auto antes = peer.log().count(QStringLiteral("SET DATEFORMAT dmy"));
    auto uno = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    auto otro = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    uno->Close();
    uno->Open(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    EXPECT_EQ(peer.log().count(QStringLiteral("SET DATEFORMAT dmy")) - antes, 3) << peer.log().toStdString();
    // The language the server's other answers depend on stays as the login set it.
    EXPECT_FALSE(peer.log().contains(QStringLiteral("SET LANGUAGE"), Qt::CaseInsensitive));
}

// A lock another workstation holds is waited for within the command time-out: the session's lock
// time-out leaves room for a batch that meets the lock in two statements, which ends with the lock
// error in Spanish instead of the driver's time-out. It is set once per session and time-out.
// Outside a transaction a batch of writes ends at its first lock time-out: the writes after it are
// not stored by themselves while the batch fails.
TEST_F(TdsPeerTest, ALockIsWaitedForWithinTheCommandTimeOutByAWholeBatch) {
    auto cn = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
    cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
    const QString corto = QStringLiteral("SET LOCK_TIMEOUT %1").arg(ado::lockTimeoutFor(5));
    EXPECT_EQ(peer.log().count(corto), 1) << peer.log().toStdString();

    auto otro = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    otro->Execute(QStringLiteral("EXEC fake_lock 'T'"));
    auto esperas = [&](qint64* espera) {
        int n = 0;
        if (espera) *espera = 0;
        for (const QString& l : peer.log().split(QLatin1Char('\n')))
            if (const qsizetype i = l.indexOf(QLatin1String("LOCK WAIT ")); i >= 0) {
                if (espera) *espera += l.mid(i).section(QLatin1Char(' '), 3, 3).toLongLong();
                ++n;
            }
        return n;
    };
    cn->BeginTrans();
    try {
        cn->Execute(QStringLiteral("UPDATE T SET NOMBRE = NOMBRE; UPDATE T SET NOMBRE = NOMBRE"));
        ADD_FAILURE() << "the held table was written";
    } catch (const base::VbError& e) {
        EXPECT_EQ(cn->Errors().Item(0).NativeError, ado::kLockTimeoutNative);
        EXPECT_EQ(e.Description(), ado::busyText());
    }
    cn->RollbackTrans();
    qint64 espera = 0;
    EXPECT_EQ(esperas(&espera), 2) << peer.log().toStdString();
    EXPECT_LT(espera, 5000) << "the batch would end with the driver's time-out";

    // Outside a transaction: the first time-out ends the batch, the free table's write never runs.
    EXPECT_THROW(cn->Execute(QStringLiteral("UPDATE T SET NOMBRE = 'x'; UPDATE HISTORIA SET TEXTO = 'tras el bloqueo' "
                                            "WHERE ID = 1000")),
                 base::VbError);
    EXPECT_EQ(cn->Errors().Item(0).NativeError, ado::kLockTimeoutNative);
    EXPECT_EQ(esperas(nullptr), 3) << peer.log().toStdString();
    otro->Execute(QStringLiteral("EXEC fake_unlock"));
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT TEXTO FROM HISTORIA WHERE ID = 1000"))->Fields()[0].Value().toString(),
              QStringLiteral("antes"))
        << peer.log().toStdString();

    cn->setCommandTimeout(30);
    cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
    const QString largo = QStringLiteral("SET LOCK_TIMEOUT %1").arg(ado::lockTimeoutFor(30));
    EXPECT_EQ(peer.log().count(largo), 1) << peer.log().toStdString();
    cn->Close();
    cn->Open(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    cn->Execute(QStringLiteral("SELECT COUNT(*) FROM T"));
    EXPECT_EQ(peer.log().count(largo), 2) << peer.log().toStdString();
}

// A new row's id is the insert's own, although a trigger gave a higher one in another table: the
// recordset goes on naming the row it added.
TEST_F(TdsPeerTest, ANewRowKeepsItsOwnIdWhenATriggerInsertsElsewhere) {
    auto cn = abre(cadena(QStringLiteral("127.0.0.1"), peer.port()));
    // What the session's last id says: the trigger's row.
    cn->Execute(QStringLiteral("INSERT INTO PEDIDO (NOMBRE) VALUES ('suelto')"));
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT @@IDENTITY"))->Fields()[0].Value().toLongLong(), 1001);

    ado::Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM PEDIDO WHERE ID > 0"), cn, ado::adOpenKeyset, ado::adLockOptimistic);
    rs.AddNew();
    rs.Fields().Item(QStringLiteral("NOMBRE")).setValue(QStringLiteral("nuevo"));
    rs.Update();
    // re-read by the table and its key: FreeTDS tells no base columns, the names find them
    EXPECT_EQ(rs.Fields().Item(QStringLiteral("ID")).Value().toLongLong(), 2);
    EXPECT_EQ(rs.Fields().Item(QStringLiteral("NOMBRE")).Value().toString(), QStringLiteral("nuevo"));
    // the recordset names the new row by the id it read: a change finds that row (id 2)
    rs.Fields().Item(QStringLiteral("NOMBRE")).setValue(QStringLiteral("nuevo, cambiado"));
    EXPECT_NO_THROW(rs.Update());
    rs.Close();
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT NOMBRE FROM PEDIDO WHERE ID = 2"))->Fields()[0].Value().toString(),
              QStringLiteral("nuevo, cambiado"));
    EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM HISTORIA"))->Fields()[0].Value().toLongLong(), 3);
}

} // namespace
