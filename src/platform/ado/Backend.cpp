/*
 * Turns a list of statements into one carriage-return-separated batch text, and creates the engine
 * object for a parsed connection target.
 */
#include "platform/ado/Backend.h"
#include "platform/ado/odbc/OdbcBackend.h"
#include "platform/ado/sqlite/SqliteBackend.h"

namespace ado {

QString Backend::joinBatch(const QStringList& statements, qsizetype from) {
    // Nothing left to join gives "" rather than a lone "\r".
    if (from >= statements.size()) return QString();
    // The 1 is the closing "\r": "A" and "BC" reserve 1 + 2 + 3 = 6 characters.
    qsizetype length = 1;
    for (qsizetype i = from; i < statements.size(); ++i) length += statements[i].size() + 1;
    QString out;
    out.reserve(length);
    for (qsizetype i = from; i < statements.size(); ++i) {
        out += u'\r';
        out += statements[i];
    }
    out += u'\r';
    return out;
}

std::unique_ptr<Backend> makeBackend(const ConnectionTarget& target) {
    switch (target.kind) {
    case ConnectionTarget::Embedded: return std::make_unique<sqlite::SqliteBackend>();
    case ConnectionTarget::Odbc: return makeOdbcBackend();
    // Leaves the switch for the error below.
    case ConnectionTarget::Custom: break;
    }
    throw base::VbError(3706,
                        QStringLiteral("No se encuentra el proveedor. Es posible que no esté instalado correctamente."),
                        QStringLiteral("ADODB.Connection"));
}

} // namespace ado
