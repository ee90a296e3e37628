// Batches and transactions as the program sends them, and two connections on one file.
#include "AdoFixture.h"
#include "platform/ado/Transaction.h"
#include <QElapsedTimer>
#include <atomic>
#include <thread>

using namespace adotest;

namespace {

class Transactions : public AdoFixture {};

// The batch the program builds for one transaction: "BEGIN TRANSACTION " CR CR, then each statement
// after a CR, then CR; the outcome is judged by Errors, then a separate COMMIT or ROLLBACK.
QString batch(const QStringList& statements) {
    QString text = QStringLiteral("BEGIN TRANSACTION ") + u'\r' + u'\r';
    for (const QString& s : statements) text += u'\r' + s;
    return text + u'\r';
}

TEST_F(Transactions, CommittedBatch) {
    cn->Execute(batch({QStringLiteral("INSERT INTO MV_DIARIO (CUENTA) VALUES ('C1')"),
                       QStringLiteral("UPDATE MA_CUENTAS SET SALDO = 0 WHERE CODIGO = 'C1'")}));
    EXPECT_EQ(cn->Errors().Count(), 0);
    EXPECT_EQ(cn->TransactionLevel(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@TRANCOUNT")).toLongLong(), 1);
    cn->Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(cn->TransactionLevel(), 0);
    auto other = open();
    EXPECT_EQ(other->Execute(QStringLiteral("SELECT COUNT(*) FROM MV_DIARIO"))->Fields()[0].Value().toLongLong(), 1);
}

TEST_F(Transactions, FailedStatementDoesNotStopTheBatchAndRollbackUndoesAll) {
    EXPECT_THROW(cn->Execute(batch({QStringLiteral("INSERT INTO MV_DIARIO (CUENTA) VALUES ('C1')"),
                                    QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C1')"),
                                    QStringLiteral("INSERT INTO MV_DIARIO (CUENTA) VALUES ('C2')")})),
                 base::VbError);
    ASSERT_EQ(cn->Errors().Count(), 2);
    EXPECT_EQ(cn->Errors()(0).NativeError, 2627);
    EXPECT_EQ(cn->Errors()(1).NativeError, 3621);
    // the statement after the failed one ran, inside the open transaction
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 2);
    EXPECT_EQ(cn->TransactionLevel(), 1);
    cn->Errors().Clear();
    cn->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
    EXPECT_EQ(cn->TransactionLevel(), 0);
    EXPECT_EQ(count(QStringLiteral("MV_DIARIO")), 0);
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 4);
}

TEST_F(Transactions, NestingCountsAsTheServer) {
    cn->Execute(QStringLiteral("BEGIN TRAN\nINSERT INTO AUX_TMP (NUMERO) VALUES (1)\nBEGIN TRANSACTION\n"
                               "INSERT INTO AUX_TMP (NUMERO) VALUES (2)\nCOMMIT TRAN"));
    EXPECT_EQ(cn->TransactionLevel(), 1); // the inner commit only counts down
    cn->Execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 0);
    EXPECT_THROW(cn->Execute(QStringLiteral("ROLLBACK TRANSACTION")), base::VbError);
    EXPECT_EQ(cn->Errors()(0).NativeError, 3903);
}

TEST_F(Transactions, ConnectionMethods) {
    EXPECT_EQ(cn->BeginTrans(), 1);
    cn->Execute(QStringLiteral("DELETE FROM MA_CUENTAS"));
    cn->RollbackTrans();
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 4);
    cn->BeginTrans();
    cn->Execute(QStringLiteral("DELETE FROM MA_CUENTAS WHERE CODIGO = 'C4'"));
    cn->CommitTrans();
    EXPECT_EQ(count(QStringLiteral("MA_CUENTAS")), 3);
    EXPECT_THROW(cn->CommitTrans(), base::VbError);
}

