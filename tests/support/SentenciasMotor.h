#pragma once
// The SQLite statements the data layer runs on the embedded engine for one statement of the
// program (its literals taken out as the layer takes them, translated against the connection's
// schema), with the values each one binds: for a bare step loop of the very same statements (the
// honest baseline of a benchmark) and for their query plans (tests that guard indexes).
// Header-only and without GoogleTest, so benchmarks use it too.
#include "platform/ado/Ado.h"
#include "platform/ado/DateText.h"
#include "platform/ado/sqlite/SqliteBackend.h"
#include "platform/ado/sqlite/Translator.h"

#include <QDateTime>
#include <QStringList>
#include <sqlite3.h>
#include <vector>

namespace testsupport {

struct SentenciaMotor {
    QString sql; // SQLite dialect, "?1".."?n"
    QVariantList valores;
};

inline std::vector<SentenciaMotor> sentenciasMotor(ado::Connection& cn, const QString& sql, const QVariantList& valores) {
    auto* backend = dynamic_cast<ado::sqlite::SqliteBackend*>(cn.backend());
    QString forma;
    QVariantList todos;
    int propios = 0;
    if (!ado::sqlite::parameterize(sql, valores, forma, todos, propios)) {
        forma = sql;
        todos = valores;
    }
    const auto programa = ado::sqlite::translate(forma, backend);
    std::vector<SentenciaMotor> out;
    int siguiente = 0;
    for (const ado::sqlite::Statement* x : ado::sqlite::statementsOf(*programa)) {
        const ado::sqlite::Statement& s = *x;
        if (s.kind != ado::sqlite::Statement::Sql) continue;
        SentenciaMotor m;
        m.sql = s.sql;
        m.valores = todos.mid(siguiente, s.paramCount);
        siguiente += s.paramCount;
        out.push_back(m);
    }
    return out;
}

// Binds the values of a statement's marks as the data layer binds them (date-times as ISO text).
inline void enlazaValores(sqlite3_stmt* st, const QVariantList& valores) {
    sqlite3_clear_bindings(st);
    for (int i = 0; i < valores.size(); ++i) {
        const QVariant& v = valores[i];
        const int k = i + 1;
        if (v.isNull()) {
            sqlite3_bind_null(st, k);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool: sqlite3_bind_int64(st, k, v.toLongLong()); break;
        case QMetaType::Double: sqlite3_bind_double(st, k, v.toDouble()); break;
        case QMetaType::QDateTime: {
            const QByteArray u = ado::datetext::isoUtf8(ado::datetext::fromDateTime(v.toDateTime()));
            sqlite3_bind_text(st, k, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray u = v.toString().toUtf8();
            sqlite3_bind_text(st, k, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        }
        }
    }
}

inline void enlazaMotor(sqlite3_stmt* st, const SentenciaMotor& s) { enlazaValores(st, s.valores); }

// The engine's plan of a statement, one detail line per step ("SCAN D", "SEARCH D USING INDEX ...").
inline QStringList planMotor(sqlite3* db, const SentenciaMotor& s) {
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray q = "EXPLAIN QUERY PLAN " + s.sql.toUtf8();
    if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK) return {QString::fromUtf8(sqlite3_errmsg(db))};
    enlazaMotor(st, s);
    while (sqlite3_step(st) == SQLITE_ROW) out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out;
}

} // namespace testsupport
