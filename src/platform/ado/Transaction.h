#pragma once
// A transaction for the length of a scope.
//
//     ado::Transaction tx(*cn);   // begins now; raises base::VbError when it cannot begin
//     cn->Execute(...);           // the work, on the same connection
//     tx.commit();                // raises base::VbError when the commit is refused (the work is undone)
//
// Leaving the scope without commit() (an exception, an early return) rolls the work back; errors
// of that rollback are swallowed, since the scope is already failing. On the embedded engine the
// transaction is taken as immediate, so the write lock is held from the start and two writers
// queue (up to the command time-out) instead of failing half way; on SQL Server it is an ordinary
// transaction, and reads that must not change under it take an update lock.
//
// A start that fails leaves nothing open and runs nothing: the caller sees the raised error (and
// the connection's Errors() hold the provider's entries), never a half-done change.
#include "platform/ado/Ado.h"

namespace ado {

class Transaction {
public:
    explicit Transaction(Connection& connection);
    explicit Transaction(const ConnectionPtr& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the work permanent. Raises the provider's error when the commit fails; the
    // transaction is then undone (at once or when the scope ends) and the failure stays reported.
    void commit();
    // Undoes the work now (also done by the destructor when commit() was not reached).
    void rollback();
    // Leaves the transaction open for other code to end (a script that begins a transaction which
    // a later call commits): the scope no longer undoes it.
    void release() { m_active = false; }
    // Still open: begun, and neither committed nor rolled back.
    bool active() const { return m_active; }

private:
    Connection& m_cn;
    int m_level = 0; // the connection's nesting level this scope opened
    bool m_active = false;
};

} // namespace ado