TEST_F(Transactions, TwoWritersOnOneFileQueue) {
    auto a = open();
    auto b = open();
    b->setCommandTimeout(10);
    a->Execute(QStringLiteral("BEGIN TRANSACTION\rINSERT INTO AUX_TMP (NUMERO) VALUES (1)"));
    std::atomic<bool> done{false};
    std::atomic<long> failure{0};
    qint64 waited = 0;
    std::thread writer([&] {
        QElapsedTimer t;
        t.start();
        try {
            b->Execute(QStringLiteral("BEGIN TRANSACTION\rINSERT INTO AUX_TMP (NUMERO) VALUES (2)"));
            b->Execute(QStringLiteral("COMMIT TRANSACTION"));
        } catch (const base::VbError& e) {
            failure = e.Number();
        }
        waited = t.elapsed();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done.load()); // the second writer waits for the first
    a->Execute(QStringLiteral("COMMIT TRANSACTION"));
    writer.join();
    EXPECT_EQ(failure.load(), 0);
    EXPECT_GE(waited, 250);
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 2);
}

TEST_F(Transactions, SharedMemoryDatabaseForTwoConnections) {
    const QString name = QStringLiteral("file:ado_shared_%1?mode=memory&cache=shared").arg(quintptr(this));
    auto a = open(name);
    auto b = open(name);
    a->Execute(QStringLiteral("CREATE TABLE T (X INT)\rINSERT INTO T VALUES (7)"));
    EXPECT_EQ(b->Execute(QStringLiteral("SELECT X FROM T"))->Fields()[0].Value().toLongLong(), 7);
}

TEST_F(Transactions, ScopedTransactionCommitsOnlyWhenAsked) {
    {
        ado::Transaction tx(*cn);
        EXPECT_TRUE(tx.active());
        cn->Execute(QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (1)"));
        tx.commit();
        EXPECT_FALSE(tx.active());
    }
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 1);
    try {
        ado::Transaction tx(cn);
        cn->Execute(QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (2)"));
        cn->Execute(QStringLiteral("INSERT INTO MA_CUENTAS (CODIGO) VALUES ('C1')")); // duplicate key: raises
        tx.commit();
        FAIL() << "the duplicate key did not raise";
    } catch (const base::VbError&) {
    }
    EXPECT_EQ(cn->TransactionLevel(), 0);
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 1) << "leaving the scope undid the uncommitted row";
    {
        // A rollback sent by other code inside the scope leaves the scope nothing to undo.
        ado::Transaction tx(*cn);
        cn->RollbackTrans();
    }
    EXPECT_EQ(cn->TransactionLevel(), 0);
    {
        // A released transaction outlives its scope: the code it was handed to ends it.
        ado::Transaction tx(*cn);
        cn->Execute(QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (3)"));
        tx.release();
        EXPECT_FALSE(tx.active());
    }
    EXPECT_EQ(cn->TransactionLevel(), 1);
    cn->CommitTrans();
    EXPECT_EQ(count(QStringLiteral("AUX_TMP")), 2);
}

// Another writer holds the lock longer than the command time-out: the transaction cannot start.
class LockedDatabase : public Transactions {
protected:
    void SetUp() override {
        Transactions::SetUp();
        holder = open();
        holder->BeginTrans(); // immediate: the write lock is held from here
        cn->setCommandTimeout(1);
    }
    void TearDown() override {
        holder->RollbackTrans();
        holder.reset();
        Transactions::TearDown();
    }
    long rows() {
        return long(holder->Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_TMP"))->Fields()[0].Value().toLongLong());
    }
    ado::ConnectionPtr holder;
};

TEST_F(LockedDatabase, AScopedTransactionThatCannotStartRaisesAndLeavesNothingOpen) {
    bool ran = false;
    EXPECT_THROW(
        {
            ado::Transaction tx(*cn);
            ran = true;
        },
        base::VbError);
    EXPECT_FALSE(ran);
    EXPECT_GT(cn->Errors().Count(), 0);
    EXPECT_EQ(cn->TransactionLevel(), 0);
}

TEST_F(LockedDatabase, ABatchWhoseTransactionCannotStartRunsNothing) {
    EXPECT_THROW(cn->Execute(batch({QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (1)"),
                                    QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (2)"),
                                    QStringLiteral("INSERT INTO AUX_TMP (NUMERO) VALUES (3)")})),
                 base::VbError);
    ASSERT_GT(cn->Errors().Count(), 0);
    EXPECT_EQ(cn->TransactionLevel(), 0);
    // The holder gives the lock up; nothing of the batch was run outside a transaction meanwhile.
    holder->RollbackTrans();
    holder->BeginTrans();
    EXPECT_EQ(rows(), 0);
}

} // namespace
