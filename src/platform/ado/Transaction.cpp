#include "platform/ado/Transaction.h"

#include "platform/ado/Registro.h"

namespace ado {

namespace {
Connection& require(const ConnectionPtr& c) {
    if (!c)
        throw base::VbError(errnum::ConnectionUnusable,
                            QStringLiteral("No se puede usar la conexión para realizar esta operación. Está cerrada o no "
                                           "es válida en este contexto."),
                            QStringLiteral("ADODB.Connection"));
    return *c;
}
} // namespace

Transaction::Transaction(const ConnectionPtr& connection) : Transaction(require(connection)) {}

Transaction::Transaction(Connection& connection) : m_cn(connection) {
    // BeginTrans raises when the engine cannot start (a lock held past the time-out, a lost link):
    // the object is then never made, so nothing can run inside a transaction that does not exist.
    m_level = static_cast<int>(m_cn.BeginTrans());
    m_active = true;
}

Transaction::~Transaction() {
    if (!m_active) return;
    // A destructor must not throw: a failed rollback is logged, and the engine ends the
    // transaction itself when the connection closes.
    try {
        rollback();
    } catch (const base::VbError& e) {
        qCWarning(lcAdo) << "no se pudo deshacer la transacción:" << e.Description();
    } catch (const std::exception& e) {
        qCWarning(lcAdo) << "no se pudo deshacer la transacción:" << e.what();
    }
}

void Transaction::commit() {
    if (!m_active) {
        throw base::VbError(errnum::OperationNotAllowed, QStringLiteral("La transacción ya fue confirmada o deshecha."),
                            QStringLiteral("ADODB.Connection"));
    }
    try {
        m_cn.CommitTrans();
    } catch (...) {
        // The engine may have kept the transaction open after a refused commit: undo it so the
        // change is neither stored nor left holding locks.
        if (m_cn.State() == adStateOpen && m_cn.TransactionLevel() >= m_level) {
            const ado::Errors kept = m_cn.Errors();
            try {
                m_cn.RollbackTrans();
            } catch (const base::VbError& e) {
                // The commit's own error is what the caller hears about.
                qCWarning(lcAdo) << "no se pudo deshacer tras la confirmación rechazada:" << e.Description();
            }
            m_cn.Errors() = kept;
        }
        m_active = false;
        throw;
    }
    m_active = false;
}

void Transaction::rollback() {
    if (!m_active) return;
    m_active = false;
    // A lost link or a rollback sent by other code has already ended it: nothing left to undo.
    if (m_cn.State() != adStateOpen || m_cn.TransactionLevel() < m_level) return;
    m_cn.RollbackTrans();
}

} // namespace ado
